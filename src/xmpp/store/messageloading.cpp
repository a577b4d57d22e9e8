#include "xmpp/store/messageloading.h"

#include "core/logs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/peerstore.h"

#include <QSet>

#include <algorithm>

namespace Xmpp {

namespace {

// Tips are hidden from ordinary members of a group that hides its members.
bool hidesTips(Peer *peer)
{
    Group *group = peer ? peer->asGroup() : nullptr;
    if (!group || !group->memberHide())
        return false;
    const QString me = Session::currentUsername();
    return me != group->owner() && !group->groupManagers().contains(me);
}

// The text a search reads of a message: a media message's file name (only
// files have one), else the content.
QString searchableText(const Message *message)
{
    if (isShowableMessage(message)) {
        if (message->type() != Message::File)
            return QString();
        const QString uri = message->attachment().srcUri;
        return uri.mid(uri.lastIndexOf(QLatin1Char('/')) + 1);
    }
    return message->content().trimmed();
}

// The lowest number of the answered stretch holding above - 1, else above.
quint64 lowestAnsweredBelow(const QMap<quint64, quint64> &stretches, quint64 above)
{
    if (above == 0)
        return above;
    auto stretch = stretches.upperBound(above - 1);
    if (stretch == stretches.begin())
        return above;
    --stretch;
    return stretch.value() >= above - 1 ? stretch.key() : above;
}

}  // namespace

bool isShowableMessage(const Message *message)
{
    switch (message->type()) {
    case Message::Unknown:
    case Message::Tips:
        return false;
    case Message::Text:
        return !message->attachment().rMsgContent.isEmpty();
    default:
        return true;
    }
}

QVector<QString> XmppMessageStorage::loadMessages(const QString &peerId, const QString &startId, int offset,
                                                  int count, bool securityMode)
{
    QVector<QString> ids;
    if (startId.isEmpty()) {
        LOG_WARNING(QStringLiteral("loadMessages, emtpy uuid"));
        return ids;
    }
    QMutexLocker lock(&m_storeLock);
    Message *cursor = messageLocked(startId);
    if (!cursor) {
        LOG_WARNING(QStringLiteral("loadMessages, no message %1").arg(startId));
        return ids;
    }
    const QMap<quint64, quint64> answered = m_answeredStretches.value(peerId);
    // The number of the numbered message last passed on the way to older
    // ones; a gap below it ends the page unless answers cover all of it.
    quint64 above = cursor->seqNo();
    const auto gapBefore = [&](const Message *older) {
        if (older->seqNo() == 0)
            return false;
        const bool gap = above > 0 && older->seqNo() + 1 < above
                         && lowestAnsweredBelow(answered, above) > older->seqNo() + 1;
        above = older->seqNo();
        return gap;
    };
    for (int step = 0; step < qAbs(offset); ++step) {
        Message *shifted = messageLocked(offset < 0 ? cursor->next() : cursor->prev());
        if (!shifted)
            break;
        if (offset > 0 && gapBefore(shifted))
            return ids;
        cursor = shifted;
    }
    if (offset < 0)
        above = cursor->seqNo();
    const bool skipTips = hidesTips(XmppPeerStorage::instance()->peer(peerId));
    const Message *start = cursor;
    QSet<QString> seen;
    int steps = 0;
    while (cursor && steps < count && !seen.contains(cursor->uniqueId())) {
        seen.insert(cursor->uniqueId());
        if (!securityMode && cursor->security())
            break;
        if (cursor != start && gapBefore(cursor))
            break;
        if (!(skipTips && cursor->type() == Message::Tips)) {
            ids.append(cursor->uniqueId());
            ++steps;
        }
        cursor = messageLocked(cursor->prev());
    }
    return ids;
}

void XmppMessageStorage::markStretchAnswered(const QString &peerId, quint64 lowest, quint64 highest)
{
    if (lowest > highest)
        return;
    QMutexLocker lock(&m_storeLock);
    QMap<quint64, quint64> &stretches = m_answeredStretches[peerId];
    // The stretches this one meets or overlaps become part of it; written
    // so that no sum passes the largest number.
    const auto meets = [](quint64 upper, quint64 next) { return upper >= next || upper + 1 == next; };
    auto met = stretches.upperBound(lowest);
    if (met != stretches.begin() && meets((met - 1).value(), lowest))
        --met;
    while (met != stretches.end() && meets(highest, met.key())) {
        lowest = std::min(lowest, met.key());
        highest = std::max(highest, met.value());
        met = stretches.erase(met);
    }
    stretches.insert(lowest, highest);
}

quint64 XmppMessageStorage::answeredDownTo(const QString &peerId, quint64 above)
{
    QMutexLocker lock(&m_storeLock);
    return lowestAnsweredBelow(m_answeredStretches.value(peerId), above);
}

QStringList XmppMessageStorage::loadAttentionMessages(const QString &groupId, const QString &startId, int count)
{
    QStringList ids;
    if (count < 1)
        return ids;
    Group *group = XmppPeerStorage::instance()->group(groupId);
    if (!group)
        return ids;
    QMutexLocker lock(&m_storeLock);
    Message *cursor = messageLocked(startId.isEmpty() ? group->lastAttention() : startId);
    QSet<QString> seen;
    while (cursor && ids.size() < count && !seen.contains(cursor->uniqueId())) {
        seen.insert(cursor->uniqueId());
        if (cursor->attention())
            ids.append(cursor->uniqueId());
        cursor = messageLocked(cursor->prevAttention());
    }
    return ids;
}

bool XmppMessageStorage::messageMatches(const Message *message, const QString &keyword)
{
    const QString word = keyword.trimmed();
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    if (Peer *sender = peers->peer(message->src()))
        if (sender->nickname().trimmed().contains(word))
            return true;
    if (Peer *chat = peers->peer(message->with()))
        if (chat->isGroup() && peers->memberDisplayName(chat->name(), message->src()).trimmed().contains(word))
            return true;
    const QString text = searchableText(message);
    return !text.isEmpty() && text.contains(word);
}

QVector<MessagePtr> XmppMessageStorage::searchMessages(const QString &keyword, const QString &peerId,
                                                       const QString &cursor, int pageSize, int &counter,
                                                       bool securityMode)
{
    QVector<MessagePtr> results;
    results.reserve(pageSize);
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    auto candidate = [&](const Message *message) {
        return peers->isMessageFromKnownPeer(message) && (securityMode || !message->security()) &&
               message->burnType() != Message::BurnShould;
    };
    // True when the walk may stop.
    auto consider = [&](const MessagePtr &message) {
        if (!messageMatches(message.data(), keyword))
            return false;
        ++counter;
        if (results.size() < pageSize)
            results.append(message);
        return results.size() >= pageSize && !cursor.isEmpty();
    };
    if (!peerId.isEmpty()) {
        Peer *peer = peers->peer(peerId);
        if (!peer)
            return results;
        QString id = peer->lastMessage();
        {
            QMutexLocker lock(&m_storeLock);
            if (Message *after = messageLocked(cursor))
                id = after->prev();
        }
        QSet<QString> seen;
        while (!id.isEmpty() && id != cursor && !seen.contains(id)) {
            seen.insert(id);
            MessagePtr message;
            {
                QMutexLocker lock(&m_storeLock);
                if (messageLocked(id))
                    message = m_cache.value(id);
            }
            if (!message)
                break;
            if (candidate(message.data()) && consider(message))
                break;
            id = message->prev();
        }
        return results;
    }
    const QVector<MessagePtr> list = rebuildSearchList();
    int from = 0;
    if (!cursor.isEmpty()) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i]->uniqueId() == cursor) {
                from = i + 1;
                break;
            }
    }
    for (int i = from; i < list.size(); ++i) {
        const MessagePtr &message = list[i];
        if (message->uniqueId() == cursor)
            continue;
        if (!candidate(message.data()))
            continue;
        if (isShowableMessage(message.data()) && message->type() != Message::File)
            continue;
        if (consider(message))
            break;
    }
    return results;
}

