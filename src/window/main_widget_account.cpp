// The main widget's answers to events of the whole account or process: a
// login conflict, a failed TLS handshake, the server's orders to delete or
// clear conversations, the switch of security mode that reloads the chat
// data, the emptying of the content and the exit.
#include "window/main_widget.h"

#include "app/app_registry.h"
#include "app/chat_background.h"
#include "app/main_widget_parts.h"
#include "app/quitting.h"
#include "app/services.h"
#include "boxes/confirm_box.h"
#include "core/logs.h"
#include "core/start_options.h"
#include "lang/langtext.h"
#include "window/kwindow.h"
#include "window/main_audio.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QTimer>

namespace {

const int kReloadRetryMs = 1000;

}  // namespace

void MainWidget::onLoginConflict(Xmpp::XmppAuthFailCode code) {
    // The other refusals are the login screens' business.
    if (code == Xmpp::AuthFailConflict) {
        App::logOut();
    }
}

void MainWidget::onSslFatalError() {
    LOG_ERROR(QStringLiteral("ssl shakehand error, shutdown."));
    if (!showFinalNotice(langText(lng_security_ssl_fatal_error), SLOT(onExit()))) {
        onExit();
    }
}

bool MainWidget::showFinalNotice(const QString& text, const char* closedSlot) {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!window) {
        return false;
    }
    auto* box = new InformBox(text);
    // The only way on: neither the lock screen, Escape nor a click beside it
    // keeps the box away.
    box->setShowsOverLock(true);
    connect(box, SIGNAL(closed()), this, closedSlot);
    window->showLayer(box, false, true, false);
    return true;
}

void MainWidget::onExit() {
    if (App::ConferenceSeam* conference = App::services().conference) {
        conference->shutDownSipAgent();
        conference->releaseEngine();
    }
    App::setExiting();
    if (!exited_ && !App::quitting()) {
        exited_ = true;
        App::quit();
    }
}

void MainWidget::removeConversation(const QString& peerName, bool onServer) {
    // Under a profile or an overview the chat waits in the back stack: it
    // goes too, or going back would open the removed chat again.
    const QString open = chatPage_ ? chatPage_->openPeerName() : QString();
    const bool closing = open.isEmpty() ? peerInStack_ && peerInStack_->name() == peerName : open == peerName;
    if (closing) {
        showPeerHistory(QString(), QString());
    }
    if (chatList_ && peerName != Xmpp::XmppManager::currentUsername()) {
        chatList_->removePeerRow(peerName);
    }
    dropWholeConversation(peerName);
    if (onServer && !Xmpp::XmppManager::isCustomerServicePeer(peerName)) {
        if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
            manager->deleteSession(peerName);
        }
    }
}

void MainWidget::onDeleteSessionReceived(const QString& peerName) {
    if (Xmpp::XmppPeerStorage::instance()->peer(peerName)) {
        removeConversation(peerName, false);
    }
}

void MainWidget::onCleanSessionUnreadReceived(const QString& peerName) {
    setHistoryUnread(peerName, 0);
    if (chatList_) {
        chatList_->refreshPeerRow(peerName);
    }
}

void MainWidget::onDeleteAllSessions() {
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    // Copies: removing conversations may change the lists.
    QStringList ids{Xmpp::XmppManager::currentUsername()};
    ids << peers->contactIds() << peers->groupIds() << peers->channelIds() << peers->botIds();
    for (const QString& id : ids) {
        Xmpp::Peer* peer = id.isEmpty() ? nullptr : peers->peer(id);
        if (!peer) {
            continue;
        }
        // Removing the conversation also drops its unread count.
        peer->setFirstSeqNo(0);
        removeConversation(id, false);
    }
}

void MainWidget::onSessionVelkCloudCapacityUpdate(bool flag, const QString&, const QString&) {
    if (flag && header_) {
        header_->widget()->update();
    }
}

void MainWidget::reloadData() {
    if (chatList_ && chatList_->loadingDialogs()) {
        LOG_INFO(QStringLiteral("now in dialogs loading, delay to reload"));
        QTimer::singleShot(kReloadRetryMs, this, &MainWidget::reloadData);
        return;
    }
    mainAudio().stopPlaying();
    clearAll();
    clearHistories();
    if (App::chatBackground().id == App::kDefaultBackgroundId) {
        App::initBackground(App::kDefaultBackgroundId, QImage());
    }
    if (chatList_) {
        chatList_->loadContacts();
        chatList_->loadGroups();
        chatList_->loadDialogs();
        chatList_->repaintList();
    }
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->updateTitleButtons();
    }
    if (chatPage_) {
        chatPage_->widget()->update();
    }
    if (chatList_) {
        chatList_->activate();
    }
}

void MainWidget::clearAll() {
    if (sidePanel_) {
        sidePanel_->clearMessages();
        sidePanel_->widget()->hide();
    }
    if (chatPage_) {
        chatPage_->clear();
    }
    if (header_) {
        header_->updateControls();
    }
    showPeerHistory(QString(), QString());
    if (chatList_) {
        chatList_->clearRows();
    }
}

void MainWidget::checkPendingShare() {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    const bool layerShown = window && window->layer();
    const auto& createFilesChooser = App::mainWidgetParts().createFilesChooser;
    if (!layerShown && !showing_ && !startOptions().sendPaths.isEmpty() && createFilesChooser) {
        // Files another program asked to send: the user picks the chat they
        // go to, or none.
        const QStringList paths = startOptions().sendPaths;
        startOptions().sendPaths.clear();
        showForwardLayer(createFilesChooser(this, paths));
    } else if (!layerShown && chatPage_ && !chatPage_->openPeerName().isEmpty()) {
        chatPage_->focusInput();
    }
    if (window) {
        window->raiseOverlays();
    }
}
