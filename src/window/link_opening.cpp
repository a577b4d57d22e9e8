/*
 * Decides where links and articles open, and hands the link decisions to the text code through the
 * function table that installLinkActions fills. Web links and articles go to the separate browser
 * program when its files are present; otherwise the functions return false and the caller has to
 * find another way. The browser window and the extension list are each built on first use and
 * shared by later calls.
 */
#include "window/link_opening.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "boxes/confirm_link_box.h"
#include "gui/text/link_actions.h"
#include "platform/web_browser_start.h"
#include "webbroswer/channel_webbroswer.h"
#include "window/kwindow.h"
#include "window/known_file_extensions.h"
#include "window/main_widget.h"
#include "xmpp/model/sessioncontext.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

namespace LinkOpening {

namespace {

// The list's entries without their dots, in lower case.
const QStringList& knownExtensions() {
    // Built once, on the first call. An entry such as " .ABC" is kept as "abc"; empty and repeated
    // entries are dropped.
    static const QStringList extensions = [] {
        QStringList list;
        for (QString entry : QString::fromLatin1(TVX_KNOWN_FILE_EXTENSIONS).split(QLatin1Char(','))) {
            entry = entry.trimmed().toLower();
            while (entry.startsWith(QLatin1Char('.'))) {
                entry.remove(0, 1);
            }
            if (!entry.isEmpty() && !list.contains(entry)) {
                list << entry;
            }
        }
        return list;
    }();
    return extensions;
}

KWindow* signedInWindow() {
    auto* main = dynamic_cast<MainWidget*>(App::mainWidget());
    return main ? qobject_cast<KWindow*>(main->parentWidget()) : nullptr;
}

}  // namespace

bool hasKnownFileExtension(const QString& link) {
    const QUrl url(link.trimmed(), QUrl::TolerantMode);
    // Only the last part of the path counts, so a file name in the host or the query does not
    // match.
    const QString segment = url.path().section(QLatin1Char('/'), -1).toLower();
    for (const QString& extension : knownExtensions()) {
        // The name needs at least one character before the dot: for an entry "abc", ".abc" fails
        // with 4 characters and "x.abc" passes with 5.
        if (segment.size() > extension.size() + 1 && segment.endsWith(QLatin1Char('.') + extension)) {
            return true;
        }
    }
    return false;
}

BrowserWindow& browserWindow() {
    static BrowserWindow window{[] { return psCheckWebBrowserFiles(); }, &ChannelWebBroswer::ensureCreated};
    return window;
}

bool openInBrowserWindow(const QString& link) {
    // The browser program shows web pages; an ftp address or anything else
    // stays the system's.
    const QString scheme = QUrl(link).scheme().toLower();
    // A link written without a scheme has an empty one here and is refused as well.
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || !browserWindow().filesPresent()) {
        return false;
    }
    // A link of a message never carries the account's token.
    browserWindow().controller()->openUrl(link, false);
    return true;
}

bool openArticleInBrowserWindow(const QString& channelId, const QString& articleId, const QString& articles) {
    if (!browserWindow().filesPresent()) {
        return false;
    }
    browserWindow().controller()->openArticle(Xmpp::Session::currentUsername(), channelId, articleId, articles);
    return true;
}

QUrl articleOutsideUrl(const QString& host, quint16 port, const QString& articleId, const QString& userName) {
    // \A and \z tie the pattern to the whole id; unlike $, \z does not let a trailing line break
    // through. A refused id or an empty host gives an empty QUrl, which callers must check for.
    static const QRegularExpression plainId(QStringLiteral("\\A[A-Za-z0-9_-]{1,64}\\z"));
    if (host.isEmpty() || !plainId.match(articleId).hasMatch()) {
        return QUrl();
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    // Port 0 means none was given, and the address then uses the default of https.
    if (port > 0) {
        url.setPort(port);
    }
    url.setPath(QStringLiteral("/app/show_article"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("article_id"), articleId);
    // The name goes as UTF-8, then base64, then hex: "ab" becomes "YWI=" and then "5957493d". The
    // hex step keeps base64's "+", "/" and "=" out of the query.
    query.addQueryItem(QStringLiteral("username"), QString::fromLatin1(userName.toUtf8().toBase64().toHex()));
    url.setQuery(query);
    return url.isValid() ? url : QUrl();
}

void installLinkActions() {
    LinkActions& actions = linkActions();
    actions.hasKnownFileExtension = &hasKnownFileExtension;
    actions.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    actions.openInBrowser = &openInBrowserWindow;
    actions.confirmOpen = [](const QString& url, std::function<void()> confirmed) {
        // The window is looked up at each click, so the table can be filled before anyone signs
        // in. Without a signed-in window no box appears and confirmed is not run.
        if (KWindow* window = signedInWindow()) {
            window->showLayer(new ConfirmLinkBox(url, confirmed));
        }
    };
}

}  // namespace LinkOpening
