#include "xmpp/store/messagestore.h"

#include "storage/localdatabase.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "core/logs.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/store/historyorder.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

namespace Xmpp {

namespace {

const qint64 kRequestWindowMs = 60000;

std::atomic<MessageStoreListener *> listenerInstalled{nullptr};

bool sequenced(const Message *message) { return message->seqNo() > 0; }

}  // namespace

// The server stamps a burst of messages with the same millisecond, so among
// those its numbers keep the order, whatever order they arrive in. A message
// without a number goes above everything: it is the newest the user sent or
// was told.
bool placedAbove(const Message *message, const Message *cursor)
{
    if (!sequenced(message))
        return true;
    const qint64 time = message->timeMs();
    const qint64 cursorTime = cursor->timeMs();
    return time > cursorTime || (time == cursorTime && message->seqNo() >= cursor->seqNo());
}

namespace {

QString orderKey(const QString &chat, const Message *message)
{
    return HistoryOrder::entryKey(chat, message->timeMs(), message->seqNo(), message->uniqueId());
}

// The chat's entry of the latest time and number; empty when it has none.
QString lastOrderEntry(const QString &chat)
{
    // '~' sorts after every digit of an entry's time.
    return HistoryOrder::entryBelow(chat, HistoryOrder::markKey(chat) + QStringLiteral(":~"));
}

// A message belongs to the GUI thread, so that queued calls still reach it
// after the worker that restored it has ended; it can only be moved from the
// thread it belongs to.
void adoptOnGuiThread(Message *message)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && message->thread() != app->thread() && message->thread() == QThread::currentThread())
        message->moveToThread(app->thread());
}

// Deleted on its own thread, after any call already queued to it.
void disposeMessage(Message *message)
{
    if (message->thread() == QThread::currentThread())
        delete message;
    else
        message->deleteLater();
}

MessagePtr own(Message *message)
{
    adoptOnGuiThread(message);
    return MessagePtr(message, disposeMessage);
}

// Older databases wrote the index of numbers from 2^31 to 2^32 - 1 under
// the negative int the number then was.
QString olderIndexNumber(quint64 seqNo)
{
    if (seqNo < (quint64(1) << 31) || seqNo >= (quint64(1) << 32))
        return QString();
    return QString::number(qint32(quint32(seqNo)));
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// This thread's open filing runs and what waits for the outermost one's end.
struct RunState {
    int depth = 0;
    std::vector<std::function<void()>> afterEnd;
};

thread_local RunState runs;

}  // namespace

XmppMessageStorage::FilingRun::FilingRun(PersistentBatchScope::Commit commit)
{
    instance()->m_storeLock.lock();
    m_batch = std::make_unique<PersistentBatchScope>(commit);
    ++runs.depth;
}

XmppMessageStorage::FilingRun::~FilingRun() { end(); }

bool XmppMessageStorage::FilingRun::end()
{
    if (!m_open)
        return true;
    m_open = false;
    const bool written = m_batch->commit();
    m_batch.reset();
    instance()->m_storeLock.unlock();
    if (--runs.depth > 0)
        return written;
    // A work may open a run of its own and give more work: that runs at
    // that run's end.
    std::vector<std::function<void()>> works;
    works.swap(runs.afterEnd);
    for (const std::function<void()> &work : works)
        work();
    return written;
}

void XmppMessageStorage::FilingRun::afterEnd(std::function<void()> work)
{
    if (runs.depth == 0)
        work();
    else
        runs.afterEnd.push_back(std::move(work));
}

XmppMessageStorage *XmppMessageStorage::instance()
{
    static XmppMessageStorage *store = new XmppMessageStorage;
    return store;
}

void XmppMessageStorage::setListener(MessageStoreListener *listener) { listenerInstalled.store(listener); }

Message *XmppMessageStorage::message(const QString &uniqueId)
{
    QMutexLocker lock(&m_storeLock);
    return messageLocked(uniqueId);
}

