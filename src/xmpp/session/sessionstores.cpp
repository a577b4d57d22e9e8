/*
 * Forwards the calls of two store interfaces to the XmppMessageStorage and XmppPeerStorage
 * singletons. Neither class holds state of its own, so two instances work on the same messages and
 * peers.
 */
#include "xmpp/session/sessionstores.h"

#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

namespace Xmpp {

Message *SessionMessageStore::message(const QString &uniqueId)
{
    return XmppMessageStorage::instance()->message(uniqueId);
}

Message *SessionMessageStore::nearestSequenced(const QString &uniqueId, bool backward)
{
    return XmppMessageStorage::instance()->nearestSequenced(uniqueId, backward);
}

void SessionMessageStore::recordServerStatus(const QString &id, int status)
{
    XmppMessageStorage::instance()->setServerStatus(id, status);
}

void SessionMessageStore::insertIntoCache(Message *message)
{
    // The key is read from the message itself, so a null one has to be dropped before the call.
    if (message)
        XmppMessageStorage::instance()->insert(message->uniqueId(), message);
}

void SessionMessageStore::insertIntoPeerList(Message *message)
{
    // Files the message under with(), not under its unique id as the cache does.
    if (message)
        XmppMessageStorage::instance()->addMessage(message->with(), message);
}

void SessionMessageStore::markAttention(const QString &id) { XmppMessageStorage::instance()->setAttention(id); }

bool SessionMessageStore::isRecentlyRequested(const QString &id)
{
    return XmppMessageStorage::instance()->isRecentlyRequested(id);
}

Message *SessionMessageStore::createTipsMessage(const QString &id, const QString &peer, int tipsKind,
                                                const QString &sender, const QString &timestamp,
                                                const QString &seqNo)
{
    // The storage takes the peer and the kind ahead of the id. Mixing up id and peer would still
    // compile, as both are strings.
    return XmppMessageStorage::instance()->createTipsMessage(peer, tipsKind, id, sender, QString(), QString(),
                                                             QString(), false, QString(), timestamp, seqNo);
}

Peer *SessionPeerStore::peer(const QString &name) { return XmppPeerStorage::instance()->peer(name); }

Peer *SessionPeerStore::peerByName(const QString &name)
{
    // "ann@host" is looked up as "ann"; a name without "@" is looked up whole.
    return peer(name.section(QLatin1Char('@'), 0, 0));
}

Group *SessionPeerStore::group(const QString &id) { return XmppPeerStorage::instance()->group(id); }

QStringList SessionPeerStore::groupIds() { return XmppPeerStorage::instance()->groupIds(); }

}  // namespace Xmpp
