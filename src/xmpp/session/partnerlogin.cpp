// The other ways into a session: the desktop login request that yields a
// session id, and the partner platforms' sign-on that yields the account's
// name and password.

#include "xmpp/session/partnerlogin.h"

#include "core/logs.h"
#include "core/text_checks.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"
#include "xmpp/session/sessionaddresses.h"
#include "xmpp/session/xmppmanager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QUrl>

namespace Xmpp {

namespace {

constexpr int kDesktopLoginHostNotFound = 400001;
constexpr int kDesktopLoginFailed = 131476;

QMutex partnerLock;
QString partnerUser;

QString member(const QJsonObject &object, const char *key) { return object.value(QLatin1String(key)).toString(); }

QJsonObject objectAt(QJsonObject object, std::initializer_list<const char *> path)
{
    for (const char *key : path)
        object = object.value(QLatin1String(key)).toObject();
    return object;
}

QString firstIpv4()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

QString hostAndPort(const QString &host, quint16 port)
{
    return port ? QStringLiteral("%1:%2").arg(host).arg(port) : host;
}

}  // namespace

PartnerAccount readPartnerAccount(PartnerFormat format, const QByteArray &reply)
{
    const QJsonObject root = QJsonDocument::fromJson(reply).object();
    PartnerAccount account;
    switch (format) {
    case PartnerFormat::Korvandis: {
        const QJsonObject attributes = objectAt(root, {"attrMap"});
        account.name = member(attributes, "EXT_CHAT");
        account.password = member(attributes, "password");
        break;
    }
    case PartnerFormat::Mersalo:
        account.name = member(root, "phone");
        account.password = member(root, "password");
        break;
    case PartnerFormat::Quorb: {
        const QJsonObject info = objectAt(root, {"props", "user", "userBaseInfo"});
        account.name = member(info, "phoneNum");
        account.password = member(info, "userPassword");
        account.partnerUserId = member(info, "userId");
        break;
    }
    }
    account.valid = App::isDigitsOnly(account.name) && !account.password.isEmpty()
                    && (format != PartnerFormat::Quorb || !account.partnerUserId.isEmpty());
    return account;
}

DesktopLoginAnswer readDesktopLoginAnswer(const QByteArray &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {kDesktopLoginFailed, QString()};
    const QJsonObject root = document.object();
    const int code = root.value(QLatin1String("return_code")).toInt(0);
    if (code != 0)
        return {code, member(root, "description")};
    const QString sessionId = member(root, "sessionId");
    if (sessionId.isEmpty())
        return {kDesktopLoginFailed, QString()};
    return {0, sessionId};
}

QString XmppManager::partnerUserId()
{
    QMutexLocker lock(&partnerLock);
    return partnerUser;
}

void XmppManager::requestPcLogin(const QMap<QString, QString> &params)
{
    VelkNetWork::httpsGet(appServerUrl(QStringLiteral("/app/desktopLogin")), params, [this](QNetworkReply *reply) { desktopLoginRequestResult(reply); });
}

void XmppManager::desktopLoginRequestResult(QNetworkReply *reply)
{
    LOG_INFO(QStringLiteral(" XmppManager::desktopLoginRequestResult error code: %1").arg(int(reply->error())));
    if (reply->error() != QNetworkReply::NoError) {
        emit desktopLoginRequest(reply->error() == QNetworkReply::HostNotFoundError ? kDesktopLoginHostNotFound
                                                                                    : kDesktopLoginFailed,
                                 QString());
        return;
    }
    const DesktopLoginAnswer answer = readDesktopLoginAnswer(reply->readAll());
    emit desktopLoginRequest(answer.returnCode, answer.text);
}

bool XmppManager::tokenLogin(int, const QString &token, const QString &resource)
{
    LOG_INFO(QStringLiteral("token login starts, resource %1").arg(resource));
    if (token.isEmpty() || resource.isEmpty())
        return false;
    const XmppServerInfo *server = XmppServerInfo::instance();
    const QString edition = server->tokenLogin;
    // Over HTTPS with the server verified: the answer carries a password.
    QString url;
    PartnerFormat format;
    if (edition == QLatin1String("korvandis")) {
        url = QStringLiteral("https://%1/api/sso/user").arg(hostAndPort(server->korvandisHost, server->korvandisPort));
        format = PartnerFormat::Korvandis;
    } else if (edition == QLatin1String("mersalo")) {
        url = QStringLiteral("https://%1/api/oauth/sso/").arg(hostAndPort(server->mersaloHost, server->mersaloPort));
        format = PartnerFormat::Mersalo;
    } else if (edition == QLatin1String("quorb")) {
        url = QStringLiteral("https://%1/KRVO_TANSEL/cas/auth/authToken")
                  .arg(hostAndPort(server->quorbTokenHost, server->quorbTokenPort));
        format = PartnerFormat::Quorb;
    } else {
        emit loginFailed(AuthFailUnsupportedEdition, QString());
        LOG_INFO(QStringLiteral("token login not support platform:%1").arg(edition));
        return false;
    }
    LOG_INFO(QStringLiteral("token login through %1: %2").arg(edition, url));
    const quint64 round = ++m_signOnRound;
    const auto answered = [this, format, resource, round](QNetworkReply *reply) {
        requestUsernameAndPassword(reply, int(format), resource, round);
    };
    switch (format) {
    case PartnerFormat::Korvandis:
        VelkNetWork::httpsPost(url, VelkNetWork::formQuery({{QStringLiteral("access_token"), token}}), answered, 0,
                               {{QByteArrayLiteral("client_ip"), firstIpv4().toLatin1()}});
        break;
    case PartnerFormat::Mersalo:
        // The token is one path segment, whatever it holds.
        VelkNetWork::httpsGet(url + QString::fromLatin1(QUrl::toPercentEncoding(token)), {}, answered);
        break;
    case PartnerFormat::Quorb:
        VelkNetWork::httpsGet(url, {{QStringLiteral("token"), token}}, answered);
        break;
    }
    return true;
}

void XmppManager::requestUsernameAndPassword(QNetworkReply *reply, int format, const QString &resource,
                                             quint64 round)
{
    if (round != m_signOnRound) {
        LOG_INFO(QStringLiteral("request username and password answered for a sign-on given up"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        emit loginFailed(AuthFailPartnerLogin, QString());
        // Not the error's text: it quotes the address, and the address
        // carries the token.
        LOG_INFO(QStringLiteral("request username and password failed, request error:%1 HTTP status %2")
                     .arg(int(reply->error()))
                     .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
        return;
    }
    LOG_INFO(QStringLiteral("request username and password answered"));
    const PartnerAccount account = readPartnerAccount(PartnerFormat(format), reply->readAll());
    if (!account.valid) {
        emit loginFailed(AuthFailPartnerLogin, QString());
        LOG_INFO(QStringLiteral("request username and password failed, code:%1").arg(int(AuthFailPartnerLogin)));
        return;
    }
    if (PartnerFormat(format) == PartnerFormat::Quorb) {
        QMutexLocker lock(&partnerLock);
        partnerUser = account.partnerUserId;
    }
    passwordLogin(QStringLiteral("u") + account.name, account.password, resource, false);
}

}  // namespace Xmpp
