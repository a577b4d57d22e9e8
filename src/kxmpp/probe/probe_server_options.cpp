#include "kxmpp/probe/probe_server_options.h"

#include "kxmpp/kxmppconfiguration.h"

#include <QCommandLineParser>

#include <unistd.h>

namespace {

QCommandLineOption option(const char *name, const char *help, const char *value, const QString &fallback = QString())
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help), QString::fromLatin1(value),
                              fallback);
}

// The password line, read byte by byte so that the lines after it stay
// for the probe.
QString firstInputLine()
{
    QByteArray line;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        line.append(c);
    return QString::fromUtf8(line).trimmed();
}

}  // namespace

bool probePortFrom(const QString &text, int *port)
{
    bool ok = false;
    *port = text.toInt(&ok);
    return ok && *port > 0 && *port <= 65535;
}

ProbeServerOptions::ProbeServerOptions(const QString &serverKeyDefault)
    : m_host(option("host", "Server host.", "H")),
      m_port(option("port", "Server port.", "P", QStringLiteral("5222"))),
      m_domain(option("domain", "XMPP domain.", "D")),
      m_user(option("user", "Account name.", "U")),
      m_password(option("password", "Password, or - to read it from standard input.", "W")),
      m_ca(option("ca", "PEM file of the trusted certificates.", "FILE")),
      m_serverKey(option("server-key", "The server's public key text, as the account's settings give it.", "KEY",
                         serverKeyDefault))
{
}

void ProbeServerOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({m_host, m_port, m_domain, m_user, m_password, m_ca, m_serverKey});
}

QString ProbeServerOptions::read(const QCommandLineParser &parser)
{
    for (const QCommandLineOption *required : {&m_host, &m_domain, &m_user, &m_password, &m_ca}) {
        if (!parser.isSet(*required))
            return QStringLiteral("--%1 is required").arg(required->names().first());
    }
    if (!probePortFrom(parser.value(m_port), &port))
        return QStringLiteral("--port must be a number from 1 to 65535");
    trusted = QSslCertificate::fromPath(parser.value(m_ca));
    if (trusted.isEmpty())
        return QStringLiteral("no certificate could be read from %1").arg(parser.value(m_ca));
    host = parser.value(m_host);
    domain = parser.value(m_domain);
    user = parser.value(m_user);
    serverKey = parser.value(m_serverKey);
    password = parser.value(m_password);
    if (password == QLatin1String("-"))
        password = firstInputLine();
    return QString();
}

void ProbeServerOptions::configure(KXmppConfiguration &configuration) const
{
    configuration.setHost(host);
    configuration.setPort(port);
    configuration.setDomain(domain);
    configuration.setUser(user);
    configuration.setPassword(password);
    configuration.setServerPublicKey(serverKey);
    configuration.setPlatform(QStringLiteral("desktop.win"));
    configuration.setStreamSecurityMode(KXmppConfiguration::TlsRequired);
    configuration.setCaCertificates(trusted);
    configuration.setAutoReconnectionEnabled(false);
}
