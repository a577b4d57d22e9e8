// The ways into a session that start the stream, and the way out.

#include "xmpp/session/xmppmanager.h"

#include "core/app_version.h"
#include "core/logs.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"

#include <QFile>
#include <QNetworkProxy>

namespace Xmpp {

namespace {

// The server certificate must verify to one of these; nothing excuses a
// certificate that does not.
QList<QSslCertificate> trustedAuthorities()
{
    const QList<QSslCertificate> configured = deploymentSettings().caCertificates;
    if (!configured.isEmpty())
        return configured;
    QList<QSslCertificate> builtIn;
    for (const char *path : {":/certificate/xmpp_velk_ca.cer", ":/certificate/xmpp_kf_ca.cer"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QSslCertificate certificate(&file, QSsl::Der);
        if (!certificate.isNull())
            builtIn.append(certificate);
    }
    const QByteArray pem = deploymentSettings().publicAuthorityPem;
    if (!pem.isEmpty()) {
        const QList<QSslCertificate> publicAuthority = QSslCertificate::fromData(pem, QSsl::Pem);
        if (publicAuthority.isEmpty())
            LOG_WARNING(QStringLiteral("the public authority setting holds no certificate"));
        builtIn += publicAuthority;
    }
    return builtIn;
}

// The fields every login sets again, whatever the route.
void fillConfiguration(KXmppConfiguration &configuration, const QString &user, const QString &secret,
                       const QString &resource, bool autoReconnect, const QString &mechanism)
{
    const XmppServerInfo *server = XmppServerInfo::instance();
    configuration.setHost(server->xmppIp);
    configuration.setPort(server->xmppPort);
    configuration.setDomain(server->xmppDomain);
    configuration.setUser(user);
    configuration.setPassword(secret);
    configuration.setResource(resource);
    configuration.setAutoReconnectionEnabled(autoReconnect);
    configuration.setAutoAcceptSubscriptions(false);
    configuration.setSendInitialPresence(false);
    configuration.setSendRosterRequest(false);
    configuration.setNetworkProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    configuration.setStreamSecurityMode(KXmppConfiguration::TlsRequired);
    configuration.setIgnoreSslErrors(false);
    configuration.setUseSASLAuthentication(true);
    configuration.setSaslAuthMechanism(mechanism);
    configuration.setPlatform(QStringLiteral("desktop.win"));
    configuration.setAppVersion(QLatin1String(Core::kAppVersion));
    configuration.setServerPublicKey(deploymentSettings().serverPublicKey);
    configuration.setUseAlias(server->directoryLogin);
    configuration.setCaCertificates(trustedAuthorities());
}

}  // namespace

bool XmppManager::passwordLogin(const QString &user, const QString &password, const QString &resource,
                                bool autoReconnect)
{
    LOG_INFO(QStringLiteral("xmpp password login ,resource %1").arg(resource));
    if (user.isNull() || password.isNull() || resource.isNull())
        return false;
    // An earlier attempt's refusal text must not name this one's failure.
    m_errorDescription.clear();
    ++m_signOnRound;
    fillConfiguration(m_client.configuration(), user, password, resource, autoReconnect,
                      QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"));
    setConnectProgress(ProgressServerExchange);
    m_client.connectToServer(m_client.configuration(), KXmppPresence());
    return true;
}

bool XmppManager::login(const QString &user, const QString &token, const QString &resource,
                        const QString &sessionId, bool autoReconnect)
{
    LOG_INFO(QStringLiteral("xmpp login resource %1").arg(resource));
    if (user.isNull() || resource.isNull())
        return false;
    m_errorDescription.clear();
    ++m_signOnRound;
    KXmppConfiguration &configuration = m_client.configuration();
    fillConfiguration(configuration, user, token, resource, autoReconnect, QStringLiteral("DRUV-DESKTOP"));
    configuration.setSessionId(sessionId);
    setConnectProgress(ProgressServerExchange);
    m_client.connectToServer(configuration, KXmppPresence());
    return true;
}

bool XmppManager::logout()
{
    ++m_signOnRound;
    ++m_logouts;
    // The sign-in ends here whatever step it reached; a login page's logout
    // after a refusal leaves the session data as it is, and the next
    // connection must still open the databases and report the sign-in.
    m_accountReady = false;
    if (isQuorbEdition())
        unregisterPush();
    emit logoutSucceed();
    resetSyncState();
    setConnectProgress(ProgressStopped);
    m_client.disconnectFromServer();
    return true;
}

}  // namespace Xmpp
