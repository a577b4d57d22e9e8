// The interface end of an incoming message: whether it shows, its place in
// the peer's history, the open chat, and whether the ring plays; and the
// indicators of attention items, mentions, replies and unread counts.
#include "window/main_widget.h"

#include "app/security_mode.h"
#include "core/logs.h"
#include "core/text_checks.h"
#include "lang/langtext.h"
#include "storage/settingsvalues.h"
#include "voip/audio_keys.h"
#include "window/main_audio.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

void MainWidget::newMessageReceived(Xmpp::Message* message) {
    if (!message) {
        return;
    }
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    const bool tips = message->type() == Xmpp::Message::Tips;
    if (!tips && !peers->isMessageFromKnownPeer(message)) {
        LOG_WARNING(QStringLiteral("message: %1  has no valied peer").arg(message->uniqueId()));
        return;
    }
    if (!App::securityMode() && message->with() != Xmpp::XmppManager::customerServiceName()) {
        // Outside security mode the chats of stored peers show their
        // messages only after a reload; a peer the store does not know only
        // rings and makes its line. Its ring, as any other, waits for a
        // voice message that plays, the ring itself among them, so that a
        // burst of such messages neither cuts one nor restarts the ring.
        if (peers->peer(message->with())) {
            return;
        }
        notifyNewMessage(*message);
        if (ringAllowed()) {
            mainAudio().playRing();
        }
        return;
    }
    const QString peerName = addToHistory(message);
    if (peerName.isEmpty()) {
        return;
    }
    if (chatPage_) {
        chatPage_->peerMessagesChanged(peerName);
    }
    const Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(peerName);
    if (message->dir() != Xmpp::Message::Recv || !peer || !peer->pushState() || tips ||
        message->readState() == Xmpp::Message::Read) {
        return;
    }
    const bool active = windowActive();
    const bool openHere = active && chatPage_ && chatPage_->openPeerName() == peerName;
    const bool ring = !openHere && Local::settings().soundNotify && ringAllowed();
    if (!active) {
        notifyNewMessage(*message);
    }
    if (ring) {
        mainAudio().playRing();
    }
}

bool MainWidget::ringAllowed() {
    MainAudio& audio = mainAudio();
    if (!audio.player()) {
        return false;
    }
    const qint32 state = audio.voiceState();
    return isStoppedState(state) || state == AudioPlayerFinishing;
}

void MainWidget::notifyNewMessage(const Xmpp::Message& message) {
    const Xmpp::User* sender = Xmpp::XmppPeerStorage::instance()->user(message.src());
    if (!sender) {
        return;
    }
    QString what;
    if (App::isUserIdString(message.with())) {
        what = langText(lng_in_single_msg_recv);
    } else if (App::isUserIdPairString(message.with())) {
        what = langText(lng_in_group_msg_recv);
    } else {
        return;
    }
    if (const NewMessageNotice& notice = newMessageNotice()) {
        notice(QStringLiteral("%1 %2").arg(sender->displayName(), what), message.uniqueId());
    }
}

void MainWidget::onTranslateAttention(const QString& peerName, const QString& messageId) {
    Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    if (!message) {
        return;
    }
    if (App::MessageItem* item = rebuildItem(peerName, messageId, message)) {
        if (chatPage_) {
            chatPage_->itemAttentionChanged(item);
            if (chatPage_->openPeerName() == peerName) {
                chatPage_->refreshAttentionBar();
            }
        }
    }
    if (chatList_ && App::isUserIdPairString(peerName) && Xmpp::XmppPeerStorage::instance()->group(peerName)) {
        chatList_->refreshPeerRow(peerName);
    }
}

void MainWidget::onReceiveAttention(const QString& peerName) {
    if (chatPage_ && !peerName.isEmpty() && chatPage_->openPeerName() == peerName) {
        chatPage_->refreshAttentionBar();
    }
}

void MainWidget::onReceiveAt(const QString& peerName) {
    onReceiveAttention(peerName);
}

void MainWidget::onReceiveReply(const QString& peerName) {
    onReceiveAttention(peerName);
}

void MainWidget::onPeerUnreadUpdate(const QString& peerName) {
    const Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(peerName);
    if (!peer) {
        return;
    }
    // Outside security mode only the customer-service chat is listed and can
    // be read: a count of another chat would stay in the window's counter
    // with nothing to clear it. The peer keeps it for the reload that opens
    // security mode.
    if (!App::securityMode() && peerName != Xmpp::XmppManager::customerServiceName()) {
        return;
    }
    setHistoryUnread(peerName, peer->unreadCount());
}
