// The main window's status: the connecting banner (what the session is
// doing while it is not ready) and whether the open chat counts as read.

#include "window/kwindow.h"

#include "app/main_widget_parts.h"
#include "app/window_pages.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "window/auto_lock.h"
#include "window/background_widget.h"
#include "window/connecting_widget.h"
#include "window/main_widget.h"
#include "xmpp/session/xmppmanager.h"

#include <QTimer>

namespace {

// Without a main page the banner waits this long after the start, so that
// a quick sign-in shows no flicker.
const quint64 kBannerStartDelayMs = 5000;

// The banner's text for a progress value; empty hides it.
QString bannerText(int progress) {
    switch (progress) {
        case 1: return langText(lng_discoverying_server);
        case Xmpp::XmppManager::ProgressServerExchange: return langText(lng_connecting);
        case Xmpp::XmppManager::ProgressReconnecting: return langText(lng_wait_reconnecting);
        case Xmpp::XmppManager::ProgressUpgradingDatabase: return langText(lng_upgrading_db);
        case Xmpp::XmppManager::ProgressFetchingData: return langText(lng_fetching_info);
        default: return QString();
    }
}

}  // namespace

void KWindow::updateStatus() {
    const Xmpp::XmppManager *session = Xmpp::XmppManager::instance();
    const QString text = bannerText(session ? session->connectProgress : Xmpp::XmppManager::ProgressNone);
    if (text.isEmpty()) {
        hideConnectingBanner();
        return;
    }
    if ((main_ || autoLock_->now() > kBannerStartDelayMs || connecting_) && !streamEnded_) {
        showConnectingBanner(text);
    }
}

void KWindow::showConnectingBanner(const QString &text) {
    if (connecting_) {
        connecting_->setText(text);
    } else {
        connecting_ = new ConnectingWidget(this, text);
        connecting_->show();
        placeConnectingBanner();
        if (title_) {
            title_->titleWidget()->raise();
        }
        if (layer_) {
            layer_->raise();
        }
        connecting_->raise();
    }
    if (settings_) {
        settings_->pageWidget()->update();
    }
}

void KWindow::hideConnectingBanner() {
    if (connecting_) {
        connecting_->hide();
        connecting_->deleteLater();
        connecting_ = nullptr;
    }
    if (settings_) {
        settings_->pageWidget()->update();
    }
}

void KWindow::placeConnectingBanner() {
    if (!connecting_) {
        return;
    }
    int width = int(windowConnectingDefaultWidth);
    if (auto *widget = main_ ? dynamic_cast<MainWidget *>(main_) : nullptr) {
        if (App::ChatListPart *list = widget->dialogsWidget()) {
            width = list->widget()->width();
        }
    }
    connecting_->setGeometry(0, height() - connecting_->height(), width, connecting_->height());
    connecting_->update();
}

bool KWindow::isChatActive() const {
    const auto *widget = main_ ? dynamic_cast<MainWidget *>(main_) : nullptr;
    return isWindowActive() && widget && widget->readsOpenChat() &&
           !(settings_ && settings_->pageWidget()->isVisible());
}

void KWindow::checkHistoryActivation() {
    auto *widget = main_ ? dynamic_cast<MainWidget *>(main_) : nullptr;
    // The chat view reads its chat itself: besides the receipts it then
    // clears the chat's count on the server, which would otherwise bring
    // the chat back as unread at the next sign-in and on other devices.
    if (widget && isChatActive() && widget->historyWidget()) {
        widget->historyWidget()->markOpenChatSeen();
    }
    QTimer::singleShot(1, this, [this] { updateTrayMenu(); });
}
