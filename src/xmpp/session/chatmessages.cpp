#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/ackmessage.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/heldsender.h"
#include "xmpp/session/historypaging.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QPointer>

#include <algorithm>

namespace Xmpp {

namespace {

// A name with "@", "/" or white space would point the stanza at another
// address than the chat it was written in.
bool addressable(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('@') || c == QLatin1Char('/') || c.isSpace())
            return false;
    return true;
}

QString addressFor(const QString &peerName, const QString &chatType)
{
    if (chatType == QLatin1String("single")) {
        if (peerName.contains(XmppManager::customerServiceName()))
            return peerName + QLatin1Char('.') + serverDomain();
        return bareJidOf(peerName);
    }
    if (chatType == QLatin1String("group"))
        return XmppManager::groupRoomAddress(peerName);
    return joinUserAndDomain(peerName, serviceAddress(chatType));
}

void discard(Message *message)
{
    message->removeAllProperties();
    delete message;
}

// The sequence number of the peer's newest message that has one; 0 for none.
quint64 newestSeqNo(const Peer &peer)
{
    if (peer.lastMessage().isEmpty())
        return 0;
    const Message *m = XmppMessageStorage::instance()->nearestSequenced(peer.lastMessage(), true);
    return m ? m->seqNo() : 0;
}

}  // namespace

bool XmppManager::sendMessage(const QString &peerName, ChatMessage *stanza, const ResultHandlerPtr &holder)
{
    if (!stanza)
        return false;
    const QString chatType = stanza->chatType();
    const bool addressed = chatType == QLatin1String("single") || chatType == QLatin1String("group")
                           || chatType == QLatin1String("channel") || chatType == QLatin1String("bot");
    if (addressed) {
        if (!addressable(peerName)) {
            LOG_WARNING(QStringLiteral("message %1 not sent: the peer name cannot be addressed").arg(stanza->msgId()));
            delete stanza;
            return false;
        }
        stanza->setTo(addressFor(peerName, chatType));
    }
    // A stanza the stream did not take (the connection is down) stays with
    // the message manager, which writes it again and reports its outcome to
    // the holder: it was handed over all the same. Only one refused outright
    // (its id already on its way) is not.
    const QString key = stanza->msgId().isEmpty() ? QString() : stanza->id();
    const bool alreadySending = !key.isEmpty() && m_messageManager.hasTask(key);
    if (m_messageManager.sendChatMessage(stanza, 10, 6, holder))
        return true;
    return !alreadySending && !key.isEmpty() && m_messageManager.hasTask(key);
}

bool XmppManager::sendServerReceiptAck(const QString &stanzaId)
{
    if (stanzaId.isEmpty())
        return false;
    auto *ack = new AckMessage;
    ack->setReceiptId(stanzaId);
    return m_messageManager.sendAck(ack);
}

void XmppManager::onXmppMessageReceived(ChatMessage *stanza)
{
    if (!stanza)
        return;
    const QString uuid = stanza->msgId();
    LOG_INFO(QStringLiteral("message received: %1").arg(uuid));
    // The server resends what it has no acknowledgement for, also a stanza
    // that is dropped below.
    sendServerReceiptAck(stanza->id());
    // A copy that waited for its member's keys is back, whatever becomes of it.
    m_memberKeyWaits.settle(jidUserPart(stanza->from()), stanza->seqNo().toULongLong());

    XmppMessageStorage *store = XmppMessageStorage::instance();
    // A copy filed earlier in the same run is held too, though not written
    // yet; for an id not cached, one look-up serves the duplicate and the
    // owner checks.
    Message *held = store->cachedMessage(uuid);
    Message::StoredOwner stored;
    if (!held) {
        stored = Message::storedOwner(uuid);
        held = stored.stored ? store->message(uuid) : nullptr;
    }
    if (held) {
        LOG_INFO(QStringLiteral("recv msg %1 has been cached, may be duplicate").arg(uuid));
        if (absorbDuplicate(*stanza, held))
            return;
    }
    if (store->isRecentlyRequested(uuid)) {
        LOG_ERROR(QStringLiteral("message %1 has been deleted").arg(uuid));
        return;
    }
    if (!held && stanza->secureOutcome() == SecureOutcome::MemberKeyMissing && awaitMemberKeys(*stanza))
        return;
    Message *message = held;
    if (!message) {
        message = new Message(uuid);
        // The parse checks the sender against the address and refuses an id
        // stored for another sender or chat, logging why.
        if (!message->parse(stanza, stored)) {
            delete message;
            return;
        }
        if (parkUntilPeersLoad(*stanza, *message)) {
            discard(message);
            return;
        }
    }
    if (hasPeerKeyBundle(message->with())) {
        if (!held && readAgainWithKeys(*message)) {
            discard(message);
            return;
        }
        receiveChatMessage(message, held);
        return;
    }
    awaitPeerBundle(*message);
    if (!held)
        discard(message);
}

