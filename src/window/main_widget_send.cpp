// Sending typed text: cutting it into messages, building, storing and
// dispatching each, the single handler of send results, and the report that
// a chat was read with the read receipts it sends.
#include "window/main_widget.h"

#include "app/cloud_store_requests.h"
#include "app/security_mode.h"
#include "core/logs.h"
#include "core/text_checks.h"
#include "gui/text/message_text.h"
#include "history/history.h"
#include "history/outgoing_message.h"
#include "storage/recenthashtags.h"
#include "window/send_outcome.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/group.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/topicserver.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/usersettings.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

// The parse of a text that is sent: lines, links, text commands, hashtags
// and code, as message items show it.
constexpr int kSendParseFlags =
    RichTextMultiline | RichTextLinks | RichTextCommands | RichTextHashtags | RichTextMono;
constexpr int kSendFailed = 2;
constexpr int kCloudCategoryDelayMs = 1000;

// A text that is only a topic tag (or one word) between white space.
bool isTopicTagOnly(const QString& text) {
    static const QRegularExpression topicOnly(QStringLiteral("\\A(?:(^#|\\s+)\\S{1,100}\\s+)\\z"));
    return topicOnly.match(text).hasMatch();
}

}  // namespace

bool MainWidget::sendMessage(History* history, const QString& text, const QString& replyTo,
                             const QStringList& atNames, bool attention) {
    reportChatRead(history, false);
    if (chatPage_) {
        chatPage_->scrollToEnd();
    }
    if (!history || !history->peer()) {
        return false;
    }
    const QString peerName = history->peerName();
    if (!chatPage_ || !chatPage_->canSendTo(peerName)) {
        return false;
    }
    if (history->peer()->isGroup() && history->peer()->asGroup()->voiceState()) {
        return false;
    }
    rememberHashtags(text);

    bool sent = false;
    if (isTopicTagOnly(text)) {
        sent = !buildOutgoingMessage(peerName, text.trimmed() + QLatin1Char(' '), replyTo, atNames, attention)
                    .isEmpty();
    } else {
        TextEntities entities;
        QString left = entitiesInText(text, kSendParseFlags, entities);
        QString part;
        TextEntities partEntities;
        while (splitMessageText(left, entities, part, partEntities)) {
            trimMessageText(part, partEntities);
            // A cut inside a long run of white space leaves a part of
            // nothing: it is no message.
            if (part.isEmpty()) {
                continue;
            }
            if (!buildOutgoingMessage(peerName, part, replyTo, atNames, attention).isEmpty()) {
                sent = true;
            }
        }
    }
    // The messages chosen for forwarding into this chat follow the text.
    sendForwardingSet(history, attention);
    return sent;
}

QString MainWidget::buildOutgoingMessage(const QString& peerName, const QString& text, const QString& replyTo,
                                         const QStringList& atNames, bool attention) {
    if (peerName.isEmpty()) {
        return QString();
    }
    History* history = Histories::findOrInsert(peerName, 0);
    if (!history || !history->peer()) {
        return QString();
    }
    std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(Xmpp::Message::Text);
    if (!factory) {
        return QString();
    }
    factory->setContent(text);
    factory->setWith(peerName);
    factory->setAttention(attention);
    Xmpp::Message* message = factory->create();
    if (!message) {
        return QString();
    }
    Outgoing::quoteReplyTarget(message, replyTo);
    if (!atNames.isEmpty()) {
        message->setAtNames(atNames);
    }
    Outgoing::store(peerName, message);
    const QString id = message->uniqueId();
    dispatchMessage(history, message, attention);
    showOutgoingMessage(history, message);
    TopicServer::instance()->addTopicFromText(message->content(), true);
    return id;
}

