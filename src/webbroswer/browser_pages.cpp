/*
 * Builds addresses and origins, decides which address may get the token, places the window and
 * writes the user information reply. The functions work from their arguments and keep no state
 * between calls. Those that return an address or an origin share origin(), so scheme, host and
 * port are written alike in all of them.
 */
#include "webbroswer/browser_pages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include "core/path_helpers.h"
#include "webbroswer/link/link_names.h"
#include "xmpp/model/xmppserverinfo.h"

namespace BrowserPages {
namespace {

QString encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString origin(const QString& scheme, const QString& host, int port) {
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    if (port > 0) {
        url.setPort(port);
    }
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace

QString articleAddress(const AppServer& server, const QString& articleId, const QString& username) {
    const bool plain = XmppServerInfo::isIpv4Address(server.host);
    const quint16 port = plain ? server.httpPort : server.httpsPort;
    QUrlQuery query;
    // The values are encoded first because QUrlQuery leaves a plus sign as it is; "a+b" goes out
    // as "a%2Bb".
    query.addQueryItem(QStringLiteral("article_id"), encoded(articleId));
    query.addQueryItem(QStringLiteral("username"), encoded(App::hexBase64(username)));
    return origin(plain ? QStringLiteral("http") : QStringLiteral("https"), server.host, port) +
           QStringLiteral("/app/show_article?") + query.toString(QUrl::FullyEncoded);
}

QString appServerOrigin(const AppServer& server) {
    return server.host.isEmpty() ? QString() : origin(QStringLiteral("https"), server.host, server.httpsPort);
}

QString pageOrigin(const AppServer& server, const QString& address) {
    const QUrl url(address);
    if (!server.host.isEmpty() && url.scheme() == QLatin1String("https") &&
        url.host().compare(server.host, Qt::CaseInsensitive) == 0) {
        // The port comes from the address, not from the server's record; without one, url.port()
        // is -1 and origin() writes none.
        return origin(QStringLiteral("https"), url.host(), url.port());
    }
    return appServerOrigin(server);
}

bool mayHoldToken(const AppServer& server, const QString& address, bool allowPlainHttp) {
    const QUrl url(address);
    // The test for an empty host matters: an address without a host would otherwise equal it and
    // pass this check.
    if (server.host.isEmpty() || url.host().compare(server.host, Qt::CaseInsensitive) != 0) {
        return false;
    }
    return url.scheme() == QLatin1String("https") || (allowPlainHttp && url.scheme() == QLatin1String("http"));
}

QRect defaultWindowRect(const QRect& workArea, int width, int height, int margin) {
    const int areaWidth = workArea.width();
    const int areaHeight = workArea.height();
    // In an area 700 high, a height of 680 leaves 10 above and below; with a margin of 20 it
    // becomes 660 and y is 20.
    if ((areaHeight - height) / 2 < margin) {
        height = areaHeight - 2 * margin;
    }
    // The width is not reduced, so a window wider than the area starts at the area's left edge.
    const int x = qMax(0, (areaWidth - width) / 2);
    const int y = qMax(0, (areaHeight - height) / 2);
    // On the work area's own monitor, past a panel at its top or left.
    return QRect(workArea.left() + x, workArea.top() + y, width, height);
}

bool titleBarShows(qint64 x, qint64 y, qint64 width, int titleHeight, const QVector<QRect>& areas, int margin) {
    // Each area is judged alone, and the overlap must exceed the margin both ways: with a margin
    // of 20, 30 by 25 pixels pass and 20 by 25 do not.
    for (const QRect& area : areas) {
        const qint64 left = qMax(x, qint64(area.x()));
        const qint64 right = qMin(x + width, qint64(area.x()) + area.width());
        const qint64 top = qMax(y, qint64(area.y()));
        const qint64 bottom = qMin(y + titleHeight, qint64(area.y()) + area.height());
        if (right - left > margin && bottom - top > margin) {
            return true;
        }
    }
    return false;
}

QString peerNameTail(const QString& id) {
    const int u = id.lastIndexOf(QLatin1Char('u'));
    // "12u345" gives "345", and an id that ends in "u" gives an empty text.
    return u < 0 ? id : id.mid(u + 1);
}

QByteArray currentUserInfoReply(const QString& requestId, const std::optional<BrowserSession::User>& user) {
    using namespace BrowserLink::UserInfo;
    QJsonObject info;
    if (user) {
        info.insert(QLatin1String(PhoneNumber), peerNameTail(user->id));
        info.insert(QLatin1String(Name), user->nickname);
        info.insert(QLatin1String(IdCard), QString());
        info.insert(QLatin1String(Sex), user->gender == 0 ? QStringLiteral("male") : QStringLiteral("female"));
        info.insert(QLatin1String(Group), user->departmentGroup);
        info.insert(QLatin1String(PhotoThumbUrl), user->avatarThumb);
    }
    const QString infoText =
        App::hexBase64(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
    const QJsonObject reply{{QLatin1String(BrowserLink::Iq::Key), requestId},
                            {QLatin1String(BrowserLink::Iq::Info), infoText}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

}  // namespace BrowserPages
