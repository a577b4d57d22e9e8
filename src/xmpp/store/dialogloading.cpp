#include "xmpp/store/dialogloading.h"

#include "core/logs.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QElapsedTimer>
#include <QSet>

#include <memory>

namespace Xmpp {

namespace {

// Every listed peer that exists, in list order (or only the customer-service
// chat outside security mode), then the account's own user, made when the
// store has none.
QStringList dialogNames(bool securityMode, bool ownAlways)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    QStringList names;
    if (securityMode) {
        for (const QString &id : peers->contactIds())
            if (peers->user(id))
                names << id;
        for (const QString &id : peers->groupIds())
            if (peers->group(id))
                names << id;
        for (const QString &id : peers->channelIds())
            if (peers->channel(id))
                names << id;
        for (const QString &id : peers->botIds())
            if (peers->bot(id))
                names << id;
    } else {
        names << Session::customerServiceName();
    }
    const QString own = Session::currentUsername();
    if (own.isEmpty())
        return names;
    if (!peers->user(own)) {
        User self(own);
        self.setType(User::Friend);
        peers->addUser(self, false);
    }
    if (ownAlways || !names.contains(own))
        names << own;
    return names;
}

}  // namespace

DialogMap XmppMessageStorage::loadDialogs(bool securityMode)
{
    QElapsedTimer spent;
    spent.start();
    DialogMap dialogs;
    for (const QString &name : dialogNames(securityMode, true)) {
        Peer *peer = XmppPeerStorage::instance()->peer(name);
        if (!peer)
            continue;
        auto entry = DialogEntryPtr::create();
        entry->peerName = peer->name();
        entry->unreadCount = peer->unreadCount();
        entry->firstUnreadId = peer->firstUnreadMessage();
        QString id;
        {
            QMutexLocker lock(&m_storeLock);
            if (Message *newest = newestLocked(peer))
                id = newest->uniqueId();
        }
        // A link back to a message passed already ends the walk.
        QSet<QString> passed;
        while (!id.isEmpty() && !passed.contains(id)) {
            if (!securityMode && isSecurity(id)) {
                passed.insert(id);
                id = prevOf(id);
                continue;
            }
            QMutexLocker lock(&m_storeLock);
            if (Message *last = messageLocked(id)) {
                entry->lastMessageId = id;
                entry->lastTimestamp = last->timeMs();
            }
            break;
        }
        if (!entry->lastMessageId.isEmpty() || (peer->isSelf() && securityMode))
            dialogs.insert(name, entry);
    }
    LOG_INFO(QStringLiteral("load dialogs %1 on %2").arg(dialogs.size()).arg(spent.elapsed()));
    return dialogs;
}

QList<SessionSeqInfoPtr> XmppMessageStorage::sessionSeqInfos()
{
    QList<SessionSeqInfoPtr> infos;
    for (const QString &name : dialogNames(true, false)) {
        Peer *peer = XmppPeerStorage::instance()->peer(name);
        if (!peer)
            continue;
        Message *sequencedMessage = peer->lastMessage().isEmpty() ? nullptr : nearestSequenced(peer->lastMessage(), true);
        if (!sequencedMessage && !peer->isSelf())
            continue;
        auto info = SessionSeqInfoPtr::create();
        info->peerName = peer->name();
        info->firstSeqNo = peer->firstSeqNo();
        info->lastLocalSeqNo = sequencedMessage ? sequencedMessage->seqNo() : 0;
        info->unreadCount = peer->unreadCount();
        infos.append(info);
    }
    return infos;
}

DialogLoadTask::DialogLoadTask(bool loadLocalData, DialogReceiver receiver)
    : m_receiver(std::move(receiver)), m_loadLocalData(loadLocalData)
{
}

void DialogLoadTask::process()
{
    LOG_INFO(QStringLiteral("dialogs load task process"));
    if (m_loadLocalData)
        Session::loadLocalData();
    m_result = XmppMessageStorage::instance()->loadDialogs(Session::securityMode());
}

void DialogLoadTask::finish()
{
    if (m_receiver)
        (*m_receiver)(m_result);
    if (m_loadLocalData)
        Session::fetchAllData();
}

}  // namespace Xmpp
