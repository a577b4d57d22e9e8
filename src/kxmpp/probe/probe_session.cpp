#include "probe_session.h"

#include "kxmpp/kxmppoutgoingclient.h"

#include <QTextStream>

namespace {

QString conditionText(KXmppStanza::Error::Condition condition)
{
    const QString text = KXmppStanza::Error::conditionToString(condition);
    return text.isEmpty() ? QStringLiteral("undefined-condition") : text;
}

} // namespace

ProbeSession::ProbeSession(const KXmppConfiguration &configuration, int timeoutMs)
    : m_configuration(configuration)
{
    // Warnings name the step that failed when the server just closes.
    m_logger.setLoggingType(KXmppLogger::SignalLogging);
    m_logger.setMessageTypes(KXmppLogger::WarningMessage);
    connect(&m_logger, &KXmppLogger::message, this,
            [this](KXmppLogger::MessageType, const QString &text) { m_lastWarning = text; });
    m_client.setLogger(&m_logger);

    connect(&m_client, &KXmppClient::connected, this, &ProbeSession::succeed);
    connect(&m_client, &KXmppClient::sslErrors, this, [this](const QList<QSslError> &errors) {
        fail(QStringLiteral("the server certificate does not verify: %1")
                 .arg(errors.isEmpty() ? QString() : errors.first().errorString()));
    });
    connect(&m_client, &KXmppClient::saslError, this, [this](const QByteArray &text) {
        fail(QStringLiteral("sign-in refused: %1").arg(QString::fromUtf8(text)));
    });
    connect(&m_client, &KXmppClient::error, this, [this](KXmppClient::Error error, const QDomElement &) {
        if (error == KXmppClient::XmppStreamError)
            fail(QStringLiteral("sign-in refused: %1").arg(conditionText(m_client.stream()->xmppStreamError())));
        else if (error == KXmppClient::SocketError)
            fail(QStringLiteral("connection failed: %1")
                     .arg(m_lastWarning.isEmpty() ? QStringLiteral("socket error") : m_lastWarning));
        else
            fail(QStringLiteral("the server stopped answering"));
    });
    connect(&m_client, &KXmppClient::disconnected, this, [this] {
        fail(m_lastWarning.isEmpty() ? QStringLiteral("the server closed the connection") : m_lastWarning);
    });

    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] { fail(QStringLiteral("timed out")); });
}

void ProbeSession::start()
{
    m_timeout.start();
    m_client.connectToServer(m_configuration);
}

void ProbeSession::succeed()
{
    if (m_done)
        return;
    m_done = true;
    QTextStream(stdout) << "connected as " << m_client.configuration().jid() << Qt::endl;
    m_client.disconnectFromServer();
    emit finished(0);
}

void ProbeSession::fail(const QString &reason)
{
    if (m_done)
        return;
    m_done = true;
    QTextStream(stderr) << "kxmpp-probe: " << reason << Qt::endl;
    emit finished(1);
}
