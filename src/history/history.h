#pragma once

#include "gui/text/rich_text.h"
#include "history/message_cursor.h"

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class DialogRow;
class History;
class HistoryItem;

namespace Xmpp {
class Message;
class Peer;
}  // namespace Xmpp

// A run of consecutive items with positions relative to the run, so that a
// height change moves only the rest of one block and the blocks after it.
class HistoryItemBlock {
public:
    explicit HistoryItemBlock(History* history) : history(history) {}
    // Deletes the items it still holds.
    ~HistoryItemBlock();

    HistoryItemBlock(const HistoryItemBlock&) = delete;
    HistoryItemBlock& operator=(const HistoryItemBlock&) = delete;

    // With a resized item only that item is asked for its height. The
    // yTransform, a y inside the history, follows its point to its new y.
    int resize(int width, int* yTransform, HistoryItem* resizedItem);
    // Takes the item out, with the day separator it leaves alone and the
    // unread accounting; an emptied block is removed from the history.
    void removeItem(HistoryItem* item);
    void clear();
    int indexInHistory() const;

    QVector<HistoryItem*> items;
    int y = 0;
    int height = 0;
    History* history;
};

// How a message enters its history.
enum class MessageAddMode {
    Incoming = 0,      // sent or received now: the unread handling runs
    Appended = 1,      // placed the same way without it
    ExistingOnly = 2,  // only the item, placed nowhere
};

// The in-memory model of one conversation: its items in blocks, the unread
// state, the last message and the key that orders it in the chat list.
// GUI thread.
class History {
public:
    // The overview lists of media items: photos, videos, songs, other
    // documents, audio (5 is never filled); 6 names no list.
    static constexpr int OverviewCount = 6;
    static constexpr int NoOverview = 6;

    explicit History(const QString& peerName);
    virtual ~History();

    History(const History&) = delete;
    History& operator=(const History&) = delete;

    QString peerName() const { return peerName_; }
    Xmpp::Peer* peer() const { return peer_; }

    HistoryItem* addNewMessage(Xmpp::Message* message, MessageAddMode mode);
    // The message's item, existing or new, not placed in the block's list.
    HistoryItem* createItem(HistoryItemBlock* block, Xmpp::Message* message);

    void setUnreadCount(int count, bool updateCounter);
    int unreadCount() const { return unreadCount_; }
    // Everything up to the message is read; returns the id used.
    QString readUpToMessage(const QString& messageId);
    void setNotify(bool on);
    bool notify() const { return notify_; }
    void setLastMessage(HistoryItem* item, bool force);
    void updateSortKey(const QDateTime& date, bool force);
    quint64 sortKey() const { return sortKey_; }
    QDateTime lastMsgDate() const { return lastMsgDate_; }
    qint64 readUpTo() const { return readUpTo_; }

    // leaveItems drops the items from view and keeps them alive; otherwise
    // they are destroyed.
    void clear(bool leaveItems);

    // Pages of message ids from the chat view; fewer than 25 mean the end.
    void addOlderSlice(const QVector<QString>& ids);
    void addNewerSlice(const QVector<QString>& ids);
    void addDateBlockAtTop(const QDateTime& date);
    HistoryItem* addItemToBlock(HistoryItemBlock* block, bool isNew, HistoryItem* item, bool newMessage);
    HistoryItem* addItemAfterPrev(HistoryItem* item, HistoryItem* prev, HistoryItemBlock* block);
    HistoryItem* insertItemAt(HistoryItem* item, int blockIndex, int itemIndex);
    void addUnreadBar();
    void computeShowFrom();
    void advanceShowFrom(HistoryItemBlock* block, int index);

    HistoryItem* lastMessageItem() const;
    QString lastMessageId() const;
    QString firstItemId() const;
    QString lastItemId() const;
    int firstSeqNo() const;
    QString readUpToCandidateId() const;
    bool isReadyFor(const QString& messageId) const;
    void getReadyFor(const QString& messageId);

    int resize(int width, int* yTransform = nullptr, HistoryItem* resizedItem = nullptr);
    void blockResized(HistoryItemBlock* block, int dh);
    void removeBlock(HistoryItemBlock* block);

