#include "browser/velk_web_view.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QWebEngineHistory>

VelkChatWebView::VelkChatWebView(QWidget* parent) : QWebEngineView(parent) {}

void VelkChatWebView::setPage(QWebEnginePage* webPage) {
    replaced.clear();
    QWebEngineView::setPage(webPage);
}

void VelkChatWebView::setUrl(const QUrl& url) {
    replaced.clear();
    QWebEngineView::setUrl(url);
}

void VelkChatWebView::rememberHistory() {
    // The current page counts even without earlier ones, so a new tab opened
    // from the first page still leads back to it.
    const QWebEngineHistory* history = page()->history();
    QList<QUrl> pages;
    for (int index = history->currentItemIndex(); index >= 0 && pages.size() < kMaxBackUrls; --index) {
        const QUrl url = history->itemAt(index).url();
        if (url.isValid()) {
            pages.append(url);
        }
    }
    // Ahead of those an earlier new tab replaced, which are older, so that
    // "back" leads to the page this tab was opened from; the oldest go.
    replaced = pages + replaced;
    if (replaced.size() > kMaxBackUrls) {
        replaced.erase(replaced.begin() + kMaxBackUrls, replaced.end());
    }
}

QWebEngineView* VelkChatWebView::createWindow(QWebEnginePage::WebWindowType type) {
    if (type != QWebEnginePage::WebBrowserTab) {
        return QWebEngineView::createWindow(type);
    }
    rememberHistory();
    return this;
}

QMenu* VelkChatWebView::makeContextMenu() {
    if (page()->history()->canGoBack()) {
        auto* menu = new QMenu();
        menu->addAction(QStringLiteral("back"), this, [this] { page()->history()->back(); });
        return menu;
    }
    if (replaced.isEmpty()) {
        return nullptr;
    }
    const QUrl url = replaced.takeFirst();
    auto* menu = new QMenu();
    menu->addAction(QStringLiteral("back"), this, [this, url] { QWebEngineView::load(url); });
    return menu;
}

void VelkChatWebView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu();
    if (!menu) {
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // At the pointer: the positions the engine puts in the event miss the
    // window's own place on the screen under a reparenting window manager.
    Q_UNUSED(event);
    menu->popup(QCursor::pos());
}