Message *XmppMessageStorage::cachedMessage(const QString &uniqueId)
{
    QMutexLocker lock(&m_storeLock);
    return m_cache.value(uniqueId).data();
}

Message *XmppMessageStorage::messageLocked(const QString &uniqueId)
{
    if (uniqueId.isEmpty())
        return nullptr;
    auto found = m_cache.constFind(uniqueId);
    if (found != m_cache.constEnd())
        return found.value().data();
    auto *loaded = new Message(uniqueId);
    if (!loaded->loadFromDatabase()) {
        delete loaded;
        return nullptr;
    }
    // Still being sent or downloaded when the program stopped: failed now.
    if (loaded->state() == Message::Inprogress || loaded->state() == Message::Downloading)
        loaded->setState(Message::Error);
    m_cache.insert(uniqueId, own(loaded));
    return loaded;
}

void XmppMessageStorage::insert(const QString &uniqueId, Message *message)
{
    if (uniqueId.isEmpty() || !message)
        return;
    QMutexLocker lock(&m_storeLock);
    MessagePtr &slot = m_cache[message->uniqueId()];
    if (slot.data() == message)
        return;
    // A different object of the same id stays valid for its holders.
    if (slot)
        m_removed.insert(slot.data(), slot);
    // A removed message filed again (a status that burnt it on its way in)
    // is already owned: a second owner would free it twice.
    const MessagePtr kept = m_removed.take(message);
    slot = kept ? kept : own(message);
}

Peer *XmppMessageStorage::admitLocked(const QString &peerId, Message *message)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    if (message->type() != Message::Tips) {
        if (!peers->peer(peerId) || !peers->isMessageFromKnownPeer(message))
            return nullptr;
    }
    // Another thread may have restored the stored entries of this id in the
    // meantime; the object being added is the one the chains and the
    // caller share, the other stays valid for its holders.
    if (m_cache.value(message->uniqueId()).data() != message)
        insert(peerId, message);
    return peers->peer(peerId);
}

void XmppMessageStorage::addMessage(const QString &peerId, Message *message)
{
    if (!message)
        return;
    QString topicText;
    {
        QMutexLocker lock(&m_storeLock);
        // The message, its neighbours and the peer's anchors go out as one
        // write per database, before the lock is released.
        PersistentBatchScope batch;
        if (Peer *peer = admitLocked(peerId, message)) {
            linkMessage(peer, message);
            linkUnread(peer, message);
            if (peer->isGroup() && message->attention())
                linkAttention(peer, message);
            if (message->type() == Message::Text)
                topicText = message->content();
        }
    }
    if (!topicText.isNull())
        if (MessageStoreListener *listener = listenerInstalled.load())
            listener->textMessageAdded(topicText);
}

void XmppMessageStorage::addAttentionMessage(const QString &peerId, Message *message)
{
    if (!message)
        return;
    QMutexLocker lock(&m_storeLock);
    PersistentBatchScope batch;
    Peer *peer = admitLocked(peerId, message);
    if (peer && peer->isGroup() && message->attention())
        linkAttention(peer, message);
}

// One chain of a peer: the link that leads from its anchor into the chain
// (towards older messages for the history) and the link back.
struct XmppMessageStorage::Chain {
    QString (Message::*toward)() const;
    void (Message::*setToward)(const QString &);
    QString (Message::*back)() const;
    void (Message::*setBack)(const QString &);
    QString (*anchor)(Peer *);
    void (*setAnchor)(Peer *, const QString &);
};

namespace {

using Chain = XmppMessageStorage::Chain;

const Chain kHistory{&Message::prev, &Message::setPrev, &Message::next, &Message::setNext,
                     [](Peer *peer) { return peer->lastMessage(); },
                     [](Peer *peer, const QString &id) { peer->setLastMessage(id); }};
const Chain kUnread{&Message::nextUnread, &Message::setNextUnread, &Message::prevUnread, &Message::setPrevUnread,
                    [](Peer *peer) { return peer->firstUnreadMessage(); },
                    [](Peer *peer, const QString &id) { peer->setFirstUnreadMessage(id); }};
const Chain kAttention{&Message::prevAttention, &Message::setPrevAttention, &Message::nextAttention,
                       &Message::setNextAttention,
                       [](Peer *peer) { return peer->asGroup()->lastAttention(); },
                       [](Peer *peer, const QString &id) { peer->asGroup()->setLastAttention(id); }};

}  // namespace

