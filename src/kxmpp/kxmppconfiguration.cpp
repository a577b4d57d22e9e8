/*
 * Stores the connection settings behind a shared pointer and derives the JID forms from them.
 * Copies share one private object; getters read it through the const pointer, while setters go
 * through the non-const one, which first gives this copy its own object if others still share it.
 * The one-value setters store what they are given without checking it or touching another field.
 * User, domain and resource are kept apart, so jidBare and jid build their text on each call and
 * setJid takes a JID apart.
 */
#include "kxmpp/kxmppconfiguration.h"

#include "kxmpp/kxmpputils.h"

#include <QSharedData>

// The data that copies share, the password and server parameters included. Detaching clones it
// with the implicit copy constructor, so a new field is carried along just by being declared here,
// but a raw pointer would end up shared by both copies. Fields of built-in type need their
// initialisers: without them they would start with indeterminate values.
class KXmppConfigurationPrivate : public QSharedData
{
public:
    QString host;
    // The registered client-to-server port of XMPP. Choosing LegacySsl does not move it; a caller
    // that needs another port sets both.
    int port = 5222;
    QString user;
    QString password;
    QString domain;
    // Stays in use until setResource, or setJid with a JID that names a resource, replaces it.
    QString resource = QStringLiteral("KXmpp");
    QString sessionId;
    QString platform;
    QString appVersion;
    QString serverPublicKey;
    bool useAlias = false;
    bool autoAcceptSubscriptions = false;
    bool sendInitialPresence = true;
    bool sendRosterRequest = true;
    int keepAliveInterval = 60;
    int keepAliveTimeout = 20;
    bool autoReconnectionEnabled = true;
    bool useSASLAuthentication = true;
    bool useNonSASLAuthentication = true;
    bool ignoreSslErrors = false;
    KXmppConfiguration::StreamSecurityMode streamSecurityMode = KXmppConfiguration::TlsRequired;
    KXmppConfiguration::NonSASLAuthMechanism nonSASLAuthMechanism = KXmppConfiguration::NonSaslDigest;
    QString saslAuthMechanism = QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD");
    // A default-constructed proxy has the type DefaultProxy, which defers to the application's
    // proxy settings and does not force a direct connection.
    QNetworkProxy networkProxy;
    QList<QSslCertificate> caCertificates;
    QList<QSslCertificate> pinnedCertificates;
    QMap<QString, QString> serverParameters;
};

KXmppConfiguration::KXmppConfiguration()
    : d(new KXmppConfigurationPrivate)
{
}

// Defaulted here and not in the header, because copying or destroying the shared pointer needs the
// complete private class, which the header only forward-declares.
KXmppConfiguration::KXmppConfiguration(const KXmppConfiguration &other) = default;
KXmppConfiguration &KXmppConfiguration::operator=(const KXmppConfiguration &other) = default;
KXmppConfiguration::~KXmppConfiguration() = default;

