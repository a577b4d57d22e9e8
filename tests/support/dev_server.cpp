/*
 * Runs the Python development server as a child process in a temporary folder and steers it for
 * the tests. start() writes the setup file, launches the script and waits for its "ready" line,
 * whose JSON supplies the ports and the token kept in m_ports. After that, restarts go through the
 * child's standard input, news is read from its standard output, and faults, data and queries
 * travel as HTTP requests through control(), which needs the values in m_ports. Failures of
 * starts, restarts and control requests leave their reason in m_error.
 */
#include "support/dev_server.h"

#include "support/ended_process.h"
#include "support/log_tails.h"
#include "support/test_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpSocket>

namespace {

constexpr int startTimeoutMs = 60000;
// Also limits the wait for the process to come up, before the longer wait for its "ready" line
// begins.
constexpr int stopTimeoutMs = 10000;
constexpr int controlTimeoutMs = 20000;

QJsonObject stringMap(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// These words are what the "fault" control command receives as its kind, so they must match what
// the server understands. A value outside the enumeration gives a null string.
QString faultKindName(DevServer::FaultKind kind)
{
    switch (kind) {
    case DevServer::FaultKind::ErrorAnswer:
        return QStringLiteral("error");
    case DevServer::FaultKind::ReturnCode:
        return QStringLiteral("return-code");
    case DevServer::FaultKind::NoAnswer:
        return QStringLiteral("silence");
    case DevServer::FaultKind::SlowAnswer:
        return QStringLiteral("slow");
    case DevServer::FaultKind::ClearFields:
        return QStringLiteral("clear-fields");
    }
    return QString();
}

} // namespace

DevServer::DevServer(const Options &options)
    : m_options(options)
{
    // Errors of the server appear directly in the test's own error output, while standard output
    // stays captured for readLine().
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

DevServer::~DevServer()
{
    // Stopped first, so the server no longer writes while the log tails are printed. The folder
    // still exists at this point, because members are destroyed after this body.
    stop();
    printLogTailsIfFailed(m_dir.path(), {QStringLiteral("*.out")}, QStringLiteral("the server's"));
}

QString DevServer::certificatePath() const
{
    return m_dir.filePath(QStringLiteral("ca.crt"));
}

QSslCertificate DevServer::certificate() const
{
    // A missing or unreadable file gives an empty list, and value(0) then returns a null
    // certificate.
    return QSslCertificate::fromPath(certificatePath()).value(0);
}

QString DevServer::otherCertificatePath() const
{
    return m_dir.filePath(QStringLiteral("other.crt"));
}

QSslCertificate DevServer::otherCertificate() const
{
    return QSslCertificate::fromPath(otherCertificatePath()).value(0);
}

bool DevServer::writeSetup()
{
    QJsonObject setup{{"accounts", stringMap(m_options.accounts)},
                      {"sessions", stringMap(m_options.sessions)},
                      {"ownMechanisms", m_options.ownMechanisms},
                      {"refuseByChallenge", m_options.refuseByChallenge},
                      {"serverKey", m_options.serverKey},
                      {"organisation", m_options.organisation},
                      {"demo", m_options.demo},
                      {"data", m_options.data}};
    QFile file(m_dir.filePath(QStringLiteral("setup.json")));
    // The flush is part of the result because a write may only reach the buffer; a full disk could
    // otherwise go unnoticed until the server reads the file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(QJsonDocument(setup).toJson()) > 0 && file.flush();
}

// Waits for a line that starts with the prefix and hands back what follows it. Lines that do not
// match are consumed and lost, so a caller must wait for lines in the order in which the server
// prints them.
bool DevServer::readLine(const QByteArray &prefix, QByteArray *rest, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith(prefix)) {
                *rest = line.mid(prefix.size()).trimmed();
                return true;
            }
        }
        // Checked only after the buffered lines are used up, so a line printed just before the
        // process ended is still found.
        if (m_process.state() == QProcess::NotRunning)
            return false;
        // Short waits let the loop notice the deadline; a call can overrun its limit by up to
        // about 200 ms.
        m_process.waitForReadyRead(200);
    }
    return false;
}

bool DevServer::start()
{
    if (isRunning())
        return true;
    // A first start picks free ports some moments before it binds them, and
    // another test may take one in between: that start goes again on new ones.
    const QString settings = m_dir.filePath(QStringLiteral("settings.json"));
    // Looked up before the first attempt, since the file may appear during it. A later start in
    // the same folder keeps its settings and gets a single attempt.
    const bool firstStart = !QFileInfo::exists(settings);
    for (int attempt = 1;; ++attempt) {
        if (startOnce())
            return true;
        if (!firstStart || attempt == 3)
            return false;
        QFile::remove(settings);
        // A failed startOnce() may have set the folder to be kept for its logs. Another attempt
        // follows, so that is undone, and the folder stays only if the last one fails.
        m_dir.setAutoRemove(true);
    }
}

bool DevServer::startOnce()
{
    m_error.clear();
    if (!m_dir.isValid() || !writeSetup()) {
        m_error = QStringLiteral("could not write the server's setup");
        return false;
    }
    QStringList arguments = {TestEnvironment::sourceDir() + QStringLiteral("/devserver/serve.py"),
                             QStringLiteral("--generated"), TestEnvironment::binaryDir() + QStringLiteral("/devserver"),
                             QStringLiteral("--folder"), m_dir.path(), QStringLiteral("--setup"),
                             m_dir.filePath(QStringLiteral("setup.json")), QStringLiteral("--domain"), m_options.domain,
                             QStringLiteral("--control-stdin")};
    if (m_options.demoCommandLine)
        arguments << QStringLiteral("--demo");
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    QByteArray ready;
    // The prefix ends in a space and lines are trimmed before the comparison, so a bare "ready"
    // without its JSON does not count.
    if (!m_process.waitForStarted(stopTimeoutMs) || !readLine("ready ", &ready, startTimeoutMs)) {
        m_error = QStringLiteral("the server did not start (its logs are in %1)").arg(m_dir.path());
        m_dir.setAutoRemove(false);
        stop();
        return false;
    }
    m_ports = QJsonDocument::fromJson(ready).object();
    return true;
}