void XmppMessageStorage::link(Peer *peer, Message *message, const Chain &chain,
                              const std::function<bool(const Message *cursor)> &placeBeside)
{
    unlink(peer, message, chain);
    Message *cursor = messageLocked(chain.anchor(peer));
    if (!cursor) {
        chain.setAnchor(peer, message->uniqueId());
        return;
    }
    // A link back to a message met already (a damaged chain) ends the walk:
    // the message then closes the chain where the walk ended.
    QSet<const Message *> passed;
    while (true) {
        if (placeBeside(cursor)) {
            placeAnchorSide(peer, message, chain, cursor);
            return;
        }
        passed.insert(cursor);
        Message *nextCursor = messageLocked((cursor->*chain.toward)());
        if (passed.contains(nextCursor))
            nextCursor = nullptr;
        if (!nextCursor)
            break;
        cursor = nextCursor;
    }
    placeAtFarEnd(message, chain, cursor);
}

void XmppMessageStorage::placeAnchorSide(Peer *peer, Message *message, const Chain &chain, Message *cursor)
{
    const QString beyond = (cursor->*chain.back)();
    (message->*chain.setToward)(cursor->uniqueId());
    (message->*chain.setBack)(beyond);
    if (Message *neighbour = messageLocked(beyond))
        (neighbour->*chain.setToward)(message->uniqueId());
    (cursor->*chain.setBack)(message->uniqueId());
    if (chain.anchor(peer) == cursor->uniqueId())
        chain.setAnchor(peer, message->uniqueId());
}

// Beyond every message of the chain: its new far end.
void XmppMessageStorage::placeAtFarEnd(Message *message, const Chain &chain, Message *farEnd)
{
    (message->*chain.setBack)(farEnd->uniqueId());
    (farEnd->*chain.setToward)(message->uniqueId());
}

void XmppMessageStorage::unlink(Peer *peer, Message *message, const Chain &chain)
{
    const QString toward = (message->*chain.toward)();
    const QString back = (message->*chain.back)();
    Message *inward = messageLocked(toward);
    if (inward)
        (inward->*chain.setBack)(back);
    if (Message *outward = messageLocked(back))
        (outward->*chain.setToward)(toward);
    if (!toward.isEmpty())
        (message->*chain.setToward)(QString());
    if (!back.isEmpty())
        (message->*chain.setBack)(QString());
    if (chain.anchor(peer) == message->uniqueId())
        chain.setAnchor(peer, inward ? toward : QString());
}

// The message database is written before the info database that holds the
// chat's anchor: a failed info write, or a process that died between the
// two, leaves the anchor below messages the chain already holds (placed
// under it, they would never be read again, while their stored entries keep
// the server's copies out as duplicates), or naming a newest that was
// removed (the chat would start a chain of its own with its next message,
// and the stored one below would be out of reach).
Message *XmppMessageStorage::newestLocked(Peer *peer)
{
    Message *newest = messageLocked(peer->lastMessage());
    if (!newest && !peer->lastMessage().isEmpty() && historyOrdered(peer)) {
        // Any message of the chain leads to its newest; the order entries
        // name them, the removed one's went with its entries.
        const QString chat = peer->name();
        const QString key = lastOrderEntry(chat);
        if (!key.isEmpty())
            newest = messageLocked(HistoryOrder::idOf(chat, key));
    }
    if (!newest)
        return nullptr;
    QSet<const Message *> passed{newest};
    Message *newer = nullptr;
    while ((newer = messageLocked(newest->next())) && !passed.contains(newer)
           && newer->prev() == newest->uniqueId()) {
        passed.insert(newer);
        newest = newer;
    }
    if (newest->uniqueId() != peer->lastMessage()) {
        LOG_WARNING(QStringLiteral("newest message of %1 moved from %2 to %3, stored above it")
                        .arg(peer->name(), peer->lastMessage(), newest->uniqueId()));
        peer->setLastMessage(newest->uniqueId());
    }
    return newest;
}

