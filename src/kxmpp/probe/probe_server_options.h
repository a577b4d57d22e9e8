#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QSslCertificate>
#include <QString>

class KXmppConfiguration;
class QCommandLineParser;

// The options every probe signs in with: --host, --port (5222 by default),
// --domain, --user, --password, --ca (a PEM file of the trusted
// certificates) and --server-key. "--password -" reads the password from
// the first line of standard input, keeping it out of the process list;
// the lines after it stay unread for the probe.
class ProbeServerOptions
{
public:
    explicit ProbeServerOptions(const QString &serverKeyDefault = QString());

    void addTo(QCommandLineParser &parser) const;
    // Once the parser has read the command line: takes the options, the
    // password included. The problem with them, empty when there is none.
    QString read(const QCommandLineParser &parser);
    // A stream that signs in as the user over STARTTLS, trusting only the
    // certificates of the file, and does not reconnect by itself.
    void configure(KXmppConfiguration &configuration) const;

    QString host;
    int port = 0;
    QString domain;
    QString user;
    QString password;
    QList<QSslCertificate> trusted;
    QString serverKey;

private:
    QCommandLineOption m_host;
    QCommandLineOption m_port;
    QCommandLineOption m_domain;
    QCommandLineOption m_user;
    QCommandLineOption m_password;
    QCommandLineOption m_ca;
    QCommandLineOption m_serverKey;
};

// Whether the text is a port number, 1 to 65535, put into port.
bool probePortFrom(const QString &text, int *port);
