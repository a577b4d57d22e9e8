#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "xmpp/model/persistentbatch.h"

#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace Xmpp {

class Message;
class Peer;
struct DialogEntry;
struct SessionSeqInfo;

using MessagePtr = QSharedPointer<Message>;
using DialogMap = QMap<QString, QSharedPointer<DialogEntry>>;

// What other parts of the session learn of the store's changes. The
// session installs it; until then the steps are skipped.
class MessageStoreListener
{
public:
    virtual ~MessageStoreListener() = default;
    // A text message entered a chat: the topic registry reads its topics.
    virtual void textMessageAdded(const QString &content) = 0;
    // A pinned copy of the message may have to go.
    virtual void messageRemoved(const QString &peerId, const QString &uniqueId) = 0;
};

// The history's order, by time and then by the server's number: true when
// the message belongs above (after) the cursor.
bool placedAbove(const Message *message, const Message *cursor);

// The owner of the message objects that the interface and the session work
// with. One object per unique id, restored from the message database on
// first use, and three chains per peer kept in the messages' own link
// properties: the history (prev/next, newest = the peer's lastMessage), the
// unread received messages (prevUnread/nextUnread, oldest =
// firstUnreadMessage) and a group's attention messages
// (prevAttention/nextAttention, newest = lastAttention). The history's
// order is also kept in ordered keys per chat (historyorder.h), so that a
// message older than the newest finds its place by a seek.
//
// Threads: used from the GUI thread and the loading workers. One recursive
// store lock covers the cache and every chain change, so a look-up never
// meets an insertion; the throttle and status tables have their own locks,
// never held with it. Messages made off the GUI thread move there before
// they enter the cache.
class XmppMessageStorage
{
public:
    static XmppMessageStorage *instance();
    static void setListener(MessageStoreListener *listener);

    // Messages filed together, as one: from its start to its end a run holds
    // the store for its thread, so that no other thread's chain change falls
    // between its messages, and every entry the thread writes gathers in one
    // batch per database (see PersistentBatchScope). The end commits them,
    // each message with its links, before the store is let go; a failed
    // commit writes nothing of the run (or, when only the info database
    // fails, none of the anchors leading into it). A run inside another one
    // (or inside a batch scope) joins it. A run whose commit goes behind
    // (PersistentBatchScope::Commit::Behind) lets the store go once its
    // batches are handed to the databases' writer; whoever reads them then
    // waits for them (Local::writeBehind).
    class FilingRun
    {
    public:
        explicit FilingRun(PersistentBatchScope::Commit commit = PersistentBatchScope::Commit::Now);
        ~FilingRun();
        FilingRun(const FilingRun &) = delete;
        FilingRun &operator=(const FilingRun &) = delete;

        // Commits now and lets the store go; true when every batch was
        // written (a joined run leaves that to the outer one).
        bool end();
        // Runs the work once this thread's outermost run has ended: what the
        // work's receivers read of the database is then written. At once
        // when no run is open. Works run in the order they were given.
        static void afterEnd(std::function<void()> work);

    private:
        std::unique_ptr<PersistentBatchScope> m_batch;
        bool m_open = true;
    };

    // The cached object, or one restored from the database (a message still
    // being sent or downloaded when the program stopped comes back failed);
    // null for an empty id or one with nothing stored.
    Message *message(const QString &uniqueId);
    // The cached object, which may have been filed in an open run and not
    // be written yet; null when none is cached (nothing is read).
    Message *cachedMessage(const QString &uniqueId);
    // Caches the message under its own unique id; the store owns it then.
    void insert(const QString &uniqueId, Message *message);
    // Caches the message and links it into the peer's chains (tips messages
    // without the checks of the peer). What this changes is written as one
    // commit per database; a caller that fills a new message inside its own
    // batch scope has the message's entries join those commits.
    void addMessage(const QString &peerId, Message *message);
    // A local notice in the chat, added like any message; null for an
    // empty peer, type 0, an id already stored or a factory failure. Empty
    // timestamp and sequence texts keep the factory's time and no number.
    Message *createTipsMessage(const QString &peerId, int tipsType, const QString &uniqueId, const QString &source,
                               const QString &sourceNick, const QString &target, const QString &targetNick, bool sw,
                               const QString &info, const QString &timestamp, const QString &seqNo);
    // Only the attention chain of a group.
    void addAttentionMessage(const QString &peerId, Message *message);
    // Unlinks the message and drops its stored entries; the object stays
    // valid until clear.
    void removeMessage(const QString &peerId, const QString &uniqueId);
    // An empty list removes the whole chat history of the peer.
    void removeMessages(const QString &peerId, const QStringList &uniqueIds);
    // The messages of the senders older than the time (ms since the epoch).
    void removeMessagesFrom(const QString &peerId, const QStringList &senders, qint64 beforeMs);
    // Their ids, newest first, without removing them.
    QStringList messagesFrom(const QString &peerId, const QStringList &senders, qint64 beforeMs);
    void clear();