    // The overview type of an item's media, NoOverview for none.
    static int overviewTypeOf(const HistoryItem* item);
    void addToOverview(HistoryItem* item, int type);
    bool addToOverviewFront(HistoryItem* item, int type);
    void removeFromOverview(int type, const QString& id);
    QString overviewId(int type, int index) const { return overview[type].at(index); }

    RichText previewCache() const { return previewCacheText; }
    QString draftExtra() const { return draftExtraText; }

    QList<HistoryItemBlock*> blocks;
    int width = 0;
    int height = 0;
    bool oldLoaded = false;
    bool newLoaded = true;
    QString draftText;
    QString draftExtraText;
    MessageCursor draftCursor;
    bool savedFlag = false;
    int savedScrollOffset = 0;
    int savedScrollTop = 2147483647;
    QString savedText;
    HistoryItem* lastMsg = nullptr;
    HistoryItem* previewCachedFor = nullptr;
    RichText previewCacheText;
    HistoryItem* showFrom = nullptr;
    HistoryItem* unreadBar = nullptr;
    // The chat-list rows: key 0 the main list's, letters the lists by name.
    QMap<QChar, DialogRow*> rows;
    QList<QString> overview[OverviewCount];
    QSet<QString> overviewIds[OverviewCount];
    int overviewCount[OverviewCount] = {-1, -1, -1, -1, -1, -1};

private:
    // A message older than items the history already holds (the server
    // handed a stretch after the newest message) is neither the last
    // message nor placed at the bottom: it goes above the oldest of those
    // newer items, in the store's order.
    bool isBelowLastMessage(const Xmpp::Message* message) const;
    HistoryItem* placedNewerItem(const Xmpp::Message* message) const;
    HistoryItem* addBeforeNewer(Xmpp::Message* message, HistoryItem* newer, bool newMessage);
    // Lays the item out at the place, moving what follows; registered
    // already.
    void placeAt(HistoryItem* item, int blockIndex, int itemIndex);
    void newItemAdded(HistoryItem* item);
    void repaintMainRow();
    HistoryItem* createDayItem(HistoryItemBlock* block, const QDateTime& date);
    // Lays the separator or item out at the end of block when laid out;
    // returns its height (0 while the history was never laid out).
    int appendLaidOut(HistoryItemBlock* block, HistoryItem* item);
    HistoryItemBlock* fillSlice(const QVector<QString>& ids, HistoryItem* prev);
    void putBlockFirst(HistoryItemBlock* block);
    void moveBlocksFrom(int first, int dy);
    void clearOverviews(bool leaveItems);

    QString peerName_;
    Xmpp::Peer* peer_ = nullptr;
    int unreadCount_ = 0;
    qint64 readUpTo_ = 0;
    bool notify_ = false;
    QDateTime lastMsgDate_;
    quint64 sortKey_ = 0;
};

// The registry of every conversation's history, by peer name; it owns them.
namespace Histories {

// Never null: a missing history is made and given the unread count.
History* findOrInsert(const QString& peerName, int unread);
// The registered history, null for none; never makes one.
History* find(const QString& peerName);
HistoryItem* addNewMessage(Xmpp::Message* message, MessageAddMode mode);
// Empties the item maps, deletes every history and the image caches.
void clear();
int count();
// The watcher runs at the start of each clear, while the histories still
// exist (a view lets its open one go); the id forgets it again.
int watchClear(std::function<void()> watcher);
void unwatchClear(int id);

// The unread counts summed over every history, and over those whose
// notifications are on.
int unreadTotal();
int unreadNotifiedTotal();

}  // namespace Histories

// The chat-list order: top << 48 | seconds << 16 | a process-wide 16-bit
// counter, compared as unsigned, largest first. Top is 0xFFFF for the
// user's own chat, 10 for a chat stuck to the top, else 0; an invalid date
// sorts at the bottom of its tier, and a date outside the 32-bit seconds
// since 1970 takes the nearer end of them.
namespace HistorySortKey {

constexpr quint64 OwnChatTop = 0xFFFF;
quint64 compose(quint64 top, const QDateTime& date, quint16 counter);
// The counter the last key took: 32768 before the first one.
quint16 lastCounter();

}  // namespace HistorySortKey
