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
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTextStream>

#include <unistd.h>

namespace {

int usageError(const QString &reason)
{
    QTextStream(stderr) << "session-probe: " << reason << Qt::endl;
    return 1;
}

bool portFrom(const QString &text, int *port)
{
    bool ok = false;
    *port = text.toInt(&ok);
    return ok && *port > 0 && *port <= 65535;
}

// The password line, read byte by byte so that the lines after it stay
// for the session.
QString firstInputLine()
{
    QByteArray line;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        line.append(c);
    return QString::fromUtf8(line).trimmed();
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
    const QCommandLineOption host = option("host", "Server host.", "H");
    const QCommandLineOption port = option("port", "Server port.", "P", QStringLiteral("5222"));
    const QCommandLineOption appPort = option("app-port", "The application server's port.", "P");
    const QCommandLineOption domain = option("domain", "XMPP domain.", "D");
    const QCommandLineOption user = option("user", "Account name.", "U");
    const QCommandLineOption password = option("password", "Password, or - to read it from standard input.", "W");
    const QCommandLineOption ca = option("ca", "PEM file of the trusted certificates.", "FILE");
    const QCommandLineOption to = option("to", "The peer: a user name or a group id.", "PEER");
    const QCommandLineOption secure = option("secure", "Send end to end encrypted, as a secure chat does.");
    const QCommandLineOption serverKey = option("server-key", "The server's public key text.", "KEY",
                                                QStringLiteral("test-server-key"));
    const QCommandLineOption timeout = option("timeout", "Seconds to get online.", "S", QStringLiteral("120"));
    const QCommandLineOption dataDir =
        option("data", "Keep the account's databases and the log in DIR and reuse them the next run.", "DIR");
    const QCommandLineOption stay = option(
        "stay", "Stay signed in through dropped connections and after the input ends, printing each received "
                "message's number, until it is stopped (Ctrl-C).");
    const QCommandLineOption saveFiles =
        option("save-files", "Download the file of each received message into DIR.", "DIR");
    parser.addOptions({host, port, appPort, domain, user, password, ca, to, secure, serverKey, timeout, dataDir, stay,
                       saveFiles});
    const cloudFile::StoreOptions stores;
    stores.addTo(parser);
    parser.process(app);

    for (const QCommandLineOption &required : {host, domain, user, password, ca, to}) {
        if (!parser.isSet(required))
            return usageError(QStringLiteral("--%1 is required").arg(required.names().first()));
    }
    int portNumber = 0;
    if (!portFrom(parser.value(port), &portNumber))
        return usageError(QStringLiteral("--port must be a number from 1 to 65535"));
    int appPortNumber = 0;
    if (parser.isSet(appPort) && !portFrom(parser.value(appPort), &appPortNumber))
        return usageError(QStringLiteral("--app-port must be a number from 1 to 65535"));
    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(parser.value(ca));
    if (trusted.isEmpty())
        return usageError(QStringLiteral("no certificate could be read from %1").arg(parser.value(ca)));
    bool timeoutOk = false;
    const int timeoutSeconds = parser.value(timeout).toInt(&timeoutOk);
    if (!timeoutOk || timeoutSeconds <= 0)
        return usageError(QStringLiteral("--timeout must be a number of seconds"));
    QString saveFolder;
    if (parser.isSet(saveFiles)) {
        if (const QString problem = stores.apply(parser, trusted); !problem.isEmpty())
            return usageError(problem);
        saveFolder = QDir(parser.value(saveFiles)).absolutePath();
        if (!QDir().mkpath(saveFolder))
            return usageError(QStringLiteral("the folder %1 cannot be made").arg(saveFolder));
    }
    QString secret = parser.value(password);
    if (secret == QLatin1String("-"))
        secret = firstInputLine();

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
    settings.caCertificates = trusted;
    settings.serverPublicKey = parser.value(serverKey);
    NetworkMonitoring::setDefaultHost(parser.value(host));
    VelkNetWork::setExtraCaCertificates(trusted);
    Xmpp::XmppManager::init();
    if (!saveFolder.isEmpty())
        CloudFileManager::instance()->init();
    XmppServerInfo *server = XmppServerInfo::instance();
    server->xmppIp = parser.value(host);
    server->xmppPort = portNumber;
    server->xmppDomain = parser.value(domain);
    server->appServerIp = parser.value(host);
    server->appServerPort = appPortNumber;
    server->appServerHttpPort = appPortNumber;

    SessionProbe::Options options;
    options.user = parser.value(user);
    options.password = secret;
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
