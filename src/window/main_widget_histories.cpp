// The main widget's share of the histories: finding, making, clearing and
// emptying them, adding a received message, and the item a receipt or an
// attention change repaints.
#include "window/main_widget.h"

#include "app/message_item_registry.h"
#include "history/history.h"
#include "history/history_item.h"
#include "xmpp/store/peerstore.h"

#include <QDateTime>

namespace {

// The chat of a peer the store holds, made when missing. A chat made for a
// name the store holds nothing of would stay without its peer and refuse
// the peer's messages once the store learns it (a group joined later, a
// contact added later), so the server's word about such a name makes none.
History* heldPeerHistory(const QString& peerName) {
    return Xmpp::XmppPeerStorage::instance()->peer(peerName) ? Histories::findOrInsert(peerName, 0) : nullptr;
}

}  // namespace

QString MainWidget::addToHistory(Xmpp::Message* message) {
    HistoryItem* item = Histories::addNewMessage(message, MessageAddMode::Incoming);
    History* history = item ? item->history() : nullptr;
    return history && history->peer() ? history->peerName() : QString();
}

void MainWidget::ensureHistory(const QString& peerName) {
    Histories::findOrInsert(peerName, 0);
}

void MainWidget::bringHistoryUp(const QString& peerName) {
    Histories::findOrInsert(peerName, 0)->updateSortKey(QDateTime::currentDateTime(), false);
}

void MainWidget::setHistoryUnread(const QString& peerName, int count) {
    if (History* history = heldPeerHistory(peerName)) {
        history->setUnreadCount(count, true);
    }
}

void MainWidget::emptyHistory(const QString& peerName) {
    if (History* history = Histories::find(peerName)) {
        history->clear(false);
        history->oldLoaded = true;
        history->newLoaded = true;
    }
}

void MainWidget::historyAfterRemoval(const QString& peerName) {
    History* history = heldPeerHistory(peerName);
    if (!history) {
        return;
    }
    const HistoryItem* last = history->lastMessageItem();
    if (last && last->date() < history->lastMsgDate()) {
        history->updateSortKey(last->date(), true);
    }
}

void MainWidget::clearHistories() {
    Histories::clear();
}

App::MessageItem* MainWidget::rebuildItem(const QString& peerName, const QString& messageId,
                                          Xmpp::Message* message) {
    HistoryItem* item = historyItem(peerName, messageId);
    if (item) {
        item->updateMedia(message, true);
    }
    return item;
}

void MainWidget::refreshMessageItem(const QString& peerName, const QString& messageId) {
    HistoryItem* item = historyItem(peerName, messageId);
    if (!item) {
        return;
    }
    App::unregisterMessageItem(item, false, peerName, false);
    if (!App::registerMessageItem(item, peerName)) {
        repaintHistoryItem(peerName, item);
    } else if (chatPage_ && !chatPage_->openPeerName().isEmpty()) {
        // Another item holds the id now: the open chat lays its list out anew.
        chatPage_->peerMessagesChanged(chatPage_->openPeerName());
    }
}
