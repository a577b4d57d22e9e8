/*
 * Runs the Python echo server as a child process and learns its ports and authority file from one
 * line of JSON. start() must succeed before the accessors mean anything, since they read the
 * object parsed from that line.
 */
#include "xmpp/net/http_echo_server.h"

#include "support/test_environment.h"

#include <QDeadlineTimer>
#include <QJsonDocument>

HttpEchoServer::HttpEchoServer() = default;

HttpEchoServer::~HttpEchoServer()
{
    // Closing standard input asks the script to end; it is killed only if it is still running
    // after 5 seconds.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool HttpEchoServer::start()
{
    const QString script = TestEnvironment::sourceDir() + QStringLiteral("/tests/xmpp/net/http_echo_server.py");
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("python3"), {script, m_dir.path()});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(60000);
    QByteArray line;
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        // Lines already buffered raise no new signal, so waiting comes second. Lines before "READY
        // " are skipped.
        if (!m_process.canReadLine())
            m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        while (m_process.canReadLine()) {
            line = m_process.readLine().trimmed();
            if (line.startsWith("READY ")) {
                m_ready = QJsonDocument::fromJson(line.mid(6)).object();
                return !m_ready.isEmpty();
            }
        }
    }
    m_error = QStringLiteral("echo server not ready: ") + QString::fromUtf8(m_process.readAllStandardError());
    return false;
}

quint16 HttpEchoServer::port(const char *name) const
{
    // An unknown name or a server not yet ready gives 0.
    return quint16(m_ready.value(QStringLiteral("ports")).toObject().value(QLatin1String(name)).toInt());
}