void XmppMessageStorage::linkMessage(Peer *peer, Message *message)
{
    unlinkHistory(peer, message);
    Message *newest = newestLocked(peer);
    if (!newest) {
        // A chain of one: its order entries are complete with its own.
        forgetFormerChain(peer);
        if (!historyOrdered(peer))
            markHistoryOrdered(peer);
        peer->setLastMessage(message->uniqueId());
    } else if (placedAbove(message, newest)) {
        placeAnchorSide(peer, message, kHistory, newest);
    } else if (placeBesideLastOlder(peer, message) || placeByOrder(peer, message)) {
        m_lastOlder.insert(peer->name(), message->uniqueId());
    } else {
        link(peer, message, kHistory, [message](const Message *cursor) { return placedAbove(message, cursor); });
    }
    if (historyOrdered(peer))
        HistoryOrder::put(orderKey(peer->name(), message));
}

// A chat that lost its newest (a group left and joined again clears its
// properties) keeps its former chain's messages stored: their order entries
// and the place last found among them would draw the new chain's messages
// into the old one, out of reach of its newest.
void XmppMessageStorage::forgetFormerChain(Peer *peer)
{
    const QString chat = peer->name();
    m_lastOlder.remove(chat);
    if (!historyOrdered(peer))
        return;
    for (QString key = lastOrderEntry(chat); !key.isEmpty(); key = HistoryOrder::entryBelow(chat, key))
        HistoryOrder::remove(key);
}

bool XmppMessageStorage::placeBesideLastOlder(Peer *peer, Message *message)
{
    Message *last = m_cache.value(m_lastOlder.value(peer->name())).data();
    if (!last || last == message || (last->next().isEmpty() && peer->lastMessage() != last->uniqueId()))
        return false;
    if (placedAbove(message, last)) {
        Message *next = messageLocked(last->next());
        if (!next || next == message || placedAbove(message, next))
            return false;
        placeAnchorSide(peer, message, kHistory, last);
        return true;
    }
    Message *prev = messageLocked(last->prev());
    if (prev && prev != message && placedAbove(message, prev)) {
        placeAnchorSide(peer, message, kHistory, prev);
        return true;
    }
    if (prev || !last->prev().isEmpty())
        return false;
    placeAtFarEnd(message, kHistory, last);
    return true;
}

bool XmppMessageStorage::placeByOrder(Peer *peer, Message *message)
{
    if (!historyOrdered(peer))
        orderHistory(peer);
    const QString chat = peer->name();
    const QString bound = HistoryOrder::boundAfter(chat, message->timeMs(), message->seqNo());
    QSet<const Message *> passed;
    if (Message *below = orderedMessage(peer, message, [&] { return HistoryOrder::entryBelow(chat, bound); })) {
        // What the entries miss (a message numbered after it was filed, or
        // one another thread filed in a batch not yet written) lies
        // between the message below and its place.
        Message *next = nullptr;
        while ((next = messageLocked(below->next())) && next != message && placedAbove(message, next)) {
            if (passed.contains(next))
                return false;
            passed.insert(next);
            below = next;
        }
        placeAnchorSide(peer, message, kHistory, below);
        return true;
    }
    Message *oldest = orderedMessage(peer, message, [&] { return HistoryOrder::firstEntry(chat); });
    if (!oldest)
        return false;
    Message *prev = nullptr;
    while ((prev = messageLocked(oldest->prev())) && prev != message && !placedAbove(message, prev)) {
        if (passed.contains(prev))
            return false;
        passed.insert(prev);
        oldest = prev;
    }
    if (prev && prev != message)
        placeAnchorSide(peer, message, kHistory, prev);
    else
        placeAtFarEnd(message, kHistory, oldest);
    return true;
}