    // By the peer's sequence index.
    Message *messageBySeq(const QString &peerId, quint64 seqNo);
    // The first message with a sequence number from the id on, towards
    // older (backward) or newer messages.
    Message *nearestSequenced(const QString &uniqueId, bool backward);
    // The first message from the start through the stop one, along next or
    // prev, that has a sequence number and a server status time not later
    // than the bound (ms); null when the chain ends or breaks first.
    Message *findSequencedForward(const QString &startId, const QString &stopId, quint64 boundMs);
    Message *findSequencedBackward(const QString &startId, const QString &stopId, quint64 boundMs);

    // A property without restoring the message when it is not cached.
    QVariant propertyValue(const QString &uniqueId, const QString &name, bool useCache);
    bool isSecurity(const QString &uniqueId);
    QString prevOf(const QString &uniqueId);
    bool isStored(const QString &uniqueId);
    // Every cached message, newest first, held for the search's run.
    QVector<MessagePtr> rebuildSearchList();

    // One entry per listed chat with a stored last message (outside security
    // mode only the customer-service chat and the account's own), and the
    // account's own chat in security mode even when empty.
    DialogMap loadDialogs(bool securityMode);
    // Each listed chat's newest sequence number; the account's own chat
    // always, with 0 when none of its messages has one.
    QList<QSharedPointer<SessionSeqInfo>> sessionSeqInfos();

    // A page of the history from the start shifted by offset (negative:
    // newer), newest first; outside security mode it ends before the first
    // security message, and tips stay out where the group hides them. A
    // page towards older messages also ends at a gap: a numbered message
    // more than one below the numbered one above it, while the server's
    // answers do not cover every number between them. Then the chat view
    // asks the server for an older page instead.
    QVector<QString> loadMessages(const QString &peerId, const QString &startId, int offset, int count,
                                  bool securityMode);
    // The server answered a page of the chat's history for the numbers from
    // lowest to highest: what of them it did not send it does not hold
    // either, and paging passes a gap once answers cover all of it.
    void markStretchAnswered(const QString &peerId, quint64 lowest, quint64 highest);
    // The lowest number of the answered stretch that runs on directly below
    // the number above, above itself when the number below it is not
    // answered: the next older page is asked for from below that.
    quint64 answeredDownTo(const QString &peerId, quint64 above);
    // A group's attention messages from the start (its newest when empty).
    QStringList loadAttentionMessages(const QString &groupId, const QString &startId, int count);
    // A page of matches after the cursor in one chat (or all loaded messages
    // without a peer); each match counts, and the first page goes on
    // counting past a full page.
    QVector<MessagePtr> searchMessages(const QString &keyword, const QString &peerId, const QString &cursor,
                                       int pageSize, int &counter, bool securityMode);
    // The sender's names or the message text hold the trimmed keyword.
    bool messageMatches(const Message *message, const QString &keyword);
    // The chat's unread received messages up to the bound (0: its newest
    // message's time), oldest first.
    QStringList unreadMessages(const QString &peerId, qint64 boundMs);
    // The oldest message the chat counts as unread, by the peer's count from
    // the newest end of the unread chain; empty when none is counted. Older
    // history filed from the server stays unread on the chain uncounted, so
    // the chain's first message need not be where the new ones start.
    QString firstCountedUnread(const QString &peerId);
    void confirmRead(const QString &peerId, const QString &uniqueId);
    void setMessageRead(Message *message);
    void setAttention(const QString &uniqueId);
    void clearAttention(const QString &uniqueId);
    QString nearestSequencedAttention(const QString &uniqueId, bool backward);

    // The text messages of a topic from the start on towards older ones.
    // With a sender, that sender's messages of every kind but tips instead,
    // whatever their topic.
    QVector<QString> loadTopicMessages(const QString &topic, const QString &startId, int count,
                                       const QString &sender = QString());
    // The topic's messages, oldest first, as text lines in UTF-8 with a byte
    // order mark; the path, or an empty text when the peer, the topic or the
    // file fails.
    QString exportTopic(const QString &peerId, const QString &topic, const QString &path);

    // At most one request per key each 60000 ms.
    bool isRecentlyRequested(const QString &key) const;
    bool isRecentlyRequested(const QString &key, qint64 nowMs) const;
    void stampRequest(const QString &key);
    void stampRequest(const QString &key, qint64 nowMs);
    void clearRequested();

