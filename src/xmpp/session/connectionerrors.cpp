// What the client reports going wrong, turned into the failure signals the
// login screens and the main window show.

#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "lang/langtext.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/loginfailure.h"

#include "kxmpp/kxmppoutgoingclient.h"

#include <QTimer>

namespace Xmpp {

namespace {

const QString tokenMechanism = QStringLiteral("DRUV-DESKTOP");

// Every way of saying the server's certificate leads to no authority the
// program trusts; Qt names it by several kinds and attaches the
// certificate or not.
bool isUntrusted(QSslError::SslError error)
{
    switch (error) {
    case QSslError::CertificateUntrusted:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return true;
    default:
        return false;
    }
}

}  // namespace

void XmppManager::onXmppError(KXmppClient::Error err, const QDomElement &nodeRecv)
{
    setConnectProgress(m_client.configuration().autoReconnectionEnabled() ? ProgressReconnecting
                                                                           : ProgressStopped);
    LOG_WARNING(QStringLiteral("xmpp error: %1").arg(int(err)));
    switch (err) {
    case KXmppClient::SocketError:
        emit loginFailed(AuthFailConnection, m_errorDescription);
        // A later failure must not show this one's text.
        QTimer::singleShot(500, this, [this] { m_errorDescription.clear(); });
        break;
    case KXmppClient::KeepAliveError:
        LOG_WARNING(QStringLiteral("keep alive error"));
        emit loginFailed(AuthFailConnection, QString());
        break;
    case KXmppClient::XmppStreamError: {
        const int condition = int(m_client.stream()->xmppStreamError());
        LOG_WARNING(QStringLiteral("xmpp stream error: %1").arg(condition));
        if (condition == KXmppStanza::Error::Conflict) {
            m_errorDescription = endSessionDescription(nodeRecv);
            emit xmppStreamError(StreamErrorSessionEnded, m_errorDescription);
        } else if (condition == KXmppStanza::Error::NotAuthorized) {
            m_errorDescription = langText(lng_bad_password);
            emit loginFailed(AuthFailConnection, m_errorDescription);
        } else {
            emit xmppStreamError(StreamErrorOther, QString());
        }
        break;
    }
    }
}

void XmppManager::onSaslError(const QByteArray &ba)
{
    const QString text = QString::fromUtf8(ba);
    LOG_WARNING(QStringLiteral("XmppManager::onSaslError: %1").arg(text));
    KXmppConfiguration &configuration = m_client.configuration();
    const SaslRefusal refusal = readSaslRefusal(text, configuration.saslAuthMechanism() == tokenMechanism);
    if (!refusal.logLine.isEmpty())
        LOG_WARNING(refusal.logLine);
    if (refusal.stopReconnecting)
        configuration.setAutoReconnectionEnabled(false);
    m_errorDescription = refusal.description;
    emit loginFailed(XmppAuthFailCode(refusal.code), m_errorDescription);
}

void XmppManager::onSslErrors(const QList<QSslError> &errors)
{
    // A server addressed by an IPv4 literal is left to the client's own
    // verification, which fails the connection all the same.
    if (XmppServerInfo::isIpv4Address(XmppServerInfo::instance()->xmppDomain))
        return;
    // One attempt reports its certificate through several signals; the
    // first one already logged out.
    if (connectProgress == ProgressStopped)
        return;
    for (const QSslError &error : errors) {
        if (isUntrusted(error.error())) {
            emit sslFatalError();
            logout();
            return;
        }
    }
}

}  // namespace Xmpp
