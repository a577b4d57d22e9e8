#include "client_rig.h"

#include "xml_test_helpers.h"

#include <QTest>

ClientRig::ClientRig()
    : client(new KXmppClient)
{
    logger.setLoggingType(KXmppLogger::SignalLogging);
    logger.setLogPayloads(true);
    QObject::connect(&logger, &KXmppLogger::message, [this](KXmppLogger::MessageType type, const QString &text) {
        const QString line = KXmppLogger::messageTypeName(type) + QLatin1Char(' ') + text;
        logLines.append(line);
        // KXMPP_TEST_LOG=1 shows what the clients log, for a failing test.
        if (qEnvironmentVariableIsSet("KXMPP_TEST_LOG"))
            qInfo("%s", qPrintable(line));
    });
    client->setLogger(&logger);
    QObject::connect(client.get(), &KXmppClient::connected, [this] { ++connectedCount; });
    QObject::connect(client.get(), &KXmppClient::disconnected, [this] { ++disconnectedCount; });
    QObject::connect(client.get(), &KXmppClient::error,
                     [this](KXmppClient::Error error, const QDomElement &) { errors.append(error); });
    QObject::connect(client.get(), &KXmppClient::messageReceived,
                     [this](const KXmppMessage &message) { messages.append(message); });
    QObject::connect(client.get(), &KXmppClient::presenceReceived,
                     [this](const KXmppPresence &presence) { presences.append(presence); });
    QObject::connect(client.get(), &KXmppClient::iqReceived, [this](const KXmppIq &iq) { iqs.append(iq); });
    QObject::connect(client.get(), &KXmppClient::saslError, [this](const QByteArray &text) { saslErrors.append(text); });
    QObject::connect(client.get(), &KXmppClient::sslErrors, [this](const QList<QSslError> &) { ++sslErrorCount; });
}

KXmppConfiguration ClientRig::configuration(quint16 port, const QString &user, const QString &password,
                                            const QSslCertificate &certificate, const QString &resource)
{
    KXmppConfiguration configuration;
    configuration.setHost(QStringLiteral("127.0.0.1"));
    configuration.setPort(port);
    configuration.setDomain(QStringLiteral("localhost"));
    configuration.setUser(user);
    configuration.setPassword(password);
    configuration.setResource(resource);
    configuration.setPlatform(QStringLiteral("desktop.win"));
    configuration.setAppVersion(QStringLiteral("1.0.0"));
    configuration.setServerPublicKey(QStringLiteral("test-server-key"));
    configuration.setStreamSecurityMode(KXmppConfiguration::TlsRequired);
    if (!certificate.isNull())
        configuration.setCaCertificates({certificate});
    return configuration;
}

bool ClientRig::signIn(const KXmppConfiguration &configuration, int timeoutMs)
{
    const int before = connectedCount;
    client->connectToServer(configuration);
    return waitUntil([&] { return connectedCount > before; }, timeoutMs);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

void RawIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    KXmppElement(XmlTest::parse(m_payload)).toXml(writer);
}
