// What happened to messages after they were sent, as the server reports it:
// receive and read receipts, burns, remote destruction, deletion by another
// device of the account, and the answer naming a group message's readers.
#include "window/main_widget.h"

#include "boxes/members_read_box.h"
#include "core/logs.h"
#include "history/history_item.h"
#include "window/kwindow.h"
#include "window/receipt_rules.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"

#include <QDateTime>

void MainWidget::applyReceipt(const QString& peerName, const QString& messageId, Xmpp::Message::ReadStatus state) {
    const ReceiptOutcome outcome =
        applyReceiptToStore(*Xmpp::XmppMessageStorage::instance(), peerName, messageId, state);
    if (outcome.message == ReceiptOutcome::Message::Missing) {
        LOG_WARNING(QStringLiteral("no valid message %1").arg(messageId));
        return;
    }
    if (outcome.message == ReceiptOutcome::Message::OtherConversation) {
        LOG_WARNING(QStringLiteral("receipt of %1 for message %2 of another conversation").arg(peerName, messageId));
        return;
    }
    if (outcome.readStateApplied) {
        refreshMessageItem(peerName, messageId);
    }
    if (outcome.mediaMarkedRead) {
        refreshMessageItem(peerName, messageId);
    }
}

void MainWidget::removeMessagesLocally(const QString& peerName, const QStringList& messageIds) {
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    const QStringList removal = messagesOfConversation(*store, peerName, messageIds);
    if (removal.size() != messageIds.size()) {
        LOG_WARNING(QStringLiteral("%1 of %2 ids to remove are not in the conversation of %3")
                        .arg(messageIds.size() - removal.size())
                        .arg(messageIds.size())
                        .arg(peerName));
    }
    if (!removal.isEmpty()) {
        // The items go before their messages, which they point at.
        for (const QString& id : removal) {
            if (HistoryItem* item = historyItem(peerName, id)) {
                destroyHistoryItem(item);
            }
        }
        if (chatPage_ && chatPage_->openPeerName() == peerName) {
            chatPage_->peerMessagesChanged(peerName);
        }
        store->removeMessages(peerName, removal);
    }
    historyAfterRemoval(peerName);
    if (chatPage_) {
        chatPage_->peerMessagesRemoved(peerName);
    }
}

void MainWidget::msgRecvReceiptReceived(const QString& peerName, const QString& messageId) {
    applyReceipt(peerName, messageId, Xmpp::Message::peerReceived);
}

void MainWidget::msgReadReceiptReceived(const QString& peerName, const QString& messageId) {
    applyReceipt(peerName, messageId, Xmpp::Message::peerRead);
}

void MainWidget::msgGroupSomeReadReceiptReceived(const QString& peerName, const QString& messageId) {
    applyReceipt(peerName, messageId, Xmpp::Message::groupSomeoneRead);
}

void MainWidget::msgGroupAllReadReceiptReceived(const QString& peerName, const QString& messageId) {
    applyReceipt(peerName, messageId, Xmpp::Message::groupAllRead);
}

void MainWidget::msgGroupSomeBurntReceiptReceived(const QString& peerName, const QString& messageId) {
    applyReceipt(peerName, messageId, Xmpp::Message::groupSomeoneBurnt);
}

void MainWidget::msgGroupAllBurntReceiptReceived(const QString& peerName, const QString& messageId) {
    removeMessagesLocally(peerName, {messageId});
}

void MainWidget::msgBurntReceiptReceived(const QString& peerName, const QStringList& messageIds) {
    // Either side's messages: a peer's receipt names only what it was sent,
    // and the server's status or another device of the account burns the
    // peer's messages read elsewhere.
    removeMessagesLocally(peerName, messageIds);
}

void MainWidget::onDeleteLocalMsgReceived(const QString& peerName, const QStringList& messageIds) {
    // Another device of this account deleted them: any message of the chat.
    removeMessagesLocally(peerName, messageIds);
}

void MainWidget::msgRemoteDestroyReceived(const QString& peerName, const QStringList& messageIds) {
    // Only the named peer's chat: a destroy naming another chat's ids, as a
    // third account could forge, removes nothing.
    removeMessagesLocally(peerName, messageIds);
    if (chatPage_) {
        chatPage_->remoteDestroy(peerName, messageIds);
    }
}

void MainWidget::peerRemoteDestroyReceived(const QString& peerName, const QString& userName, qulonglong timestamp) {
    // The user's messages of the chat sent before the destroy; a destroy
    // without a time (-1) takes all of them. Their removal refreshes the chat
    // page. A peer destroys only its own: the receipt that names the account
    // comes for messages gone already.
    if (userName != Xmpp::XmppManager::currentUsername()) {
        destroyMessagesOf(peerName, userName, qint64(timestamp));
    } else if (chatPage_) {
        chatPage_->peerRemoteDestroy(peerName, userName, qint64(timestamp));
    }
}

void MainWidget::repaintHistoryItem(const QString& peerName, App::MessageItem*) {
    if (chatPage_) {
        chatPage_->peerMessagesChanged(peerName);
    }
}

qint64 MainWidget::highlightElapsed(const QString& messageId) {
    return chatPage_ ? chatPage_->highlightElapsed(messageId) : 0;
}

void MainWidget::stopHighlight() {
    if (chatPage_) {
        chatPage_->stopHighlight();
    }
}

void MainWidget::fetchGroupMsgStatus(const QString& groupName, const QString& messageId) {
    if (groupName.isEmpty() || messageId.isEmpty()) {
        return;
    }
    // A request that could not go out replaces the last one all the same:
    // the answer to an older question is not what the user asked for now.
    const QString requestId = Xmpp::XmppManager::instance()->fetchGroupMessageStatus(groupName, messageId);
    readStatusRequest_.sent(requestId, requestId.isEmpty() ? 0 : QDateTime::currentMSecsSinceEpoch());
}

void MainWidget::onGroupMessageReadStatusFetched(const QString& requestId, const QString& groupName, int burnType,
                                                 const QStringList& unreadMembers, const QStringList& readMembers) {
    if (!readStatusRequest_.takeAnswer(requestId, QDateTime::currentMSecsSinceEpoch())) {
        return;
    }
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->showLayer(new MembersReadGroupMessageBox(groupName, burnType, unreadMembers, readMembers));
    }
}
