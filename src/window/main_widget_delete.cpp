// Deleting messages and conversations, and remote destroy: the two
// confirmations, the deletion in the local store and on the server, and the
// conversation-wide operations. Every step acts only on messages whose stored
// conversation is the named peer.
#include "window/main_widget.h"

#include "app/message_item.h"
#include "app/message_item_registry.h"
#include "boxes/confirm_box.h"
#include "core/logs.h"
#include "history/history.h"
#include "history/history_item.h"
#include "lang/langfill.h"
#include "lang/langtext.h"
#include "window/kwindow.h"
#include "window/receipt_rules.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QPointer>

#include <limits>

namespace {

QString countedQuestion(LanguageKey tagged, LanguageKey firstForm, int count) {
    return langFillTag(langText(tagged), lt_count, langPlural(firstForm, lt_count, count));
}

}  // namespace

App::DeletionConfirmations* MainWidget::deletionTarget() const {
    if (auto* overview = dynamic_cast<App::DeletionConfirmations*>(overview_)) {
        return overview;
    }
    return chatPage_;
}

void MainWidget::askDeletion(const QString& text, const QString& confirmText,
                             void (App::DeletionConfirmations::*confirmed)()) {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!window) {
        return;
    }
    auto* box = new ConfirmBox(text, confirmText);
    QPointer<MainWidget> self(this);
    connect(box, &ConfirmBox::confirmed, this, [self, confirmed] {
        // The page that shows when the user answers takes the answer.
        if (App::DeletionConfirmations* target = self ? self->deletionTarget() : nullptr) {
            (target->*confirmed)();
        }
    });
    window->showLayer(box);
}

void MainWidget::deleteLayer(int count) {
    QString text;
    if (count <= -2) {
        text = langText(lng_selected_cancel_sure_this);
    } else if (count == -1) {
        text = langText(lng_selected_delete_sure_this);
    } else {
        text = countedQuestion(lng_selected_delete_sure__tagged, lng_selected_delete_sure__count0, count);
    }
    askDeletion(text, langText(lng_box_delete),
                count < 0 ? &App::DeletionConfirmations::onDeleteContextSure
                          : &App::DeletionConfirmations::onDeleteSelectedSure);
}

void MainWidget::remoteDestroyLayer(int count) {
    const QString text =
        count < 0 ? langText(lng_selected_remote_destroy_sure_this)
                  : countedQuestion(lng_selected_remote_destroy_sure__tagged, lng_selected_remote_destroy_sure__count0,
                                    count);
    askDeletion(text, langText(lng_box_remote_destroy),
                count < 0 ? &App::DeletionConfirmations::onRemoteDestroyContextSure
                          : &App::DeletionConfirmations::onRemoteDestroySelectedSure);
}

void MainWidget::deleteMessages(const QString& peerName, const QStringList& messageIds) {
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    const QStringList own = messagesOfConversation(*store, peerName, messageIds);
    QList<int> seqNos;
    for (const QString& id : own) {
        const Xmpp::Message* message = store->message(id);
        if (message->seqNo() > 0) {
            seqNos.append(int(message->seqNo()));
        }
    }
    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    if (manager && !seqNos.isEmpty() && peerName != Xmpp::XmppManager::customerServiceName()) {
        manager->deleteSessionMessages(peerName, seqNos);
    }
    removeMessagesLocally(peerName, messageIds);
}

void MainWidget::deleteStoredMessages(const QString& peerName, const QStringList& messageIds) {
    removeMessagesLocally(peerName, messageIds);
}

void MainWidget::sendRemoteDestroyOf(const QString& peerName, const QStringList& messageIds) {
    const QStringList own = messagesOfConversation(*Xmpp::XmppMessageStorage::instance(), peerName, messageIds);
    if (own.isEmpty()) {
        return;
    }
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        manager->sendRemoteDestroy(peerName, own);
    }
    removeMessagesLocally(peerName, own);
}

void MainWidget::dropWholeConversation(const QString& peerName) {
    // Unread messages that are gone are no longer waiting: left on the peer,
    // their count would come back with the chat's next message.
    if (Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(peerName)) {
        peer->setUnreadCount(0);
    }
    emptyHistory(peerName);
    // Emptying the history leaves the items that no block holds: those the
    // topic panel or a found message made. They point at the messages that
    // go now and would go on showing them, so they go first, leaving every
    // view that shows them.
    QStringList detached;
    for (const App::MessageItem* item : App::histItemsOf(peerName)) {
        detached << item->uniqueId();
    }
    for (const QString& id : qAsConst(detached)) {
        if (HistoryItem* item = historyItem(peerName, id)) {
            destroyHistoryItem(item);
        }
    }
    Xmpp::XmppMessageStorage::instance()->removeMessages(peerName, QStringList());
    if (chatPage_) {
        chatPage_->peerMessagesRemoved(peerName);
    }
}

void MainWidget::remoteDestroyConversation(const QString& peerName) {
    if (!Xmpp::XmppManager::isCustomerServicePeer(peerName)) {
        if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
            manager->sendRemoteDestroy(peerName, QStringList());
        }
    }
    // What the peer wrote stays: only the account's own messages are
    // destroyed, here at once as the server does.
    destroyMessagesOf(peerName, Xmpp::XmppManager::currentUsername(), 0);
}

void MainWidget::destroyMessagesOf(const QString& peerName, const QString& userName, qint64 beforeMs) {
    if (userName.isEmpty()) {
        return;
    }
    const qint64 bound = beforeMs > 0 ? beforeMs : std::numeric_limits<qint64>::max();
    removeMessagesLocally(peerName, Xmpp::XmppMessageStorage::instance()->messagesFrom(peerName, {userName}, bound));
}

void MainWidget::clearConversation(const QString& peerName) {
    emptyHistory(peerName);
    showPeerHistory(peerName, Xmpp::XmppMessageStorage::instance()->firstCountedUnread(peerName), false);
    dropWholeConversation(peerName);
    // Also for the customer-service chat, unlike removing the conversation.
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        manager->deleteSession(peerName);
    }
}