// The message worker deciphers a stanza before it reaches this thread, so a
// secure message that arrived just before its peer's keys were stored reads
// as nothing though the keys are here now. Filed, it would stand as an empty
// message and its pulled copy would count as a duplicate of it: the server's
// copy is fetched once more instead. A copy that still cannot be read is
// filed as it is.
bool XmppManager::readAgainWithKeys(const Message &message)
{
    // The copy after a fetch once more ends the wait, read or not: kept, the
    // id would grow the set for good and refuse a later copy its fetch.
    const bool fetchedAgain = m_readAgain.remove(message.uniqueId());
    if (fetchedAgain || message.secureOutcome() != SecureOutcome::Failed || message.seqNo() == 0)
        return false;
    Peer *peer = XmppPeerStorage::instance()->peer(message.with());
    if (!peer)
        return false;
    const quint64 last = newestSeqNo(*peer);
    if (message.seqNo() <= last)
        return false;
    m_readAgain.insert(message.uniqueId());
    LOG_INFO(QStringLiteral("secure message %1 could not be read before its keys came: fetched again")
                 .arg(message.uniqueId()));
    // From the held newest through the message itself, whichever end of
    // the stretch the server counts from.
    pullSessionMessages(message.with(), qint64(last), qint64(qMin(message.seqNo() - last + 1, kCatchUpLimit)));
    return true;
}

void XmppManager::awaitPeerBundle(const Message &message)
{
    // The message cannot be read yet: the server keeps it, and a pull of
    // the session fetches it again once the peer's keys are here.
    Peer *peer = XmppPeerStorage::instance()->peer(message.with());
    if (!peer)
        return;
    PendingPull pull;
    pull.kind = PendingPull::SessionPull;
    pull.sessionId = sessionIdOf(currentUsername(), message.with());
    pull.seqNo = qint64(newestSeqNo(*peer));
    pull.length = 10;
    {
        QMutexLocker lock(&m_pendingPullsLock);
        parkPullOnce(m_pendingPulls[pull.sessionId], pull);
        if (m_deferredArrivals.size() < kDeferredArrivalsLimit)
            m_deferredArrivals.insert(message.uniqueId());
    }
    queryPeerKeyBundle(message.with());
}

bool XmppManager::absorbDuplicate(const ChatMessage &stanza, Message *held)
{
    if (!isFromHeldSender(stanza, *held)) {
        LOG_WARNING(QStringLiteral("message %1 from %2 dropped: its id belongs to another sender")
                        .arg(held->uniqueId(), bareJid(stanza.from())));
        return true;
    }
    const bool ownEcho = isOwnAddress(stanza.from());
    Peer *peer = XmppPeerStorage::instance()->peer(held->with());
    if (!peer)
        return ownEcho;
    const bool linked = !held->next().isEmpty() || peer->lastMessage() == held->uniqueId();
    if (!linked)
        return false;
    // A copy already in its chat only brings the server's newer fields: a
    // second filing would count it unread, receipt it and announce it again.
    if (!stanza.timestamp().isEmpty())
        held->setTimestamp(stanza.timestamp());
    bool numbered = false;
    const quint64 seqNo = stanza.seqNo().toULongLong(&numbered);
    if (numbered && seqNo > 0)
        held->setSeqNo(seqNo);
    if (ownEcho)
        held->setState(Message::Success);
    const int status = XmppMessageStorage::instance()->takeServerStatus(held->uniqueId());
    if (status >= 0)
        updateMsgStatusFromServer(status, held);
    return true;
}

void XmppManager::pullSkippedMessages(const Message &message, quint64 last)
{
    const std::optional<HistoryStretch> stretch = gapFillStretch(last, message.seqNo());
    if (!stretch)
        return;
    LOG_INFO(QStringLiteral("message %1 numbered %2 past the held %3: pulls %4 from %5")
                 .arg(message.uniqueId())
                 .arg(message.seqNo())
                 .arg(last)
                 .arg(stretch->length)
                 .arg(stretch->seqNo));
    pullSessionMessages(message.with(), qint64(stretch->seqNo), stretch->length);
}