Message *XmppMessageStorage::orderedMessage(Peer *peer, const Message *message, const std::function<QString()> &seek)
{
    const QString chat = peer->name();
    for (QString key = seek(); !key.isEmpty(); key = seek()) {
        Message *found = messageLocked(HistoryOrder::idOf(chat, key));
        const bool linked = found && found != message
                            && (!found->next().isEmpty() || peer->lastMessage() == found->uniqueId());
        if (linked) {
            const QString current = orderKey(chat, found);
            if (current == key)
                return found;
            // Numbered or stamped again since its entry was made.
            HistoryOrder::put(current);
        }
        // An entry of a message gone from the chain, or under its former
        // place: out of the way, and the seek is made again.
        HistoryOrder::remove(key);
    }
    return nullptr;
}

bool XmppMessageStorage::historyOrdered(Peer *peer)
{
    const QString chat = peer->name();
    auto found = m_orderedChats.constFind(chat);
    if (found != m_orderedChats.constEnd())
        return found.value();
    const bool ordered = HistoryOrder::holds(HistoryOrder::markKey(chat));
    m_orderedChats.insert(chat, ordered);
    return ordered;
}

void XmppMessageStorage::markHistoryOrdered(Peer *peer)
{
    HistoryOrder::put(HistoryOrder::markKey(peer->name()));
    m_orderedChats.insert(peer->name(), true);
}

// A chat an older database holds: its chain walked once, reading only the
// entries the order needs of what is not restored, and every entry written
// with the mark in the same commit.
void XmppMessageStorage::orderHistory(Peer *peer)
{
    const QString chat = peer->name();
    const QString seqNoName = QStringLiteral("seqNo");
    const QString timestampName = QStringLiteral("timestamp");
    const QString prevName = QStringLiteral("prev");
    QSet<QString> seen;
    for (QString id = peer->lastMessage(); !id.isEmpty() && !seen.contains(id);) {
        seen.insert(id);
        if (Message *cached = m_cache.value(id).data()) {
            HistoryOrder::put(orderKey(chat, cached));
            id = cached->prev();
            continue;
        }
        const QVariant timestamp = propertyValue(id, timestampName, false);
        if (!timestamp.isValid())
            break;
        bool ok = false;
        const qint64 time = timestamp.toString().toLongLong(&ok, 10);
        const quint64 seqNo = propertyValue(id, seqNoName, false).toULongLong();
        HistoryOrder::put(HistoryOrder::entryKey(chat, ok ? time : 0, seqNo, id));
        id = propertyValue(id, prevName, false).toString();
    }
    markHistoryOrdered(peer);
    LOG_INFO(QStringLiteral("history order of %1 made for %2 messages").arg(chat).arg(seen.size()));
}

namespace {

// How far on from the unread message last linked a place is looked for.
constexpr int kUnreadStepsNearLast = 64;

bool inUnreadChain(Peer *peer, const Message *message)
{
    return !message->prevUnread().isEmpty() || peer->firstUnreadMessage() == message->uniqueId();
}

}  // namespace

void XmppMessageStorage::linkUnread(Peer *peer, Message *message)
{
    if (message->dir() != Message::Recv || message->readState() != Message::Unread)
        return;
    const qint64 time = message->timeMs();
    const QString id = message->uniqueId();
    // A catch-up brings thousands of unread messages, one after the other,
    // often stamped in one millisecond and older than those the sign-in
    // brought: the walk from the oldest unread one would make it quadratic.
    // The newest unread one and the one last linked are remembered, and used
    // when they still hold their places.
    unlink(peer, message, kUnread);
    Message *newest = messageLocked(m_newestUnread.value(peer->name()));
    if (newest && newest != message && newest->nextUnread().isEmpty() && inUnreadChain(peer, newest)
        && newest->timeMs() < time) {
        message->setPrevUnread(newest->uniqueId());
        newest->setNextUnread(id);
    } else if (Message *before = unreadPlaceNearLast(peer, message, time)) {
        placeAnchorSide(peer, message, kUnread, before);
    } else {
        link(peer, message, kUnread, [time](const Message *cursor) { return cursor->timeMs() >= time; });
    }
    if (message->nextUnread().isEmpty())
        m_newestUnread.insert(peer->name(), id);
    m_lastUnread.insert(peer->name(), id);
}

