#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class ChannelWebBroswer;

// How the signed-in window opens the links of messages, shares and
// articles: web pages in the browser program (the system's handler when its
// files are missing), downloads and mail addresses with the system's
// handler, anything else after the confirmation box (the checks are the link
// actions' own, which these fill). GUI thread.
namespace LinkOpening {

// Whether the last segment of the address's path ends with one of the file
// extensions of the committed list, compared whole and in any case: such a
// link is a download for the system's handler, not a page.
bool hasKnownFileExtension(const QString& link);

// The browser program as the window reaches it: whether its files are in
// place beside the messenger, and its controller (by default the
// process-wide one, made on first use).
struct BrowserWindow {
    std::function<bool()> filesPresent;
    std::function<ChannelWebBroswer*()> controller;
};
BrowserWindow& browserWindow();

// Shows the link in the browser program, started when needed; false when it
// is no http or https address or the program is missing, which leaves it to
// the system's handler.
bool openInBrowserWindow(const QString& link);
// Shows the channel's article for the signed-in user in the browser
// program; false when the program is missing.
bool openArticleInBrowserWindow(const QString& channelId, const QString& articleId, const QString& articles);

// The application server's page of an article for a browser outside the
// program; invalid when the article id is no plain id.
QUrl articleOutsideUrl(const QString& host, quint16 port, const QString& articleId, const QString& userName);

// Fills the link actions with the window's boxes and the system's handler.
void installLinkActions();

}  // namespace LinkOpening
