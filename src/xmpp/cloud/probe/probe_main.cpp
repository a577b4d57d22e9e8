// cloud-probe FILE PEER [--secure] --host H --port P --domain D --user U
//             --password W --ca FILE [--server-key KEY]
//             [--store chunk|bucket] [--chunk-store HOST:PORT]
//             [--bucket-url URL --bucket-base URL --bucket-name NAME]
//
// Signs in through the session manager as U, uploads FILE into the chat
// with PEER (encrypted for a secure chat with --secure) through the
// deployment's object store, prints the object's key, its address and the
// rate, downloads it back and prints "same bytes" (exit 0), or the reason
// in one line (exit 1). tools/server prints the stores' settings.
// "--password -" reads the password from standard input.

#include "cloud_round_trip.h"

#include "core/working_folder.h"
#include "kxmpp/probe/probe_server_options.h"
#include "xmpp/cloud/storeoptions.h"
#include "xmpp/session/deploymentsettings.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

int usageError(const QString &reason)
{
    QTextStream(stderr) << "cloud-probe: " << reason << Qt::endl;
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Moves a file through the object store and back."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to send."));
    parser.addPositionalArgument(QStringLiteral("PEER"), QStringLiteral("The chat it goes into."));
    const QCommandLineOption secure(QStringLiteral("secure"),
                                    QStringLiteral("Encrypt the file as a secure chat does."));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Seconds before giving up."),
                                     QStringLiteral("S"), QStringLiteral("300"));
    parser.addOptions({secure, timeout});
    ProbeServerOptions server(QStringLiteral("test-server-key"));
    server.addTo(parser);
    const cloudFile::StoreOptions stores;
    stores.addTo(parser);
    parser.process(app);

    if (parser.positionalArguments().size() != 2)
        return usageError(QStringLiteral("FILE and PEER are required"));
    if (const QString problem = server.read(parser); !problem.isEmpty())
        return usageError(problem);
    if (const QString problem = stores.apply(parser, server.trusted); !problem.isEmpty())
        return usageError(problem);
    Xmpp::deploymentSettings().caCertificates = server.trusted;

    KXmppConfiguration configuration;
    server.configure(configuration);
    configuration.setResource(QStringLiteral("cloud-probe"));
    configuration.setAppVersion(QStringLiteral("1.0.0"));

    // The session's traffic log goes into a folder of the run's own, not
    // into whatever folder the probe was started from.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return usageError(QStringLiteral("no scratch folder: %1").arg(scratch.errorString()));
    setWorkingFolder(scratch.path() + QLatin1Char('/'));

    const QStringList positional = parser.positionalArguments();
    CloudRoundTrip trip(configuration, positional.at(0), positional.at(1), parser.isSet(secure),
                        qMax(1, parser.value(timeout).toInt()) * 1000);
    QObject::connect(&trip, &CloudRoundTrip::finished, &app, [](int code) { QCoreApplication::exit(code); });
    QMetaObject::invokeMethod(&trip, &CloudRoundTrip::start, Qt::QueuedConnection);
    return app.exec();
}
