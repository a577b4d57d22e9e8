#include "kxmpp/kxmppsaslclient.h"

#include "kxmpp/kxmppsaslclientdruvdesktop.h"
#include "kxmpp/kxmppsaslclientdruvdesktopsignaturepwd.h"

class KXmppSaslClientPrivate
{
public:
    QString host;
    QString serviceType;
    QString username;
    QString password;
    QString sessionId;
    QString platform;
    QString appVersion;
    QString resource;
    QString serverPublicKey;
    bool useAlias = false;
    QMap<QString, QString> serverParameters;
};

KXmppSaslClient::KXmppSaslClient(QObject *parent)
    : KXmppLoggable(parent)
    , d(new KXmppSaslClientPrivate)
{
}

KXmppSaslClient::~KXmppSaslClient()
{
    delete d;
}

QStringList KXmppSaslClient::availableMechanisms()
{
    return {QStringLiteral("DRUV-DESKTOP"), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD")};
}

KXmppSaslClient *KXmppSaslClient::create(const QString &mechanism, QObject *parent)
{
    if (mechanism == QLatin1String("DRUV-DESKTOP"))
        return new KXmppSaslClientDruvDesktop(parent);
    if (mechanism == QLatin1String("DRUV-DESKTOP-SIGNATURE-PWD"))
        return new KXmppSaslClientDruvDesktopSignaturePwd(parent);
    return nullptr;
}

QString KXmppSaslClient::host() const { return d->host; }
void KXmppSaslClient::setHost(const QString &host) { d->host = host; }
QString KXmppSaslClient::serviceType() const { return d->serviceType; }
void KXmppSaslClient::setServiceType(const QString &serviceType) { d->serviceType = serviceType; }
QString KXmppSaslClient::username() const { return d->username; }
void KXmppSaslClient::setUsername(const QString &username) { d->username = username; }
QString KXmppSaslClient::password() const { return d->password; }
void KXmppSaslClient::setPassword(const QString &password) { d->password = password; }
QString KXmppSaslClient::sessionId() const { return d->sessionId; }
void KXmppSaslClient::setSessionId(const QString &sessionId) { d->sessionId = sessionId; }
QString KXmppSaslClient::platform() const { return d->platform; }
void KXmppSaslClient::setPlatform(const QString &platform) { d->platform = platform; }
QString KXmppSaslClient::appVersion() const { return d->appVersion; }
void KXmppSaslClient::setAppVersion(const QString &appVersion) { d->appVersion = appVersion; }
QString KXmppSaslClient::resource() const { return d->resource; }
void KXmppSaslClient::setResource(const QString &resource) { d->resource = resource; }
QString KXmppSaslClient::serverPublicKey() const { return d->serverPublicKey; }
void KXmppSaslClient::setServerPublicKey(const QString &serverPublicKey) { d->serverPublicKey = serverPublicKey; }
bool KXmppSaslClient::useAlias() const { return d->useAlias; }
void KXmppSaslClient::setUseAlias(bool useAlias) { d->useAlias = useAlias; }
QMap<QString, QString> KXmppSaslClient::serverParameters() const { return d->serverParameters; }
void KXmppSaslClient::setServerParameters(const QMap<QString, QString> &parameters) { d->serverParameters = parameters; }
void KXmppSaslClient::setServerParameter(const QString &key, const QString &value) { d->serverParameters.insert(key, value); }
