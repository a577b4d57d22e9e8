#include "xmpp/iq/serverdiscovery.h"

#include "core/logs.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QUrlQuery>

namespace Xmpp {

namespace {

QString text(const QJsonObject &object, const char *key) { return object.value(QLatin1String(key)).toString(); }

// A port given as a number or as decimal text; 0 when it is neither or out
// of range.
quint16 port(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    bool ok = false;
    const uint number = value.isString() ? value.toString().toUInt(&ok) : uint(value.toInt(-1));
    if (value.isString() ? !ok : value.toInt(-1) < 0)
        return 0;
    return number <= 0xffff ? quint16(number) : 0;
}

bool flag(const QJsonObject &object, const char *key, bool otherwise)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return value.toString() == QLatin1String("true");
    return otherwise;
}

QJsonObject part(const QJsonObject &reply, const char *key) { return reply.value(QLatin1String(key)).toObject(); }

}  // namespace

bool isDeploymentName(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    return allowed.match(name).hasMatch();
}

QUrl discoveryUrl(const QString &discoveryHost, const QString &name)
{
    QUrl url(QStringLiteral("https://%1/app/discovery").arg(discoveryHost));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("server"), name);
    url.setQuery(query);
    return url;
}

bool fillServerInformation(XmppServerInfo &record, const QByteArray &reply)
{
    const QJsonObject root = QJsonDocument::fromJson(reply).object();
    const QJsonObject xmpp = part(root, "xmpp");
    if (text(xmpp, "domain").isEmpty())
        return false;
    record.reset();
    record.xmppIp = text(xmpp, "ip");
    record.xmppDomain = text(xmpp, "domain");
    record.xmppPort = port(xmpp, "port");
    const QJsonObject sip = part(root, "sip");
    record.sipIp = text(sip, "ip");
    record.sipDomain = text(sip, "domain");
    record.sipPort = port(sip, "port");
    const QJsonObject mcu = part(root, "mcu");
    record.mcuIp = text(mcu, "ip");
    record.mcuDomain = text(mcu, "domain");
    record.mcuPort = port(mcu, "port");
    const QJsonObject three = part(root, "three");
    record.threeIp = text(three, "ip");
    record.threeDomain = text(three, "domain");
    record.threePort = port(three, "port");
    record.threeKa = text(three, "ka");
    record.threeKs = text(three, "ks");
    const QJsonObject app = part(root, "appserver");
    record.appServerIp = text(app, "ip");
    record.appServerHttpPort = port(app, "http_port");
    record.appServerPort = port(app, "port");
    const QJsonObject server = part(root, "serverinfo");
    record.serverId = text(server, "id");
    record.serverName = text(server, "name");
    record.serverDescription = text(server, "description");
    record.serverLogoUrl = text(server, "logo_url");
    const QJsonObject functions = part(root, "functioninfo");
    record.smsMessage = flag(functions, "smsmessage", record.smsMessage);
    record.pushMessage = flag(functions, "pushmessage", record.pushMessage);
    record.videoConference = flag(functions, "videomcu", record.videoConference);
    const QString provider = text(functions, "videomcu_provider");
    record.conferenceByOpenMcu =
        record.videoConference && provider.compare(QLatin1String("openmcu"), Qt::CaseInsensitive) == 0;
    record.conferenceByThree =
        record.videoConference && provider.compare(QLatin1String("three"), Qt::CaseInsensitive) == 0;
    record.topArticle = flag(functions, "top_article", record.topArticle);
    record.directoryLogin = flag(functions, "ldap", record.directoryLogin);
    record.userRegistration = flag(functions, "register_user", record.userRegistration);
    record.tokenLogin = text(root, "token-login");
    const QJsonObject product = part(root, "product_info");
    record.providerShortName = text(product, "provider_shortname");
    record.productType = text(product, "product_type");
    record.desktopGuideUrl = text(product, "desktop_how_to_use_url");
    record.androidGuideUrl = text(product, "android_how_to_use_url");
    record.iosGuideUrl = text(product, "ios_how_to_use_url");
    record.providerName = text(product, "provider_name");
    record.agreementUrl = text(product, "agreement_url");
    record.productName = text(product, "product_name");
    record.officialUrl = text(product, "official_url");
    const QJsonObject korvandis = part(root, "korvandis");
    record.korvandisHost = text(korvandis, "host");
    record.korvandisPort = port(korvandis, "port");
    const QJsonObject quorb = part(root, "quorb");
    record.quorbTokenHost = text(quorb, "token_host");
    record.quorbTokenPort = port(quorb, "token_port");
    record.quorbPushHost = text(quorb, "push_host");
    record.quorbPushPort = port(quorb, "push_port");
    const QJsonObject mersalo = part(root, "mersalo");
    record.mersaloHost = text(mersalo, "host");
    record.mersaloPort = port(mersalo, "port");
    return true;
}

ServerDiscovery::ServerDiscovery(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

ServerDiscovery::~ServerDiscovery() = default;

bool ServerDiscovery::start(const QString &discoveryHost, const QString &name,
                            const QList<QSslCertificate> &authorities)
{
    if (!isDeploymentName(name))
        return false;
    QNetworkRequest request(discoveryUrl(discoveryHost, name));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!authorities.isEmpty())
        tls.setCaCertificates(authorities);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A kept connection would skip the check against these authorities.
    m_network->clearConnectionCache();
    const qint64 id = ++m_lastId;
    XmppServerInfo::instance()->pendingDiscoveryId = id;
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] { onReply(reply, id); });
    return true;
}

void ServerDiscovery::onReply(QNetworkReply *reply, qint64 id)
{
    reply->deleteLater();
    // An answer to an older request says nothing about the current name.
    if (id != XmppServerInfo::instance()->pendingDiscoveryId)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARNING(QStringLiteral("server discovery failed: %1").arg(reply->errorString()));
        emit finished(false);
        return;
    }
    const QByteArray body = reply->readAll();
    const bool refused = QJsonDocument::fromJson(body).object().value(QLatin1String("return_code")).toInt(0) != 0;
    const bool ok = !refused && fillServerInformation(*XmppServerInfo::instance(), body);
    if (!ok)
        LOG_WARNING(QStringLiteral("server discovery failed: no server information in the answer"));
    emit finished(ok);
}

}  // namespace Xmpp
