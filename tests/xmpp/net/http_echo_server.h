#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The loopback echo server of http_echo_server.py for one test program: a
// per-run certificate authority, plain http, https for localhost and
// 127.0.0.1, https with another name's certificate and https that speaks only
// TLS 1.0. Starting is bounded in time; the destructor stops the server.
class HttpEchoServer
{
public:
    HttpEchoServer();
    ~HttpEchoServer();

    bool start();
    QString errorString() const { return m_error; }

    quint16 httpPort() const { return port("http"); }
    quint16 httpsPort() const { return port("https"); }
    quint16 otherNamePort() const { return port("other"); }
    quint16 tls10Port() const { return port("tls10"); }
    // The PEM file of the run's certificate authority.
    QString authorityPath() const { return m_ready.value(QStringLiteral("ca")).toString(); }

private:
    quint16 port(const char *name) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonObject m_ready;
    QString m_error;
};
