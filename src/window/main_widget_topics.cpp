/*
 * Opens a topic or one member's messages in the side panel and slides it in over the chat's
 * column, but only once the panel names the requested peer as the one shown.
 */
#include "window/main_widget.h"

#include "app/window_state.h"

// Takes the page's horizontal extent but the full height. Without a page, a widget 1000 wide with
// a 300 wide chat list gives x 300, width 700.
QRect MainWidget::sidePanelColumn() const {
    if (!chatPage_) {
        return QRect(chatListWidth_, 0, width() - chatListWidth_, height());
    }
    const QRect page = chatPage_->widget()->geometry();
    return QRect(page.x(), 0, page.width(), height());
}

// Dereferences the panel unchecked, so callers test it first.
void MainWidget::slideSidePanelIn() {
    sidePanel_->placeInColumn(sidePanelColumn(), App::wideMode());
    raiseLayers();
    sidePanel_->slideIn();
    sidePanel_->takeFocus();
    if (chatPage_) {
        chatPage_->stopHighlight();
    }
}

void MainWidget::showTopicInPanel(const QString& peerName, const QString& topic) {
    if (!sidePanel_ || peerName.isEmpty() || topic.isEmpty()) {
        return;
    }
    sidePanel_->showTopic(peerName, topic);
    if (sidePanel_->shownPeerName() == peerName) {
        slideSidePanelIn();
    }
}

void MainWidget::showMemberMessagesInPanel(const QString& groupName, const QString& memberName) {
    if (!sidePanel_ || groupName.isEmpty() || memberName.isEmpty()) {
        return;
    }
    sidePanel_->showMemberMessages(groupName, memberName);
    if (sidePanel_->shownPeerName() == groupName) {
        slideSidePanelIn();
    }
}

void MainWidget::removePanelMessage(const QString& messageId) {
    if (sidePanel_) {
        sidePanel_->removeMessage(messageId);
    }
}
