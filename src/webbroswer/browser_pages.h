#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QVector>

#include <optional>

#include "webbroswer/browser_session.h"

// The pure parts of what the controller tells the browser program: page
// addresses, the origin that may hold the token, the window's first
// rectangle and the user information. Any thread.
namespace BrowserPages {

// The application server as the server information gives it.
struct AppServer {
    QString host;
    quint16 httpsPort = 0;
    quint16 httpPort = 0;
};

// A dotted IPv4 host gives "http://" and the HTTP port, any other host
// "https://" and the HTTPS port; ":port" only when the port is not 0. The
// query carries the article id and the user's name (hex of the base64 of
// its UTF-8), both percent-encoded.
QString articleAddress(const AppServer& server, const QString& articleId, const QString& username);

// "https://host[:HTTPS port]"; empty without a host.
QString appServerOrigin(const AppServer& server);

// The https origin of a plain address on the application server's host
// (letter case aside), else the server's own https origin.
QString pageOrigin(const AppServer& server, const QString& address);

// Whether an address may receive the access token: https on the
// application server's host, or http there when allowPlainHttp is set.
bool mayHoldToken(const AppServer& server, const QString& address, bool allowPlainHttp);

// The browser window's first rectangle when none was saved: width by the
// default height (work area height less two margins when the default does
// not leave a margin above and below), centred in the work area.
QRect defaultWindowRect(const QRect& workArea, int width, int height, int margin);

// Whether a window at x, y of the given width shows more than a margin
// square of its title bar (its top titleHeight pixels) on one of the
// screen areas: a frameless window is dragged back only by it. Taken wide,
// for the numbers of a damaged settings file.
bool titleBarShows(qint64 x, qint64 y, qint64 width, int titleHeight, const QVector<QRect>& areas, int margin);

// The part of a user id after its last "u" (the whole id without one).
QString peerNameTail(const QString& id);

// {"key": requestId, "info": hex of base64 of the compact userinfo JSON},
// compact UTF-8; an unknown user gives the userinfo "{}".
QByteArray currentUserInfoReply(const QString& requestId, const std::optional<BrowserSession::User>& user);

}  // namespace BrowserPages
