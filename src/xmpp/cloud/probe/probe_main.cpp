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
#include "xmpp/cloud/storeoptions.h"
#include "xmpp/session/deploymentsettings.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSslCertificate>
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
    const auto option = [](const char *name, const char *help, const char *value = nullptr,
                           const QString &fallback = QString()) {
        return value ? QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                          QString::fromLatin1(value), fallback)
                     : QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help));
    };
    const QCommandLineOption secure = option("secure", "Encrypt the file as a secure chat does.");
    const QCommandLineOption host = option("host", "Server host.", "H");
    const QCommandLineOption port = option("port", "Server port.", "P", QStringLiteral("5222"));
    const QCommandLineOption domain = option("domain", "XMPP domain.", "D");
    const QCommandLineOption user = option("user", "Account name.", "U");
    const QCommandLineOption password = option("password", "Password, or - to read it from standard input.", "W");
    const QCommandLineOption ca = option("ca", "PEM file of the trusted certificates.", "FILE");
    const QCommandLineOption serverKey = option("server-key", "The server's public key text.", "KEY",
                                                QStringLiteral("test-server-key"));
    const QCommandLineOption timeout = option("timeout", "Seconds before giving up.", "S", QStringLiteral("300"));
    parser.addOptions({secure, host, port, domain, user, password, ca, serverKey, timeout});
    const cloudFile::StoreOptions stores;
    stores.addTo(parser);
    parser.process(app);

    if (parser.positionalArguments().size() != 2)
        return usageError(QStringLiteral("FILE and PEER are required"));
    for (const QCommandLineOption &required : {host, domain, user, password, ca}) {
        if (!parser.isSet(required))
            return usageError(QStringLiteral("--%1 is required").arg(required.names().first()));
    }
    bool portOk = false;
    const int portNumber = parser.value(port).toInt(&portOk);
    if (!portOk || portNumber <= 0 || portNumber > 65535)
        return usageError(QStringLiteral("--port must be a number from 1 to 65535"));
    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(parser.value(ca));
    if (trusted.isEmpty())
        return usageError(QStringLiteral("no certificate could be read from %1").arg(parser.value(ca)));

    if (const QString problem = stores.apply(parser, trusted); !problem.isEmpty())
        return usageError(problem);
    Xmpp::deploymentSettings().caCertificates = trusted;

    QString secret = parser.value(password);
    if (secret == QLatin1String("-"))
        secret = QTextStream(stdin).readLine();
    KXmppConfiguration configuration;
    configuration.setHost(parser.value(host));
    configuration.setPort(portNumber);
    configuration.setDomain(parser.value(domain));
    configuration.setUser(parser.value(user));
    configuration.setPassword(secret);
    configuration.setResource(QStringLiteral("cloud-probe"));
    configuration.setServerPublicKey(parser.value(serverKey));
    configuration.setPlatform(QStringLiteral("desktop.win"));
    configuration.setAppVersion(QStringLiteral("1.0.0"));
    configuration.setStreamSecurityMode(KXmppConfiguration::TlsRequired);
    configuration.setCaCertificates(trusted);
    configuration.setAutoReconnectionEnabled(false);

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