QStringList XmppMessageStorage::unreadMessages(const QString &peerId, qint64 boundMs)
{
    QStringList ids;
    Peer *peer = XmppPeerStorage::instance()->peer(peerId);
    if (!peer || peer->firstUnreadMessage().isEmpty())
        return ids;
    QMutexLocker lock(&m_storeLock);
    if (peer->lastMessage().isEmpty()) {
        peer->setFirstUnreadMessage(QString());
        return ids;
    }
    Message *last = newestLocked(peer);
    if (!last) {
        peer->setFirstUnreadMessage(QString());
        peer->setLastMessage(QString());
        return ids;
    }
    const qint64 bound = boundMs != 0 ? boundMs : last->timeMs();
    Message *cursor = messageLocked(peer->firstUnreadMessage());
    QSet<QString> seen;
    while (cursor && !seen.contains(cursor->uniqueId()) && cursor->timeMs() <= bound) {
        seen.insert(cursor->uniqueId());
        if (cursor->dir() == Message::Recv && cursor->readState() == Message::Unread) {
            LOG_INFO(QStringLiteral("unread msg:%1").arg(cursor->uniqueId()));
            ids.append(cursor->uniqueId());
        }
        cursor = messageLocked(cursor->nextUnread());
    }
    return ids;
}

QString XmppMessageStorage::firstCountedUnread(const QString &peerId)
{
    Peer *peer = XmppPeerStorage::instance()->peer(peerId);
    const int counted = peer ? peer->unreadCount() : 0;
    if (counted <= 0)
        return QString();
    const QStringList unread = unreadMessages(peerId, 0);
    return unread.isEmpty() ? QString() : unread.at(qMax(0, int(unread.size()) - counted));
}