Message *XmppMessageStorage::unreadPlaceNearLast(Peer *peer, const Message *message, qint64 time)
{
    Message *last = messageLocked(m_lastUnread.value(peer->name()));
    if (!last || last == message || !inUnreadChain(peer, last))
        return nullptr;
    // The walk places the message before the first one of its time or
    // later; in the chain, kept in time order, that is the one of its time
    // or later whose older neighbour is older. Between the last one and that
    // place there may stand the rest of the last one's millisecond (a later
    // arrival went before the earlier ones): a few steps on, not a walk.
    Message *candidate = last;
    for (int steps = 0; candidate && candidate->timeMs() < time; ++steps) {
        if (steps == kUnreadStepsNearLast)
            return nullptr;
        candidate = messageLocked(candidate->nextUnread());
    }
    if (!candidate)
        return nullptr;
    if (peer->firstUnreadMessage() == candidate->uniqueId())
        return candidate;
    const Message *older = messageLocked(candidate->prevUnread());
    return older && older->timeMs() < time ? candidate : nullptr;
}

void XmppMessageStorage::linkAttention(Peer *peer, Message *message)
{
    if (!peer->isGroup())
        return;
    const qint64 time = message->timeMs();
    link(peer, message, kAttention, [time](const Message *cursor) { return cursor->timeMs() <= time; });
}

void XmppMessageStorage::unlinkHistory(Peer *peer, Message *message)
{
    const bool linked = !message->next().isEmpty() || peer->lastMessage() == message->uniqueId();
    unlink(peer, message, kHistory);
    if (linked && historyOrdered(peer))
        HistoryOrder::remove(orderKey(peer->name(), message));
}

void XmppMessageStorage::unlinkUnreadOf(Peer *peer, Message *message) { unlink(peer, message, kUnread); }

void XmppMessageStorage::unlinkAttentionOf(Peer *peer, Message *message)
{
    if (peer->isGroup())
        unlink(peer, message, kAttention);
}

void XmppMessageStorage::unlinkAll(Peer *peer, Message *message)
{
    unlinkHistory(peer, message);
    unlinkUnreadOf(peer, message);
    unlinkAttentionOf(peer, message);
}

void XmppMessageStorage::removeMessage(const QString &peerId, const QString &uniqueId)
{
    {
        QMutexLocker lock(&m_storeLock);
        Peer *peer = XmppPeerStorage::instance()->peer(peerId);
        if (!peer)
            return;
        Message *message = messageLocked(uniqueId);
        if (!message)
            return;
        // The neighbours' links, the order entry and the message's own
        // entries go in one write.
        PersistentBatchScope batch;
        unlinkAll(peer, message);
        m_removed.insert(message, m_cache.take(uniqueId));
        // Through the batch: a run may hold the index entry's put yet.
        if (sequenced(message)) {
            PersistentBatchScope::remove(StoreDatabase::Message,
                                         Message::sequenceIndexKey(peerId, QString::number(message->seqNo())));
            const QString older = olderIndexNumber(message->seqNo());
            if (!older.isEmpty())
                PersistentBatchScope::remove(StoreDatabase::Message, Message::sequenceIndexKey(peerId, older));
        }
        message->removeAllProperties();
    }
    stampRequest(uniqueId);
    if (MessageStoreListener *listener = listenerInstalled.load())
        listener->messageRemoved(peerId, uniqueId);
}

QStringList XmppMessageStorage::historyIds(Peer *peer)
{
    QStringList ids;
    // A link back to a message met already ends the walk.
    QSet<QString> seen;
    Message *cursor = messageLocked(peer->lastMessage());
    while (cursor && !seen.contains(cursor->uniqueId())) {
        seen.insert(cursor->uniqueId());
        ids.append(cursor->uniqueId());
        cursor = messageLocked(cursor->prev());
    }
    return ids;
}

