#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

// department_server.py for one test: the list over https on loopback under
// a per-run authority, and the same under another name's certificate. The
// destructor stops it.
class DepartmentServer
{
public:
    ~DepartmentServer();
    bool start();
    QString errorString() const { return m_error; }

    quint16 port() const { return portOf("https"); }
    quint16 otherNamePort() const { return portOf("other"); }
    QString authorityPath() const { return m_ready.value(QStringLiteral("ca")).toString(); }
    // The body of every answer from now on.
    void setAnswer(const QByteArray &body);

private:
    quint16 portOf(const char *name) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonObject m_ready;
    QString m_error;
};