void XmppMessageStorage::confirmRead(const QString &peerId, const QString &uniqueId)
{
    if (!XmppPeerStorage::instance()->peer(peerId))
        return;
    Message *read = message(uniqueId);
    if (!read) {
        LOG_WARNING(QStringLiteral("no valid message %1 was read").arg(uniqueId));
        return;
    }
    if (read->dir() == Message::Recv)
        setMessageRead(read);
}

void XmppMessageStorage::setMessageRead(Message *read)
{
    QMutexLocker lock(&m_storeLock);
    read->setReadState(Message::Read);
    if (Peer *peer = XmppPeerStorage::instance()->peer(read->with()))
        unlinkUnreadOf(peer, read);
}

void XmppMessageStorage::setAttention(const QString &uniqueId)
{
    QMutexLocker lock(&m_storeLock);
    Message *marked = messageLocked(uniqueId);
    Peer *peer = marked ? XmppPeerStorage::instance()->peer(marked->with()) : nullptr;
    if (!peer)
        return;
    marked->setAttention(true);
    marked->setAttentioner(joinUserAndDomain(marked->src(), XmppServerInfo::instance()->xmppDomain));
    linkAttention(peer, marked);
}

void XmppMessageStorage::clearAttention(const QString &uniqueId)
{
    QMutexLocker lock(&m_storeLock);
    Message *marked = messageLocked(uniqueId);
    Peer *peer = marked ? XmppPeerStorage::instance()->peer(marked->with()) : nullptr;
    if (!peer)
        return;
    marked->setAttention(false);
    marked->setAttentioner(QString());
    marked->setTopIsRead(false);
    unlinkAttentionOf(peer, marked);
}

QString XmppMessageStorage::nearestSequencedAttention(const QString &uniqueId, bool backward)
{
    QMutexLocker lock(&m_storeLock);
    Message *cursor = messageLocked(uniqueId);
    QSet<QString> seen;
    while (cursor && cursor->seqNo() == 0 && !seen.contains(cursor->uniqueId())) {
        seen.insert(cursor->uniqueId());
        cursor = messageLocked(backward ? cursor->prevAttention() : cursor->nextAttention());
    }
    return cursor && !seen.contains(cursor->uniqueId()) ? cursor->uniqueId() : QString();
}

MessageLoadTask::MessageLoadTask(const QString &peerId, const QString &startId, int offset, int count,
                                 PageReceiver receiver)
    : m_peerId(peerId), m_startId(startId), m_offset(offset), m_count(count), m_receiver(std::move(receiver))
{
}

void MessageLoadTask::process()
{
    m_result = XmppMessageStorage::instance()->loadMessages(m_peerId, m_startId, m_offset, m_count,
                                                            Session::securityMode());
}

void MessageLoadTask::finish()
{
    if (m_receiver)
        (*m_receiver)(m_peerId, m_result);
}

AttentionMessageLoadTask::AttentionMessageLoadTask(const QString &groupId, const QString &startId, int count,
                                                   AttentionMessageLoader *loader)
    : m_groupId(groupId), m_startId(startId), m_count(count), m_loader(loader)
{
}

void AttentionMessageLoadTask::process()
{
    m_result = XmppMessageStorage::instance()->loadAttentionMessages(m_groupId, m_startId, m_count);
}

void AttentionMessageLoadTask::finish()
{
    if (m_loader)
        m_loader->announce(this, m_result);
}

MessageSearchTask::MessageSearchTask(const QString &keyword, const QString &peerId, const QString &cursor,
                                     SearchReceiver receiver)
    : m_keyword(keyword), m_peerId(peerId), m_cursor(cursor), m_receiver(std::move(receiver))
{
}

void MessageSearchTask::process()
{
    m_results = XmppMessageStorage::instance()->searchMessages(m_keyword, m_peerId, m_cursor, m_pageSize, m_total,
                                                               Session::securityMode());
}

void MessageSearchTask::finish()
{
    if (m_receiver) {
        const bool firstPage = m_cursor.isEmpty();
        (*m_receiver)(firstPage, firstPage ? m_total : 0, m_results);
    }
}

}  // namespace Xmpp