void DevServer::stop()
{
    if (!isRunning())
        return;
    // The end of its input is the server's signal to stop everything it runs.
    m_process.closeWriteChannel();
    // A server that has not ended ten seconds after its input closed is handed to endProcess().
    if (!m_process.waitForFinished(stopTimeoutMs))
        endProcess(m_process, stopTimeoutMs);
}

bool DevServer::restartOrganisation()
{
    return restart("organisation");
}

bool DevServer::restartProsody()
{
    return restart("prosody");
}

// Sends one command line, such as "restart prosody", and waits for the answer "restarted". News
// printed before that answer is consumed by the wait, so waitForNews() cannot find it afterwards.
bool DevServer::restart(const QByteArray &part)
{
    QByteArray rest;
    if (!isRunning() || m_process.write("restart " + part + "\n") < 0 || !readLine("restarted", &rest, startTimeoutMs)) {
        m_error = QStringLiteral("the server's %1 did not restart").arg(QString::fromLatin1(part));
        return false;
    }
    return true;
}

// Matches by the start of the text: waiting for "login" also accepts "tarno-server: login
// refused". The line found is consumed, so a second call waits for a new one.
bool DevServer::waitForNews(const QString &news, int timeoutMs)
{
    QByteArray rest;
    return readLine("tarno-server: " + news.toUtf8(), &rest, timeoutMs);
}

// Sends one request and returns the JSON object of the reply, or an empty object on failure. The
// callers that return bool take an empty object as failure, so a command must answer with at least
// one member to count as done.
QJsonObject DevServer::control(const QString &command, const QJsonObject &body)
{
    // A missing entry reads as 0, which covers both a server without that program and one that has
    // not been started.
    const quint16 controlPort = m_ports.value(QStringLiteral("controlPort")).toInt();
    if (controlPort == 0) {
        m_error = QStringLiteral("the server runs without the organisation program");
        return QJsonObject();
    }
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, controlPort);
    if (!socket.waitForConnected(controlTimeoutMs)) {
        m_error = QStringLiteral("no control connection: ") + socket.errorString();
        return QJsonObject();
    }
    // "Connection: close" matters to the loop below, which takes the end of the connection as the
    // end of the reply and does not evaluate a length. The payload is already encoded, so its size
    // is the byte count that Content-Length requires.
    socket.write("POST /control/" + command.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                 "Content-Type: application/json\r\nX-Control-Token: "
                 + m_ports.value(QStringLiteral("controlToken")).toString().toUtf8() + "\r\nContent-Length: "
                 + QByteArray::number(payload.size()) + "\r\n\r\n" + payload);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < controlTimeoutMs) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
    }
    // Picks up bytes that arrived together with the close, after the loop's last read.
    answer += socket.readAll();
    const int split = answer.indexOf("\r\n\r\n");
    // Parsed before the status is checked, because a refused request may explain itself in the
    // "error" member, which goes into the message.
    const QJsonObject reply = QJsonDocument::fromJson(answer.mid(split + 4)).object();
    if (split < 0 || !answer.startsWith("HTTP/1.1 200")) {
        m_error = QStringLiteral("control request %1 failed: %2")
                      .arg(command, QString::fromUtf8(answer.left(answer.indexOf("\r\n"))) + QLatin1Char(' ')
                                        + reply.value(QStringLiteral("error")).toString());
        return QJsonObject();
    }
    return reply;
}

bool DevServer::setIqFault(const IqFault &fault)
{
    return !control(QStringLiteral("fault"), {{"kind", faultKindName(fault.kind)},
                                              {"path", fault.path},
                                              {"condition", fault.condition},
                                              {"text", fault.text},
                                              {"returnCode", fault.returnCode},
                                              {"description", fault.description},
                                              {"delayMs", fault.delayMs},
                                              {"fields", QJsonArray::fromStringList(fault.fields)},
                                              {"count", fault.count}})
                .isEmpty();
}

bool DevServer::endSessions(const QString &account, const QString &description)
{
    return !control(QStringLiteral("end-sessions"), {{"account", account}, {"description", description}}).isEmpty();
}

bool DevServer::dropAfter(const QString &account, int stanzas)
{
    return !control(QStringLiteral("drop-after"), {{"account", account}, {"count", stanzas}}).isEmpty();
}

bool DevServer::collectLogs(const QString &account, const QString &collectId, const QString &startTime,
                            const QString &endTime)
{
    return !control(QStringLiteral("collect-logs"), {{"account", account},
                                                     {"collect_id", collectId},
                                                     {"start_time", startTime},
                                                     {"end_time", endTime}})
                .isEmpty();
}

bool DevServer::clearFaults()
{
    return !control(QStringLiteral("clear-faults")).isEmpty();
}

bool DevServer::seed(const QJsonObject &data)
{
    return !control(QStringLiteral("seed"), data).isEmpty();
}

QJsonArray DevServer::rows(const QString &table)
{
    // A failed request gives an empty array, just as a table without rows does.
    return control(QStringLiteral("rows"), {{"table", table}}).value(QStringLiteral("rows")).toArray();
}
