/*
 * Runs a prosody process out of a temporary folder. start() first prepares that folder once: a
 * free port, two certificates, the account files and last the configuration, which needs the port.
 * It then launches the process and polls the port until a connection succeeds. The port and folder
 * are kept after stop(), so a later start() brings up the same server with the same data.
 */
#include "prosody_server.h"

#include "support/test_environment.h"
#include "test_certificate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

namespace {

constexpr int startTimeoutMs = 15000;
constexpr int stopTimeoutMs = 5000;

// Port 0 makes the system choose. The listening socket closes on return, which leaves the port for
// prosody to bind; 0 as the result means that listening failed.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Backslashes are doubled before quotes are escaped; the other way round the backslash added for a
// quote would be doubled too. The text a"b comes out as "a\"b", outer quotes included.
QString luaString(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The temporary QTextStream empties its buffer into the file at the end of its statement, so the
// flush() after it covers the whole content and its result tells whether writing worked.
bool writeFile(const QString &path, const QString &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream(&file) << content;
    return file.flush();
}

} // namespace

ProsodyServer::ProsodyServer(const Options &options)
    : m_options(options)
{
    // With both channels merged, the readAll() in start() also picks up what prosody wrote to
    // standard error.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

ProsodyServer::~ProsodyServer()
{
    stop();
}

QString ProsodyServer::certificatePath() const
{
    return m_dir.filePath(QStringLiteral("localhost.crt"));
}

QSslCertificate ProsodyServer::certificate() const
{
    // value(0) gives a null certificate when the file is absent or unreadable, as before the first
    // start().
    return QSslCertificate::fromPath(certificatePath()).value(0);
}

QSslCertificate ProsodyServer::otherCertificate() const
{
    return QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("other.crt"))).value(0);
}

// mkpath() succeeds on folders that already exist, so this can run again after a failed
// preparation.
bool ProsodyServer::writeAccounts()
{
    const QString accounts = m_dir.filePath(QStringLiteral("data/localhost/accounts"));
    if (!QDir().mkpath(accounts) || !QDir().mkpath(m_dir.filePath(QStringLiteral("certs"))))
        return false;
    for (auto it = m_options.accounts.cbegin(); it != m_options.accounts.cend(); ++it) {
        if (!writeFile(accounts + QLatin1Char('/') + it.key() + QStringLiteral(".dat"),
                       QStringLiteral("return {\n\t[\"password\"] = %1;\n};\n").arg(luaString(it.value()))))
            return false;
    }
    return true;
}

bool ProsodyServer::writeConfiguration()
{
    const QString modules = TestEnvironment::sourceDir() + QStringLiteral("/tests/kxmpp/stream/prosody");
    QStringList sessions;
    // Builds one Lua table entry per session; an id s1 of account u1001 becomes ["s1"] = "u1001".
    for (auto it = m_options.sessions.cbegin(); it != m_options.sessions.cend(); ++it)
        sessions.append(QStringLiteral("[%1] = %2").arg(luaString(it.key()), luaString(it.value())));
    QString config;
    QTextStream out(&config);
    out << "daemonize = false\n"
        << "pidfile = " << luaString(m_dir.filePath("prosody.pid")) << "\n"
        << "data_path = " << luaString(m_dir.filePath("data")) << "\n"
        << "certificates = " << luaString(m_dir.filePath("certs")) << "\n"
        << "plugin_paths = { " << luaString(modules) << " }\n"
        // prosody refuses to run as root with mod_posix, which it loads by itself
        << "modules_disabled = { \"posix\", \"s2s\" }\n"
        << "modules_enabled = { \"roster\", \"saslauth\", \"tls\", \"disco\", \"ping\", \"time\", \"presence\""
        << (m_options.ownMechanisms ? ", \"druv_sasl\"" : "") << " }\n"
        << "authentication = \"internal_plain\"\n"
        << "storage = \"internal\"\n"
        << "interfaces = { \"127.0.0.1\" }\n"
        << "c2s_ports = { " << m_port << " }\n"
        << "s2s_ports = { }\ncomponent_ports = { }\nhttp_ports = { }\nhttps_ports = { }\n"
        << "c2s_require_encryption = true\n"
        << "log = { info = " << luaString(m_dir.filePath("prosody.log")) << " }\n"
        << "druv_server_key = " << luaString(m_options.serverKey) << "\n"
        << "druv_sessions = { " << sessions.join(", ") << " }\n"
        << "druv_refuse_by_challenge = " << (m_options.refuseByChallenge ? "true" : "false") << "\n"
        << "VirtualHost \"localhost\"\n"
        << "    ssl = { key = " << luaString(m_dir.filePath("localhost.key"))
        << "; certificate = " << luaString(certificatePath()) << " }\n"
        << "Component \"conference.localhost\" \"muc\"\n";
    out.flush();
    return writeFile(m_dir.filePath("prosody.cfg.lua"), config);
}

// Runs its steps once. A failure leaves m_prepared false, so the next start() tries them all
// again.
bool ProsodyServer::prepare()
{
    if (m_prepared)
        return true;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_port = freePort();
    // The chain stops at the first failure, and writeConfiguration() comes last because it writes
    // m_port and the certificate paths. The general message below is used when no step left its
    // own.
    if (m_port == 0 || !makeLocalhostCertificate(m_dir.path(), QStringLiteral("localhost"), &m_error)
        || !makeLocalhostCertificate(m_dir.path(), QStringLiteral("other"), &m_error) || !writeAccounts()
        || !writeConfiguration()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("could not prepare the server folder");
        return false;
    }
    m_prepared = true;
    return true;
}

// A process that has exited ends the wait early. A round takes up to about 300 ms, 200 for the
// connection and 100 asleep, so the limit can be passed by that much.
bool ProsodyServer::waitUntilListening(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

bool ProsodyServer::start()
{
    if (!prepare())
        return false;
    // -F keeps prosody in the foreground, so m_process is the server itself and terminate() in
    // stop() reaches it.
    m_process.start(QStringLiteral("prosody"),
                    {QStringLiteral("--config"), m_dir.filePath(QStringLiteral("prosody.cfg.lua")), QStringLiteral("-F")});
    if (!m_process.waitForStarted(5000) || !waitUntilListening(startTimeoutMs)) {
        m_error = QStringLiteral("prosody did not start: ") + QString::fromLocal8Bit(m_process.readAll());
        stop();
        return false;
    }
    return true;
}

void ProsodyServer::stop()
{
    // Returning here lets the destructor call stop() after an explicit one, and start() call it
    // when the process never ran.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(stopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(stopTimeoutMs);
    }
}
