// kxmpp-probe --host H --port P --domain D --user U --password W --ca FILE
//             [--server-key KEY] [--resource R]
//
// Signs in with the messenger's password mechanism over STARTTLS, trusting
// the certificates in FILE, and prints "connected as <full JID>" (exit 0) or
// the reason it failed in one line (exit 1). "--password -" reads the
// password from the first line of standard input, keeping it out of the
// process list.

#include "probe_session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSslCertificate>
#include <QTextStream>

namespace {

int usageError(const QString &reason)
{
    QTextStream(stderr) << "kxmpp-probe: " << reason << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Signs in to an XMPP server and prints the bound JID."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Server host."), QStringLiteral("H"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Server port."), QStringLiteral("P"),
                                  QStringLiteral("5222"));
    const QCommandLineOption domain(QStringLiteral("domain"), QStringLiteral("XMPP domain."), QStringLiteral("D"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Account name."), QStringLiteral("U"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password, or - to read it from standard input."),
                                      QStringLiteral("W"));
    const QCommandLineOption ca(QStringLiteral("ca"), QStringLiteral("PEM file of the trusted certificates."),
                                QStringLiteral("FILE"));
    const QCommandLineOption serverKey(QStringLiteral("server-key"),
                                       QStringLiteral("The server's public key text, as the account's settings give it."),
                                       QStringLiteral("KEY"));
    const QCommandLineOption resource(QStringLiteral("resource"), QStringLiteral("Resource to bind."),
                                      QStringLiteral("R"), QStringLiteral("probe"));
    parser.addOptions({host, port, domain, user, password, ca, serverKey, resource});
    parser.process(app);

    for (const QCommandLineOption &required : {host, domain, user, password, ca}) {
        if (!parser.isSet(required))
            return usageError(QStringLiteral("--%1 is required").arg(required.names().first()));
    }
    bool portOk = false;
    const int portNumber = parser.value(port).toInt(&portOk);
    if (!portOk || portNumber <= 0 || portNumber > 65535)
        return usageError(QStringLiteral("--port must be a number from 1 to 65535"));
    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(parser.value(ca));
    if (trusted.isEmpty())
        return usageError(QStringLiteral("no certificate could be read from %1").arg(parser.value(ca)));
    QString secret = parser.value(password);
    if (secret == QLatin1String("-"))
        secret = QTextStream(stdin).readLine();

    KXmppConfiguration configuration;
    configuration.setHost(parser.value(host));
    configuration.setPort(portNumber);
    configuration.setDomain(parser.value(domain));
    configuration.setUser(parser.value(user));
    configuration.setPassword(secret);
    configuration.setResource(parser.value(resource));
    configuration.setServerPublicKey(parser.value(serverKey));
    configuration.setPlatform(QStringLiteral("desktop.win"));
    configuration.setStreamSecurityMode(KXmppConfiguration::TlsRequired);
    configuration.setCaCertificates(trusted);
    configuration.setAutoReconnectionEnabled(false);
    configuration.setSendRosterRequest(false);

    ProbeSession session(configuration, 30000);
    QObject::connect(&session, &ProbeSession::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    session.start();
    return app.exec();
}
