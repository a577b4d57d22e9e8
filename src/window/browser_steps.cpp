/*
 * Passes the browser's requests on to the main widget or to the window around it. The steps that
 * act on the signed-in content first ask isCurrent(), and otherwise do nothing or return an empty
 * result. Raising the window and asking for its work area depend only on the parent being a
 * KWindow.
 */
#include "window/browser_steps.h"

#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "window/kwindow.h"
#include "window/main_widget.h"

namespace {

KWindow* windowOf(MainWidget* main) {
    // Null when the main widget has no parent or one of another type, so callers check the result.
    return qobject_cast<KWindow*>(main->parentWidget());
}

}  // namespace

bool MainWidgetBrowserSteps::hasMainWidget() {
    return main_->isCurrent();
}

QString MainWidgetBrowserSteps::buildOutgoingMessage(const QString& peerName, const QString& text) {
    // An empty text tells the caller that no message was built.
    return main_->isCurrent() ? main_->buildOutgoingMessage(peerName, text, QString(), QStringList(), false)
                              : QString();
}

QStringList MainWidgetBrowserSteps::storeArticleMessages(const QString& peerName, const QString& articleRecord) {
    return main_->isCurrent() ? main_->storeBrowserArticles(peerName, articleRecord) : QStringList();
}

void MainWidgetBrowserSteps::showForwardText(const QString& text) {
    if (main_->isCurrent()) {
        main_->showShareChooser(text, QString());
    }
}

void MainWidgetBrowserSteps::showShareArticle(const QString& articleRecord) {
    if (main_->isCurrent()) {
        main_->shareTextToFriend(articleRecord);
    }
}

void MainWidgetBrowserSteps::showPeerProfile(const QString& peerName) {
    if (main_->isCurrent()) {
        main_->showPeerProfile(peerName);
    }
}

void MainWidgetBrowserSteps::raiseMainWindow() {
    KWindow* window = windowOf(main_);
    if (!window) {
        return;
    }
    if (window->isMinimized()) {
        // setWindowState() replaces the whole set of flags, so a window that was maximised before
        // it was minimised needs that flag again, taken from the saved position; otherwise it
        // would come back at its normal size.
        window->setWindowState(Local::settings().windowPosition.maximized ? Qt::WindowMaximized | Qt::WindowActive
                                                                          : Qt::WindowActive);
    }
    window->activate();
    // In front of the browser's window, also where no window manager
    // stacks the activated window on top.
    window->raise();
}

QRect MainWidgetBrowserSteps::workArea() {
    KWindow* window = windowOf(main_);
    return window ? window->psWorkArea() : QRect();
}
