// What the main widget does for the chat list: the open chat it asks about,
// the chat it chose, the stacked page it leaves and the chats it deletes.
#include "window/main_widget.h"

#include "window/kwindow.h"
#include "window/title_widget.h"
#include "xmpp/model/peer.h"

QString MainWidget::openChatName() const {
    const Xmpp::Peer* peer = currentPeer();
    return peer ? peer->name() : QString();
}

QString MainWidget::openChatMessageId() const {
    return currentMsgId();
}

void MainWidget::openChosenChat(const QString& peerName, const QString& messageId) {
    choosePeer(peerName, messageId);
}

void MainWidget::leaveStackedPage() {
    // With nothing stacked the step back would close the open chat.
    if (!pageStack().empty()) {
        showBackFromStack();
    }
}

void MainWidget::deleteConversation(const QString& peerName, bool onServer) {
    removeConversation(peerName, onServer);
}

void MainWidget::switchSecurityMode() {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (auto* title = window ? dynamic_cast<TitleWidget*>(window->titleBar()) : nullptr) {
        title->onVelkClicked();
    }
}
