// Statuses the server keeps for messages, applied as the live receipts are,
// and the removal of a chat's messages that the server no longer keeps.
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QDateTime>

namespace Xmpp {

namespace {

// The server's MessageStatus values.
enum ServerStatus {
    Sended = 0,
    Received = 1,
    Readed = 2,
    SomeReaded = 3,
    AllReaded = 4,
    Destroyed = 5,
    SomeDestroyed = 6,
    AllDestroyed = 7,
    Deleted = 8,
};

// Sets the read state when the message's order of states allows it.
bool advanceReadState(Message *message, Message::ReadStatus state)
{
    if (!message->checkReadState(state))
        return false;
    message->setReadState(state);
    return true;
}

}  // namespace

void XmppManager::updateMsgStatusFromServer(int status, Message *message)
{
    if (!message)
        return;
    message->setLocalUpdateTime(QDateTime::currentMSecsSinceEpoch());
    const QString peer = message->with();
    const QString id = message->uniqueId();
    if (status == Deleted) {
        emit remoteDestroyReceived(peer, {id});
        return;
    }
    // Confirmed and values the client does not know change nothing else.
    if (status < Sended || status > AllDestroyed)
        return;
    message->setState(Message::Success);
    switch (status) {
    case Received:
        if (advanceReadState(message, Message::peerReceived))
            emit recvReceiptReceived(peer, id);
        break;
    case Readed:
        if (message->src() == currentUsername()) {
            if (advanceReadState(message, Message::peerRead))
                emit readReceiptReceived(peer, id);
        } else {
            message->setReadState(Message::Read);
            message->setMediaIsRead(true);
        }
        break;
    case SomeReaded:
        if (advanceReadState(message, Message::groupSomeoneRead))
            emit groupSomeoneReadReceiptReceived(peer, id);
        break;
    case AllReaded:
        if (advanceReadState(message, Message::groupAllRead))
            emit groupAllReadReceiptReceived(peer, id);
        break;
    case Destroyed:
        message->setReadState(Message::peerDestroyed);
        emit burnReceiptReceived(peer, {id});
        break;
    case SomeDestroyed:
        if (advanceReadState(message, Message::groupSomeoneBurnt))
            emit groupSomeoneBurntReceiptReceived(peer, id);
        break;
    case AllDestroyed:
        message->setReadState(Message::groupAllBurnt);
        emit groupAllBurntReceiptReceived(peer, id);
        break;
    default:
        break;
    }
}

void XmppManager::clearPeerMsgsBeforeSeqno(const QString &peerName, qint64 seqNo)
{
    if (!XmppPeerStorage::instance()->peer(peerName)) {
        LOG_ERROR(QStringLiteral("no any valid peer named, src messages to be removed"));
        return;
    }
    XmppMessageStorage *store = XmppMessageStorage::instance();
    Message *start = seqNo > 0 ? store->messageBySeq(peerName, quint64(seqNo)) : nullptr;
    QString current = start ? start->uniqueId() : QString();
    QStringList walked;
    QStringList removed;
    while (!current.isEmpty()) {
        LOG_INFO(QStringLiteral("clearPeerMsgsBeforeSeqno %1, %2 messages to be removed").arg(seqNo).arg(current));
        if (walked.contains(current)) {
            LOG_INFO(QStringLiteral("clearPeerMsgsBeforeSeqno %1, already had  %2").arg(seqNo).arg(current));
            break;
        }
        walked.append(current);
        // What the server never numbered, or what has not reached it yet,
        // exists only here: it stays.
        const Message *message = store->message(current);
        const bool localOnly = message
                               && (message->seqNo() == 0
                                   || (message->dir() == Message::Send && message->state() != Message::Success));
        if (!localOnly)
            removed.append(current);
        current = store->prevOf(current);
    }
    if (removed.isEmpty())
        return;
    emit deleteLocalMsgReceived(peerName, removed);
    for (const QString &id : removed)
        store->removeMessage(peerName, id);
}

}  // namespace Xmpp