void XmppMessageStorage::removeMessages(const QString &peerId, const QStringList &uniqueIds)
{
    QStringList ids;
    {
        QMutexLocker lock(&m_storeLock);
        Peer *peer = XmppPeerStorage::instance()->peer(peerId);
        if (!peer)
            return;
        if (uniqueIds.isEmpty())
            ids = historyIds(peer);
        else
            for (const QString &id : uniqueIds)
                if (!id.isEmpty())
                    ids.append(id);
    }
    for (const QString &id : qAsConst(ids))
        removeMessage(peerId, id);
}

void XmppMessageStorage::removeMessagesFrom(const QString &peerId, const QStringList &senders, qint64 beforeMs)
{
    for (const QString &id : messagesFrom(peerId, senders, beforeMs))
        removeMessage(peerId, id);
}

QStringList XmppMessageStorage::messagesFrom(const QString &peerId, const QStringList &senders, qint64 beforeMs)
{
    QStringList ids;
    QMutexLocker lock(&m_storeLock);
    Peer *peer = XmppPeerStorage::instance()->peer(peerId);
    if (!peer)
        return ids;
    // One walk of the chain: a whole chat's messages are many.
    const QSet<QString> from(senders.begin(), senders.end());
    for (const QString &id : historyIds(peer)) {
        Message *message = messageLocked(id);
        if (message && from.contains(message->src()) && message->timeMs() < beforeMs)
            ids.append(id);
    }
    return ids;
}

void XmppMessageStorage::clear()
{
    QHash<QString, MessagePtr> cache;
    QHash<const Message *, MessagePtr> removed;
    {
        QMutexLocker lock(&m_storeLock);
        cache.swap(m_cache);
        removed.swap(m_removed);
        m_newestUnread.clear();
        m_lastUnread.clear();
        m_answeredStretches.clear();
        m_orderedChats.clear();
        m_lastOlder.clear();
    }
    {
        // What the server said to the account that leaves is not the next one's.
        QMutexLocker lock(&m_statusLock);
        m_serverStatus.clear();
        m_statusOrder.clear();
    }
    // The objects go when the last holder (a running search) lets go.
}

Message *XmppMessageStorage::messageBySeq(const QString &peerId, quint64 seqNo)
{
    QString id = Local::messageDbGet(Message::sequenceIndexKey(peerId, QString::number(seqNo)), false).toString();
    if (id.isEmpty()) {
        const QString older = olderIndexNumber(seqNo);
        if (!older.isEmpty())
            id = Local::messageDbGet(Message::sequenceIndexKey(peerId, older), false).toString();
    }
    return message(id);
}

Message *XmppMessageStorage::nearestSequenced(const QString &uniqueId, bool backward)
{
    QMutexLocker lock(&m_storeLock);
    Message *cursor = messageLocked(uniqueId);
    QStringList seen;
    while (cursor && !sequenced(cursor)) {
        seen.append(cursor->uniqueId());
        const QString link = backward ? cursor->prev() : cursor->next();
        cursor = seen.contains(link) ? nullptr : messageLocked(link);
    }
    return cursor;
}

Message *XmppMessageStorage::findSequencedForward(const QString &startId, const QString &stopId, quint64 boundMs)
{
    return findSequenced(startId, stopId, boundMs, true);
}

Message *XmppMessageStorage::findSequencedBackward(const QString &startId, const QString &stopId, quint64 boundMs)
{
    return findSequenced(startId, stopId, boundMs, false);
}