void MainWidget::rememberHashtags(const QString& text) {
    static const QRegularExpression hashtag(QStringLiteral("^#\\S{1,100}\\s"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    bool found = false;
    for (int from = 0; from < text.size();) {
        const QRegularExpressionMatch match =
            hashtag.match(text, from, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
        if (!match.hasMatch() || match.capturedLength() == 0) {
            break;
        }
        if (!found && Local::recentHashtags().isEmpty() && Local::recentHashtagsExtra().isEmpty()) {
            Local::readRecentHashtags();
        }
        found = true;
        Local::bumpRecentHashtag(Local::recentHashtags(), match.captured().mid(1));
        from = match.capturedEnd();
    }
    if (found) {
        Local::writeRecentHashtags();
    }
}

void MainWidget::reportChatRead(History* history, bool force) {
    Xmpp::Peer* peer = history ? history->peer() : nullptr;
    if (!peer || (!force && history->unreadCount() == 0)) {
        return;
    }
    if (peer->lastMessage().isEmpty()) {
        return;
    }
    if (!App::securityMode() && peer->name() != Xmpp::XmppManager::customerServiceName()) {
        return;
    }
    history->setUnreadCount(0, true);
    peer->setUnreadCount(0);
    if (Xmpp::Message* last = Xmpp::XmppMessageStorage::instance()->message(peer->lastMessage())) {
        bool ok = false;
        const qint64 upTo = last->timestamp().toLongLong(&ok, 10);
        sendReadReceipts(peer->name(), ok ? upTo : 0);
    }
}

void MainWidget::sendReadReceipts(const QString& peerName, qint64 upToMs) {
    sendReceiptsOf(peerName, Xmpp::XmppMessageStorage::instance()->unreadMessages(peerName, upToMs));
}

void MainWidget::sendReceiptsOf(const QString& peerName, const QStringList& messageIds) {
    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    const bool toUser = App::isUserIdString(peerName);
    // Only users and groups take receipts, and only while the account sends
    // them. An id taken in otherwise would wait for an answer that never
    // comes: it would stay for the rest of the run, one more with every
    // message of that chat read, and would not go out once receipts are on
    // again.
    if (!manager || (!toUser && !App::isUserIdPairString(peerName)) ||
        !Xmpp::userSetting(Xmpp::currentUserJid()).sendRecvReadReceipts) {
        return;
    }
    const QStringList toSend = receiptsInFlight_.admit(peerName, messageIds);
    if (toSend.isEmpty()) {
        return;
    }
    const auto outcome = SendOutcome::forControl(this, [this](int code, const QString& peer, const QString& id) {
        onReadReceiptResult(code, peer, id);
    });
    if (toUser) {
        manager->sendReadReceipt(peerName, toSend, outcome);
    } else {
        manager->sendGroupReadReceipt(peerName, toSend, false, outcome);
    }
}

// A chat's read report leaves media out, as they are read only once played
// or opened. The receipt for several messages leaves them out too, saying
// only that it is done, so the peer would never hear of it: this one names
// the message whatever its kind.
void MainWidget::sendMediaReadReceipt(const QString& peerName, const QString& messageId) {
    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    if (!manager || receiptsInFlight_.admit(peerName, {messageId}).isEmpty()) {
        return;
    }
    const auto outcome = SendOutcome::forControl(this, [this](int code, const QString& peer, const QString& id) {
        onReadReceiptResult(code, peer, id);
    });
    // None went out (receipts are off, the message is gone): no answer
    // comes to let it go.
    if (manager->sendReadReceipt(messageId, outcome).isEmpty()) {
        receiptsInFlight_.forget(peerName, messageId);
    }
}

void MainWidget::onReadReceiptResult(int code, const QString& peerName, const QString& messageId) {
    if (code == 0) {
        Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
        if (Xmpp::Message* message = store->message(messageId); message && message->with() == peerName) {
            store->setMessageRead(message);
        }
    }
    receiptsInFlight_.forget(peerName, messageId);
}

void MainWidget::dispatchMessage(History* history, Xmpp::Message* message, bool attention) {
    Xmpp::Peer* peer = history ? history->peer() : nullptr;
    if (!peer || !message) {
        return;
    }
    if (peer->isCustomerService() || peer->isChannel() || peer->isBot()) {
        message->setSecurity(false);
    }
    if (attention) {
        message->setAttention(true);
        message->setAttentioner(Xmpp::bareJidOf(Xmpp::XmppManager::currentUsername()));
    }
    message->setTopIsRead(true);

    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    const QString id = message->uniqueId();
    const QString peerName = peer->name();
    if (!manager) {
        onSendMessageResult(kSendFailed, id);
        return;
    }
    if (!manager->hasPeerKeyBundle(peerName)) {
        // Never in the clear: it waits for the bundle, or fails.
        if (chatPage_ && chatPage_->addPendingMessage(peerName, id)) {
            manager->queryPeerKeyBundle(peerName);
        } else {
            onSendMessageResult(kSendFailed, id);
        }
        return;
    }
    std::unique_ptr<Xmpp::ChatMessage> stanza = message->dump();
    const auto outcome = SendOutcome::forMessage(this, [this, id](int code) { onSendMessageResult(code, id); });
    if (!stanza || !manager->sendMessage(peerName, stanza.release(), outcome)) {
        onSendMessageResult(kSendFailed, id);
    }
}

// The send's result, which repaints the item, can be long in coming (no
// connection, the peer's keys on their way): the chat shows the message now.
void MainWidget::showOutgoingMessage(History* history, Xmpp::Message* message) {
    history->addNewMessage(message, MessageAddMode::Incoming);
    if (chatPage_) {
        chatPage_->peerMessagesChanged(history->peerName());
    }
}

void MainWidget::onSendMessageResult(int code, const QString& messageId) {
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    Xmpp::Message* message = store->message(messageId);
    if (!message) {
        LOG_WARNING(QStringLiteral("message %1 not exist").arg(messageId));
        return;
    }
    const QString peerName = message->with();
    store->addMessage(peerName, message);
    Histories::findOrInsert(peerName, 0);
    if (code != 0) {
        // A late failure of a retried stanza never undoes its success.
        if (message->state() != Xmpp::Message::Success) {
            message->setState(Xmpp::Message::Error);
            App::cancelCloudStoreRequest(messageId);
        }
    } else {
        message->setState(Xmpp::Message::Success);
        const bool sent = message->dir() == Xmpp::Message::Send;
        if (sent ? message->readState() <= Xmpp::Message::Sent : message->readState() >= Xmpp::Message::Sent) {
            message->setReadState(Xmpp::Message::Sent);
        }
    }
    // The item is registered again, so the id map points at it, and repaints.
    refreshMessageItem(peerName, messageId);
    if (message->state() == Xmpp::Message::Success) {
        const qint64 category = App::takeCloudStoreRequest(messageId, true);
        if (category >= 0) {
            const quint64 seqNo = message->seqNo();
            QTimer::singleShot(kCloudCategoryDelayMs, this,
                               [this, category, seqNo] { assignCloudCategory(category, seqNo); });
        }
    }
}

void MainWidget::assignCloudCategory(qint64 category, quint64 seqNo) {
    Xmpp::XmppManager::instance()->setVelkCloudCategoryMessages(quint64(category), {Xmpp::SeqNo(seqNo)},
                                                               quint64(-1));
}