QString KXmppConfiguration::host() const { return d->host; }
void KXmppConfiguration::setHost(const QString &value) { d->host = value; }
int KXmppConfiguration::port() const { return d->port; }
void KXmppConfiguration::setPort(int value) { d->port = value; }
QString KXmppConfiguration::user() const { return d->user; }
void KXmppConfiguration::setUser(const QString &value) { d->user = value; }
QString KXmppConfiguration::password() const { return d->password; }
void KXmppConfiguration::setPassword(const QString &value) { d->password = value; }
QString KXmppConfiguration::domain() const { return d->domain; }
void KXmppConfiguration::setDomain(const QString &value) { d->domain = value; }
QString KXmppConfiguration::resource() const { return d->resource; }
void KXmppConfiguration::setResource(const QString &value) { d->resource = value; }
QString KXmppConfiguration::sessionId() const { return d->sessionId; }
void KXmppConfiguration::setSessionId(const QString &value) { d->sessionId = value; }
QString KXmppConfiguration::platform() const { return d->platform; }
void KXmppConfiguration::setPlatform(const QString &value) { d->platform = value; }
QString KXmppConfiguration::appVersion() const { return d->appVersion; }
void KXmppConfiguration::setAppVersion(const QString &value) { d->appVersion = value; }
QString KXmppConfiguration::serverPublicKey() const { return d->serverPublicKey; }
void KXmppConfiguration::setServerPublicKey(const QString &value) { d->serverPublicKey = value; }
bool KXmppConfiguration::useAlias() const { return d->useAlias; }
void KXmppConfiguration::setUseAlias(bool value) { d->useAlias = value; }
bool KXmppConfiguration::autoAcceptSubscriptions() const { return d->autoAcceptSubscriptions; }
void KXmppConfiguration::setAutoAcceptSubscriptions(bool value) { d->autoAcceptSubscriptions = value; }
bool KXmppConfiguration::sendInitialPresence() const { return d->sendInitialPresence; }
void KXmppConfiguration::setSendInitialPresence(bool value) { d->sendInitialPresence = value; }
bool KXmppConfiguration::sendRosterRequest() const { return d->sendRosterRequest; }
void KXmppConfiguration::setSendRosterRequest(bool value) { d->sendRosterRequest = value; }
int KXmppConfiguration::keepAliveInterval() const { return d->keepAliveInterval; }
void KXmppConfiguration::setKeepAliveInterval(int value) { d->keepAliveInterval = value; }
int KXmppConfiguration::keepAliveTimeout() const { return d->keepAliveTimeout; }
void KXmppConfiguration::setKeepAliveTimeout(int value) { d->keepAliveTimeout = value; }
bool KXmppConfiguration::autoReconnectionEnabled() const { return d->autoReconnectionEnabled; }
void KXmppConfiguration::setAutoReconnectionEnabled(bool value) { d->autoReconnectionEnabled = value; }
bool KXmppConfiguration::useSASLAuthentication() const { return d->useSASLAuthentication; }
void KXmppConfiguration::setUseSASLAuthentication(bool value) { d->useSASLAuthentication = value; }
bool KXmppConfiguration::useNonSASLAuthentication() const { return d->useNonSASLAuthentication; }
void KXmppConfiguration::setUseNonSASLAuthentication(bool value) { d->useNonSASLAuthentication = value; }
bool KXmppConfiguration::ignoreSslErrors() const { return d->ignoreSslErrors; }
void KXmppConfiguration::setIgnoreSslErrors(bool value) { d->ignoreSslErrors = value; }
KXmppConfiguration::StreamSecurityMode KXmppConfiguration::streamSecurityMode() const { return d->streamSecurityMode; }
void KXmppConfiguration::setStreamSecurityMode(KXmppConfiguration::StreamSecurityMode value) { d->streamSecurityMode = value; }
KXmppConfiguration::NonSASLAuthMechanism KXmppConfiguration::nonSASLAuthMechanism() const { return d->nonSASLAuthMechanism; }
void KXmppConfiguration::setNonSASLAuthMechanism(KXmppConfiguration::NonSASLAuthMechanism value) { d->nonSASLAuthMechanism = value; }
QString KXmppConfiguration::saslAuthMechanism() const { return d->saslAuthMechanism; }
void KXmppConfiguration::setSaslAuthMechanism(const QString &value) { d->saslAuthMechanism = value; }
QNetworkProxy KXmppConfiguration::networkProxy() const { return d->networkProxy; }
void KXmppConfiguration::setNetworkProxy(const QNetworkProxy &value) { d->networkProxy = value; }
QList<QSslCertificate> KXmppConfiguration::caCertificates() const { return d->caCertificates; }
void KXmppConfiguration::setCaCertificates(const QList<QSslCertificate> &value) { d->caCertificates = value; }
QList<QSslCertificate> KXmppConfiguration::pinnedCertificates() const { return d->pinnedCertificates; }
void KXmppConfiguration::setPinnedCertificates(const QList<QSslCertificate> &value) { d->pinnedCertificates = value; }
QMap<QString, QString> KXmppConfiguration::serverParameters() const { return d->serverParameters; }
void KXmppConfiguration::setServerParameters(const QMap<QString, QString> &value) { d->serverParameters = value; }

QString KXmppConfiguration::jidBare() const
{
    // Without this case an empty user would give "@example.org" where "example.org" is meant.
    if (d->user.isEmpty())
        return d->domain;
    return d->user + QLatin1Char('@') + d->domain;
}

QString KXmppConfiguration::jid() const
{
    if (d->user.isEmpty())
        return d->domain;
    return jidBare() + QLatin1Char('/') + d->resource;
}

void KXmppConfiguration::setJid(const QString &jid)
{
    // User and domain are replaced even when the parsed part is empty, so a JID without a user
    // also drops the earlier one. The host is left alone: where to connect and which domain to
    // address are separate settings.
    d->user = KXmppUtils::jidToUser(jid);
    d->domain = KXmppUtils::jidToDomain(jid);
    // An empty result keeps the resource already set, so a fresh configuration stays at KXmpp and
    // jid() still has a resource to append.
    const QString resource = KXmppUtils::jidToResource(jid);
    if (!resource.isEmpty())
        d->resource = resource;
}
