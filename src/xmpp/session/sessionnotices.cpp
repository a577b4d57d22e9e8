#include "xmpp/session/xmppmanager.h"

#include "xmpp/session/chatkinds.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

namespace Xmpp {

void XmppManager::noteChatDeleted(const QString &peer)
{
    m_chatDeletedAt.insert(peer, ++m_chatDeletions);
}

void XmppManager::onDeleteSessionPresence(const QString &sessionId)
{
    const QString peer = ownSessionPeerName(sessionId);
    if (peer.isEmpty())
        return;
    noteChatDeleted(peer);
    emit deleteSessionReceived(peer);
}

void XmppManager::onCleanSessionUnreadPresence(const QString &sessionId)
{
    const QString peer = ownSessionPeerName(sessionId);
    if (peer.isEmpty())
        return;
    if (Peer *p = XmppPeerStorage::instance()->peer(peer))
        p->setUnreadCount(0);
    emit cleanSessionUnreadReceived(peer);
}

void XmppManager::onDeleteSessionMsgsPresence(const QString &sessionId, const QVector<SeqNo> &seqNos)
{
    if (seqNos.isEmpty())
        return;
    const QString peer = ownSessionPeerName(sessionId);
    if (peer.isEmpty())
        return;
    QStringList ids;
    bool files = false;
    for (const SeqNo seqNo : seqNos) {
        if (seqNo <= 0)
            continue;
        Message *m = XmppMessageStorage::instance()->messageBySeq(peer, quint64(seqNo));
        if (!m)
            continue;
        ids.append(m->uniqueId());
        const Message::ChatMessageType type = m->type();
        files = files || type == Message::Audio || type == Message::Image || type == Message::Video
                || type == Message::File;
    }
    if (!ids.isEmpty())
        emit deleteLocalMsgReceived(peer, ids);
    // Deleted files of the chat with oneself free cloud-notes space.
    if (files && peer == currentUsername())
        queryCloudNotesCapacity();
}

void XmppManager::onDeleteAllMessage()
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    const QString me = currentUsername();
    for (const QString &id : peers->contactIds())
        if (id != me) {
            noteChatDeleted(id);
            emit deleteSessionReceived(id);
        }
    for (const QStringList &ids : {peers->groupIds(), peers->channelIds(), peers->botIds()})
        for (const QString &id : ids) {
            noteChatDeleted(id);
            emit deleteSessionReceived(id);
        }
}

}  // namespace Xmpp
