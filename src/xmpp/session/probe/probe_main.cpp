// session-probe --host H --port P --domain D --user U --password W --ca FILE
//               --to PEER [--secure] [--app-port P] [--server-key KEY]
//               [--timeout S] [--data DIR] [--stay]
//               [--save-files DIR --store chunk|bucket [--chunk-store HOST:PORT]
//                [--bucket-url URL --bucket-base URL --bucket-name NAME]]
//
// Signs in through the whole session manager (sign-in chain, key bundles,
// account sync, changed sessions, pulls), prints one line per progress step
// and per message received, and sends each line of standard input to PEER,
// a user name or a group id (end to end with --secure). Exits 0 once the
// input has ended and every sent message is confirmed, 1 with one line on
// any failure. "--password -" reads the password from the first input line,
// keeping it out of the process list. The account's databases and the
// program log live in a scratch folder removed at the end, or in DIR with
// --data, kept for the next run. With --stay the run goes on through
// dropped connections and after the input ends, printing each received
// message's number, until it is stopped (Ctrl-C). With --save-files the
// file of each received picture, video, file or voice message is downloaded
// from the object store the store options name into DIR, with a line for
// each.

#include "session_probe.h"

#include "core/logs.h"
#include "core/quit_on_signal.h"
#include "kxmpp/probe/probe_server_options.h"
#include "storage/storagepaths.h"
#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/cloud/storeoptions.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/networkmonitoring.h"
#include "xmpp/net/velknetwork.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/xmppmanager.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

int usageError(const QString &reason)
{
    QTextStream(stderr) << "session-probe: " << reason << Qt::endl;
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Stopped with Ctrl-C or by a test, it still ends normally and removes
    // its scratch folder with the account's databases and log.
    QuitOnSignal quitOnSignal;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Signs in through the session and exchanges lines with a peer."));
    parser.addHelpOption();
    const auto option = [](const char *name, const char *help, const char *value = nullptr,
                           const QString &fallback = QString()) {
        return value ? QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                          QString::fromLatin1(value), fallback)
                     : QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help));
    };
    const QCommandLineOption appPort = option("app-port", "The application server's port.", "P");
    const QCommandLineOption to = option("to", "The peer: a user name or a group id.", "PEER");
    const QCommandLineOption secure = option("secure", "Send end to end encrypted, as a secure chat does.");
    const QCommandLineOption timeout = option("timeout", "Seconds to get online.", "S", QStringLiteral("120"));
    const QCommandLineOption dataDir =
        option("data", "Keep the account's databases and the log in DIR and reuse them the next run.", "DIR");
    const QCommandLineOption stay = option(
        "stay", "Stay signed in through dropped connections and after the input ends, printing each received "
                "message's number, until it is stopped (Ctrl-C).");
    const QCommandLineOption saveFiles =
        option("save-files", "Download the file of each received message into DIR.", "DIR");
    parser.addOptions({appPort, to, secure, timeout, dataDir, stay, saveFiles});
    ProbeServerOptions server(QStringLiteral("test-server-key"));
    server.addTo(parser);
    const cloudFile::StoreOptions stores;
    stores.addTo(parser);
    parser.process(app);

    if (const QString problem = server.read(parser); !problem.isEmpty())
        return usageError(problem);
    if (!parser.isSet(to))
        return usageError(QStringLiteral("--to is required"));
    int appPortNumber = 0;
    if (parser.isSet(appPort) && !probePortFrom(parser.value(appPort), &appPortNumber))
        return usageError(QStringLiteral("--app-port must be a number from 1 to 65535"));
    bool timeoutOk = false;
    const int timeoutSeconds = parser.value(timeout).toInt(&timeoutOk);
    if (!timeoutOk || timeoutSeconds <= 0)
        return usageError(QStringLiteral("--timeout must be a number of seconds"));
    QString saveFolder;
    if (parser.isSet(saveFiles)) {
        if (const QString problem = stores.apply(parser, server.trusted); !problem.isEmpty())
            return usageError(problem);
        saveFolder = QDir(parser.value(saveFiles)).absolutePath();
        if (!QDir().mkpath(saveFolder))
            return usageError(QStringLiteral("the folder %1 cannot be made").arg(saveFolder));
    }
    QTemporaryDir scratch;
    QString folder;
    if (parser.isSet(dataDir)) {
        folder = QDir(parser.value(dataDir)).absolutePath();
        if (!QDir().mkpath(folder))
            return usageError(QStringLiteral("the data folder %1 cannot be made").arg(folder));
    } else {
        if (!scratch.isValid())
            return usageError(QStringLiteral("no scratch folder: %1").arg(scratch.errorString()));
        folder = scratch.path();
    }
    Logs::startIn(folder);
    Local::setWorkingDir(folder + QLatin1Char('/'));

    Xmpp::DeploymentSettings &settings = Xmpp::deploymentSettings();
    settings.caCertificates = server.trusted;
    settings.serverPublicKey = server.serverKey;
    NetworkMonitoring::setDefaultHost(server.host);
    VelkNetWork::setExtraCaCertificates(server.trusted);
    Xmpp::XmppManager::init();
    if (!saveFolder.isEmpty())
        CloudFileManager::instance()->init();
    XmppServerInfo *info = XmppServerInfo::instance();
    info->xmppIp = server.host;
    info->xmppPort = server.port;
    info->xmppDomain = server.domain;
    info->appServerIp = server.host;
    info->appServerPort = appPortNumber;
    info->appServerHttpPort = appPortNumber;

    SessionProbe::Options options;
    options.user = server.user;
    options.password = server.password;
    options.peer = parser.value(to);
    options.secure = parser.isSet(secure);
    options.signInTimeoutMs = timeoutSeconds * 1000;
    options.stay = parser.isSet(stay);
    options.saveFilesDir = saveFolder;
    SessionProbe probe(options);
    QObject::connect(&probe, &SessionProbe::finished, &app, [](int code) { QCoreApplication::exit(code); },
                     Qt::QueuedConnection);
    QMetaObject::invokeMethod(&probe, &SessionProbe::start, Qt::QueuedConnection);
    const int code = app.exec();
    Logs::close();
    return code;
}