    // The status number given with a received chat element, by stanza id;
    // take returns -1 when there is none and removes the entry. A status
    // not taken back within the next kServerStatusLimit ones is let go:
    // its record went elsewhere or was dropped.
    static constexpr int kServerStatusLimit = 50000;
    void setServerStatus(const QString &stanzaId, int status);
    int takeServerStatus(const QString &stanzaId);

    struct Chain;

private:
    XmppMessageStorage() = default;
    Message *findSequenced(const QString &startId, const QString &stopId, quint64 boundMs, bool forward);

    // With the store lock held.
    Message *messageLocked(const QString &uniqueId);
    // Caches a message its peer may hold (any tips message); the peer, or
    // null when the message stays out.
    Peer *admitLocked(const QString &peerId, Message *message);
    // The chat's newest message, its anchor mended first where the info
    // database missed a change the message database took: moved on to a
    // stored newer one its next link leads to and that links back, or,
    // naming a removed one, to the newest of the chat's order entries.
    Message *newestLocked(Peer *peer);
    void linkMessage(Peer *peer, Message *message);
    void linkUnread(Peer *peer, Message *message);
    // The unread message that the one of the time goes before, when it is
    // the last one linked or one of the few after it; null otherwise.
    Message *unreadPlaceNearLast(Peer *peer, const Message *message, qint64 time);
    void linkAttention(Peer *peer, Message *message);
    void unlinkAll(Peer *peer, Message *message);
    void unlinkHistory(Peer *peer, Message *message);
    // A chat's chain starting again drops what placed messages in the old.
    void forgetFormerChain(Peer *peer);
    // A page of older messages comes one after the other, each beside the
    // one before: the place next to the message last placed below the
    // chat's newest, when it is that one's; false, placing nothing, when not.
    bool placeBesideLastOlder(Peer *peer, Message *message);
    // The place of a message older than the chat's newest one, found by a
    // seek in the chat's order entries (made first for a chat of an older
    // database); false, placing nothing, when the entries lead nowhere.
    bool placeByOrder(Peer *peer, Message *message);
    // The first message the seek's entries lead to that is in the chain
    // under its current place; entries found otherwise are mended.
    Message *orderedMessage(Peer *peer, const Message *message, const std::function<QString()> &seek);
    bool historyOrdered(Peer *peer);
    void markHistoryOrdered(Peer *peer);
    void orderHistory(Peer *peer);
    void unlinkUnreadOf(Peer *peer, Message *message);
    void unlinkAttentionOf(Peer *peer, Message *message);
    // Puts the message beside the first message met from the chain's anchor
    // on for which placeBeside holds, or at the chain's far end.
    void link(Peer *peer, Message *message, const Chain &chain,
              const std::function<bool(const Message *cursor)> &placeBeside);
    void unlink(Peer *peer, Message *message, const Chain &chain);
    // Puts the message next to the cursor, on the side of the chain's anchor.
    void placeAnchorSide(Peer *peer, Message *message, const Chain &chain, Message *cursor);
    void placeAtFarEnd(Message *message, const Chain &chain, Message *farEnd);
    QStringList historyIds(Peer *peer);

    QRecursiveMutex m_storeLock;
    QHash<QString, MessagePtr> m_cache;
    // Removed or replaced messages, kept alive for pointers the interface
    // still holds; by object, so that one filed again keeps its one owner.
    QHash<const Message *, MessagePtr> m_removed;
    // Per peer, the stretches of numbers the server answered pages for, by
    // their lowest number to their highest; stretches that meet are one.
    QHash<QString, QMap<quint64, quint64>> m_answeredStretches;
    // Per chat, the message last placed below its newest: a hint, checked
    // before use.
    QHash<QString, QString> m_lastOlder;
    // Per chat, whether its order entries are complete (its mark is held).
    QHash<QString, bool> m_orderedChats;
    // Per peer, the unread message last linked at the newest end: a hint,
    // checked before use.
    QHash<QString, QString> m_newestUnread;
    // Per peer, the unread message last linked: a hint, checked before use.
    QHash<QString, QString> m_lastUnread;

    mutable QMutex m_throttleLock;
    QHash<QString, qint64> m_requested;

    QMutex m_statusLock;
    struct NotedStatus
    {
        int status = 0;
        quint64 serial = 0;
    };
    QHash<QString, NotedStatus> m_serverStatus;
    // The ids noted, oldest first, with the serial of each noting: an id
    // noted again is let go only by its latest one.
    std::deque<std::pair<QString, quint64>> m_statusOrder;
    quint64 m_statusSerial = 0;
};

}  // namespace Xmpp