Message *XmppMessageStorage::findSequenced(const QString &startId, const QString &stopId, quint64 boundMs, bool forward)
{
    QMutexLocker lock(&m_storeLock);
    Message *current = messageLocked(startId);
    QStringList seen;
    while (current) {
        // An unset status time (-1) is the largest unsigned time: never within.
        if (sequenced(current) && quint64(current->localUpdateTime()) <= boundMs)
            return current;
        if (current->uniqueId() == stopId)
            return nullptr;
        seen.append(current->uniqueId());
        const QString link = forward ? current->next() : current->prev();
        current = seen.contains(link) ? nullptr : messageLocked(link);
    }
    return nullptr;
}

QVariant XmppMessageStorage::propertyValue(const QString &uniqueId, const QString &name, bool useCache)
{
    {
        QMutexLocker lock(&m_storeLock);
        MessagePtr cached = m_cache.value(uniqueId);
        if (cached)
            return cached->property(name.toLatin1().constData());
    }
    const QVariant stored = Message::valueByIDAndValueName(uniqueId, name, useCache);
    // Older entries hold the sequence number as a signed 32-bit int.
    if (name == QLatin1String("seqNo") && stored.userType() == QMetaType::Int)
        return QVariant::fromValue(quint64(quint32(stored.toInt())));
    return stored;
}

bool XmppMessageStorage::isSecurity(const QString &uniqueId)
{
    return propertyValue(uniqueId, QStringLiteral("security"), true).toBool();
}

QString XmppMessageStorage::prevOf(const QString &uniqueId)
{
    return propertyValue(uniqueId, QStringLiteral("prev"), true).toString();
}

bool XmppMessageStorage::isStored(const QString &uniqueId) { return Message::cached(uniqueId); }

QVector<MessagePtr> XmppMessageStorage::rebuildSearchList()
{
    QVector<MessagePtr> list;
    {
        QMutexLocker lock(&m_storeLock);
        list.reserve(m_cache.size());
        for (const MessagePtr &message : qAsConst(m_cache))
            list.append(message);
    }
    // Messages of one millisecond by id, as the search has always listed them.
    std::sort(list.begin(), list.end(), [](const MessagePtr &a, const MessagePtr &b) {
        const qint64 timeA = a->timeMs();
        const qint64 timeB = b->timeMs();
        return timeA > timeB || (timeA == timeB && a->uniqueId() < b->uniqueId());
    });
    return list;
}

bool XmppMessageStorage::isRecentlyRequested(const QString &key) const { return isRecentlyRequested(key, nowMs()); }

bool XmppMessageStorage::isRecentlyRequested(const QString &key, qint64 now) const
{
    QMutexLocker lock(&m_throttleLock);
    auto found = m_requested.constFind(key);
    if (found == m_requested.constEnd())
        return false;
    const qint64 age = now - found.value();
    return age >= 0 && age < kRequestWindowMs;
}

void XmppMessageStorage::stampRequest(const QString &key) { stampRequest(key, nowMs()); }

void XmppMessageStorage::stampRequest(const QString &key, qint64 now)
{
    QMutexLocker lock(&m_throttleLock);
    m_requested.insert(key, now);
}

void XmppMessageStorage::clearRequested()
{
    QMutexLocker lock(&m_throttleLock);
    m_requested.clear();
}

void XmppMessageStorage::setServerStatus(const QString &stanzaId, int status)
{
    QMutexLocker lock(&m_statusLock);
    const quint64 serial = ++m_statusSerial;
    m_serverStatus.insert(stanzaId, {status, serial});
    m_statusOrder.emplace_back(stanzaId, serial);
    while (m_statusOrder.size() > size_t(kServerStatusLimit)) {
        const auto &[oldest, noted] = m_statusOrder.front();
        const auto found = m_serverStatus.find(oldest);
        if (found != m_serverStatus.end() && found->serial == noted)
            m_serverStatus.erase(found);
        m_statusOrder.pop_front();
    }
}

int XmppMessageStorage::takeServerStatus(const QString &stanzaId)
{
    QMutexLocker lock(&m_statusLock);
    auto found = m_serverStatus.find(stanzaId);
    if (found == m_serverStatus.end())
        return -1;
    const int status = found->status;
    m_serverStatus.erase(found);
    return status;
}

}  // namespace Xmpp