// Until the account's stored peers are loaded the lists know only what this
// run added, and a message from a stored contact would be refused as one
// from a stranger: its stanza waits, and takes the receive path again once
// they are loaded.
bool XmppManager::parkUntilPeersLoad(const ChatMessage &stanza, const Message &message)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    if (peers->isLoaded())
        return false;
    Peer *peer = peers->peer(message.with());
    if (peer && peers->isMessageFromKnownPeer(&message))
        return false;
    if (m_parked.size() >= kParkedMessagesLimit) {
        LOG_WARNING(QStringLiteral("message %1 dropped: %2 wait for the stored peers already")
                        .arg(message.uniqueId())
                        .arg(m_parked.size()));
        return false;
    }
    if (m_parked.isEmpty())
        LOG_INFO(QStringLiteral("messages wait for the stored peers to load"));
    m_parked.append(stanza);
    return true;
}

void XmppManager::fileParkedMessages()
{
    QList<ChatMessage> parked;
    parked.swap(m_parked);
    if (parked.isEmpty())
        return;
    LOG_INFO(QStringLiteral("%1 messages that waited for the stored peers are filed").arg(parked.size()));
    for (ChatMessage &stanza : parked)
        onXmppMessageReceived(&stanza);
}

void XmppManager::execReceiveChatMsg(Message *message)
{
    if (message)
        receiveChatMessage(message, false);
}

void XmppManager::receiveChatMessage(Message *message, bool held)
{
    const QString me = currentUsername();
    // The sender was taken from the stanza's address when it was parsed,
    // never from the text it carries.
    if (isCustomerServicePeer(message->src())) {
        message->setSrc(customerServiceName());
        message->setWith(customerServiceName());
    }
    const bool own = !me.isEmpty() && message->src() == me;
    if (own) {
        message->setDir(Message::Send);
        message->setState(Message::Success);
    }

    XmppPeerStorage *peers = XmppPeerStorage::instance();
    Peer *peer = peers->peer(message->with());
    if (!peer || !peers->isMessageFromKnownPeer(message)) {
        LOG_INFO(QStringLiteral("recv msg %1 has no valid peer or from info").arg(message->uniqueId()));
        if (!held)
            discard(message);
        return;
    }

    // Messages waiting for a member's keys are not missing from the chat,
    // nor are those the server keeps as deleted.
    const quint64 last = std::max({newestSeqNo(*peer), m_memberKeyWaits.newestWaiting(message->with()),
                                   m_deletedNewest.value(message->with())});
    XmppMessageStorage *store = XmppMessageStorage::instance();
    bool announce = true;
    const int status = store->takeServerStatus(message->uniqueId());
    if (status == Deleted) {
        // Destroyed for everyone: the server keeps it only to say so. What
        // lies before it is still the chat's; a held copy goes with the
        // status; nothing is filed again.
        pullSkippedMessages(*message, last);
        quint64 &deletedNewest = m_deletedNewest[message->with()];
        deletedNewest = std::max(deletedNewest, message->seqNo());
        if (held)
            updateMsgStatusFromServer(status, message);
        else
            discard(message);
        return;
    }
    if (status >= 0) {
        updateMsgStatusFromServer(status, message);
        announce = false;
        // A burnt status is a receipt the chat view acts on at once, removing
        // the message with its entries: filed now, it would stand in the
        // chain without them.
        if (store->isRecentlyRequested(message->uniqueId())) {
            if (!held)
                discard(message);
            return;
        }
    }
    bool deferred = false;
    {
        QMutexLocker lock(&m_pendingPullsLock);
        deferred = m_deferredArrivals.remove(message->uniqueId());
    }
    // The store hands text messages to the topic registry as it files them.
    store->addMessage(message->with(), message);

    bool repliesToOwn = false;
    if (message->replyInfo()) {
        Message *replied = store->message(message->attachment().rMsgUid);
        repliesToOwn = replied && replied->dir() == Message::Send;
    }
    pullSkippedMessages(*message, last);

    if (!own) {
        // A pulled copy of a message that came before its peer's keys is
        // the arrival itself, unless another device read it meanwhile.
        if (announce || (deferred && message->readState() == Message::Unread))
            peer->addUnread(1);
        if (message->chatType() == Message::SingleChat)
            sendRecvReceipt(message->with(), message->uniqueId());
    }
    // The receivers read the message's entries and its chat from the
    // database: filed in a run, it is announced once the run is written.
    const QString with = message->with();
    const bool attention = message->attention();
    const bool mention = message->mentionsSelf();
    const bool shown = (m_securityMode && m_securityMode()) || !message->security();
    const bool live = status < 0;
    const QPointer<Message> filed(message);
    XmppMessageStorage::FilingRun::afterEnd([=] {
        if (attention)
            emit receiveAttentionMsg(with);
        if (mention)
            emit receiveAtMsg(with);
        if (repliesToOwn)
            emit receiveReplayMsg(with);
        if (!filed)
            return;
        if (shown)
            emit newMessageReceived(filed);
        if (live)
            emit onlineNewMessageReceived(filed);
    });
}

}  // namespace Xmpp
