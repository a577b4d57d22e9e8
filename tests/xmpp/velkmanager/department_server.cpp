/*
 * Runs a Python helper script as a child process that shares a temporary directory with the test.
 * start() waits for its READY line, whose JSON later gives the ports and the authority path, and
 * setAnswer() passes a new body through a file in that directory.
 */
#include "department_server.h"

#include "support/test_environment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

DepartmentServer::~DepartmentServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The script sees the end of its input and has five seconds to exit before it is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool DepartmentServer::start()
{
    const QString script = TestEnvironment::sourceDir() + QStringLiteral("/tests/xmpp/velkmanager/department_server.py");
    m_process.start(QStringLiteral("python3"), {script, m_dir.path()});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (!m_process.canReadLine())
            m_process.waitForReadyRead(1000);
        // One read can bring several lines, so all whole ones are taken; those before READY are
        // skipped.
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("READY ")) {
                m_ready = QJsonDocument::fromJson(line.mid(6)).object();
                return !m_ready.isEmpty();
            }
        }
    }
    m_error = QStringLiteral("department server not ready: ") + QString::fromUtf8(m_process.readAllStandardError());
    return false;
}

void DepartmentServer::setAnswer(const QByteArray &body)
{
    // Written whole before it replaces the answer the server reads.
    QSaveFile file(m_dir.filePath(QStringLiteral("answer")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(body);
        file.commit();
    }
}

quint16 DepartmentServer::portOf(const char *name) const
{
    // An unknown name, or a call before READY, gives port 0.
    return quint16(m_ready.value(QStringLiteral("ports")).toObject().value(QLatin1String(name)).toInt());
}
