#include "xmpp/iq/serverdiscovery.h"

#include "core/logs.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QAtomicInt>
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
    static const QRegularExpression allowed(QStringLiteral("\\A[A-Za-z0-9._-]{1,64}\\z"));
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

namespace {

// Where each field of the record comes from: an object of the reply (empty
// for the top level) and its member.
template <typename Field>
struct Source
{
    const char *object;
    const char *member;
    Field XmppServerInfo::*field;
};

const Source<QString> textSources[] = {
    {"xmpp", "ip", &XmppServerInfo::xmppIp},
    {"xmpp", "domain", &XmppServerInfo::xmppDomain},
    {"sip", "ip", &XmppServerInfo::sipIp},
    {"sip", "domain", &XmppServerInfo::sipDomain},
    {"mcu", "ip", &XmppServerInfo::mcuIp},
    {"mcu", "domain", &XmppServerInfo::mcuDomain},
    {"three", "ip", &XmppServerInfo::threeIp},
    {"three", "domain", &XmppServerInfo::threeDomain},
    {"three", "ka", &XmppServerInfo::threeKa},
    {"three", "ks", &XmppServerInfo::threeKs},
    {"appserver", "ip", &XmppServerInfo::appServerIp},
    {"serverinfo", "id", &XmppServerInfo::serverId},
    {"serverinfo", "name", &XmppServerInfo::serverName},
    {"serverinfo", "description", &XmppServerInfo::serverDescription},
    {"serverinfo", "logo_url", &XmppServerInfo::serverLogoUrl},
    {"", "token-login", &XmppServerInfo::tokenLogin},
    {"product_info", "provider_shortname", &XmppServerInfo::providerShortName},
    {"product_info", "product_type", &XmppServerInfo::productType},
    {"product_info", "desktop_how_to_use_url", &XmppServerInfo::desktopGuideUrl},
    {"product_info", "android_how_to_use_url", &XmppServerInfo::androidGuideUrl},
    {"product_info", "ios_how_to_use_url", &XmppServerInfo::iosGuideUrl},
    {"product_info", "provider_name", &XmppServerInfo::providerName},
    {"product_info", "agreement_url", &XmppServerInfo::agreementUrl},
    {"product_info", "product_name", &XmppServerInfo::productName},
    {"product_info", "official_url", &XmppServerInfo::officialUrl},
    {"korvandis", "host", &XmppServerInfo::korvandisHost},
    {"quorb", "token_host", &XmppServerInfo::quorbTokenHost},
    {"quorb", "push_host", &XmppServerInfo::quorbPushHost},
    {"mersalo", "host", &XmppServerInfo::mersaloHost},
};

const Source<quint16> portSources[] = {
    {"xmpp", "port", &XmppServerInfo::xmppPort},
    {"sip", "port", &XmppServerInfo::sipPort},
    {"mcu", "port", &XmppServerInfo::mcuPort},
    {"three", "port", &XmppServerInfo::threePort},
    {"appserver", "http_port", &XmppServerInfo::appServerHttpPort},
    {"appserver", "port", &XmppServerInfo::appServerPort},
    {"korvandis", "port", &XmppServerInfo::korvandisPort},
    {"quorb", "token_port", &XmppServerInfo::quorbTokenPort},
    {"quorb", "push_port", &XmppServerInfo::quorbPushPort},
    {"mersalo", "port", &XmppServerInfo::mersaloPort},
};

const Source<bool> flagSources[] = {
    {"functioninfo", "smsmessage", &XmppServerInfo::smsMessage},
    {"functioninfo", "pushmessage", &XmppServerInfo::pushMessage},
    {"functioninfo", "videomcu", &XmppServerInfo::videoConference},
    {"functioninfo", "top_article", &XmppServerInfo::topArticle},
    {"functioninfo", "ldap", &XmppServerInfo::directoryLogin},
    {"functioninfo", "register_user", &XmppServerInfo::userRegistration},
};

template <typename Field>
QJsonObject objectOf(const QJsonObject &root, const Source<Field> &source)
{
    return *source.object ? part(root, source.object) : root;
}

}  // namespace

bool fillServerInformation(XmppServerInfo &record, const QByteArray &reply)
{
    const QJsonObject root = QJsonDocument::fromJson(reply).object();
    if (text(part(root, "xmpp"), "domain").isEmpty())
        return false;
    record.reset();
    for (const Source<QString> &source : textSources)
        record.*source.field = text(objectOf(root, source), source.member);
    for (const Source<quint16> &source : portSources)
        record.*source.field = port(objectOf(root, source), source.member);
    for (const Source<bool> &source : flagSources)
        record.*source.field = flag(objectOf(root, source), source.member, record.*source.field);
    const QString provider = text(part(root, "functioninfo"), "videomcu_provider");
    record.conferenceByOpenMcu =
        record.videoConference && provider.compare(QLatin1String("openmcu"), Qt::CaseInsensitive) == 0;
    record.conferenceByThree =
        record.videoConference && provider.compare(QLatin1String("three"), Qt::CaseInsensitive) == 0;
    return true;
}

namespace {

// The discovery answer is small and quick, as the application server's are:
// a whole minute without a byte is a host that is not going to answer.
constexpr int kDefaultTransferTimeoutMs = 60000;
QAtomicInt transferTimeoutMs = kDefaultTransferTimeoutMs;

// The start-up discovery and the server-search box each have a discovery of
// their own and both refill the one server information record: the requests
// of all of them are numbered from one count, so that the record's pending
// id names the latest request of any, never an older one of another.
QAtomicInteger<qint64> lastRequestId;

}  // namespace

int ServerDiscovery::transferTimeout() { return transferTimeoutMs.loadRelaxed(); }

void ServerDiscovery::setTransferTimeout(int milliseconds) { transferTimeoutMs.storeRelaxed(milliseconds); }

ServerDiscovery::ServerDiscovery(QObject *parent) : QObject(parent) {}

ServerDiscovery::~ServerDiscovery() = default;

bool ServerDiscovery::start(const QString &discoveryHost, const QString &name,
                            const QList<QSslCertificate> &authorities)
{
    if (!isDeploymentName(name))
        return false;
    QNetworkRequest request(discoveryUrl(discoveryHost, name));
    request.setTransferTimeout(transferTimeoutMs.loadRelaxed());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!authorities.isEmpty())
        tls.setCaCertificates(authorities);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Each request has a network manager of its own: a connection kept from
    // the last would skip the check against these authorities. The last one
    // goes once the events queued to this thread are handled, not at once:
    // its network thread may be waiting on one of them (a finished handshake
    // is announced across and waited for), and ending that thread here would
    // stall this one for seconds.
    if (m_network)
        m_network->deleteLater();
    m_network = new QNetworkAccessManager(this);
    const qint64 id = ++lastRequestId;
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
        m_lastRefused = false;
        emit finished(false);
        return;
    }
    const QByteArray body = reply->readAll();
    const bool refused = QJsonDocument::fromJson(body).object().value(QLatin1String("return_code")).toInt(0) != 0;
    const bool ok = !refused && fillServerInformation(*XmppServerInfo::instance(), body);
    if (!ok)
        LOG_WARNING(QStringLiteral("server discovery failed: no server information in the answer"));
    m_lastRefused = !ok;
    emit finished(ok);
}

}  // namespace Xmpp
