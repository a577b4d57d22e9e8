/*
 * Keeps a chat's unread count, read mark, last message and sort key, and the registry that makes
 * and destroys the histories. A message enters through addNewMessage, gets its item from
 * createItem, and is put at the bottom, put above newer items, or left unplaced while the newest
 * messages are not loaded. setUnreadCount and setNotify change the process-wide unread totals by
 * the difference, so the sums follow what the histories hold. setLastMessage leads to
 * updateSortKey, which tells the chat list. Histories::clear takes everything down in an order its
 * steps depend on.
 */
#include "history/history.h"

#include "app/app_registry.h"
#include "app/media_records.h"
#include "app/media_setup.h"
#include "app/message_item_registry.h"
#include "app/services.h"
#include "core/logs.h"
#include "gui/animated_gif.h"
#include "gui/image.h"
#include "history/history_helpers.h"
#include "history/history_item.h"
#include "history/history_message.h"
#include "history/history_service.h"
#include "storage/peerinputfiles.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <limits>

namespace HistorySortKey {
namespace {

// Shared by all keys of the process. After 65535 it goes on from 0, so it stays inside its own 16
// bits of a key.
quint16 counter = 32768;

}  // namespace

quint64 compose(quint64 top, const QDateTime& date, quint16 count) {
    // An invalid date sorts at the bottom of its tier, not above every chat.
    // The server dates the messages: one before 1970 or past 2106 stops at
    // an end of the field instead of wrapping round to the other end, which
    // would put a chat dated 1969 above every chat of its tier.
    const quint64 seconds =
        date.isValid() ? quint64(qBound<qint64>(0, date.toSecsSinceEpoch(), std::numeric_limits<quint32>::max())) : 0;
    // The fields share no bits: count takes bits 0 to 15, seconds 16 to 47, top the rest. Top 10,
    // one second into 1970 (UTC) and count 32769 give 10 * 2^48 + 65536 + 32769, which is above
    // any key of top 0 whatever its date.
    return (top << 48) | (seconds << 16) | count;
}

quint16 lastCounter() {
    return counter;
}

quint16 nextCounter() {
    return ++counter;
}

}  // namespace HistorySortKey

namespace {

// Summed wider than the chats' counts, which the server reports: a few
// near the top of their range would overflow a sum of their own width.
qint64 unreadTotalCount = 0;
qint64 unreadNotifiedCount = 0;

// Brings a sum back into the range of int: a negative one gives 0, and 3000000000 gives
// 2147483647.
int shownTotal(qint64 total) {
    return int(qBound<qint64>(0, total, std::numeric_limits<int>::max()));
}

QHash<QString, History*>& registry() {
    static QHash<QString, History*> value;
    return value;
}

App::ChatViewSeam* chatView() {
    App::MainWidgetSeam* widget = App::mainWidget();
    return widget ? widget->chatView() : nullptr;
}

void updateWindowCounter() {
    if (App::MainWindowSeam* window = App::mainWindow()) {
        window->updateCounter();
    }
}

}  // namespace

History::History(const QString& peerName)
    : peerName_(peerName) {
    peer_ = Xmpp::XmppPeerStorage::instance()->peer(peerName);
    if (peer_) {
        // Set before the count, because setUnreadCount adds to the notified total only when
        // notify_ is already on.
        notify_ = peer_->pushState();
        setUnreadCount(peer_->unreadCount(), true);
    }
}

History::~History() {
    // Besides freeing the items this sets the unread count to 0, which takes the chat's share out
    // of both process-wide totals.
    clear(false);
}

void History::repaintMainRow() {
    if (rows.isEmpty()) {
        return;
    }
    if (App::MainWidgetSeam* widget = App::mainWidget()) {
        widget->repaintDialogRow(rows.value(QChar(0), nullptr));
    }
}

HistoryItem* History::createItem(HistoryItemBlock* block, Xmpp::Message* message) {
    if (!peer_ || !message) {
        return nullptr;
    }
    // A registered item is reused. Given a block, it leaves its old one first, or two blocks would
    // list it, and then gets only the block pointer: the caller appends it to the block's items.
    // Without a block it stays where it is.
    if (HistoryItem* existing = historyItem(peerName_, message->uniqueId())) {
        if (block) {
            if (existing->block()) {
                existing->detach();
            }
            existing->setBlock(block);
        }
        if (isShowableMessage(message)) {
            existing->updateMedia(message, block == nullptr);
            existing->measure();
        }
        return existing;
    }
    HistoryItem* item = nullptr;
    if (message->type() == Xmpp::Message::Tips) {
        item = new HistoryTipsMsg(this, block, message);
    } else {
        item = new HistoryMessage(this, block, message);
    }
    return regItem(peerName_, item, false);
}

HistoryItem* History::addNewMessage(Xmpp::Message* message, MessageAddMode mode) {
    if (!message) {
        return nullptr;
    }
    if (mode == MessageAddMode::ExistingOnly) {
        return createItem(nullptr, message);
    }
    // The items held end before the newest messages, so one put under them would hide the gap. It
    // gets an item but no place, and becomes the last message unless it is older than the one
    // known.
    if (!newLoaded) {
        const bool older = isBelowLastMessage(message);
        HistoryItem* item = createItem(nullptr, message);
        if (item) {
            if (!older) {
                setLastMessage(item, false);
            }
            if (mode == MessageAddMode::Incoming) {
                newItemAdded(item);
            }
        }
        return item;
    }
    if (HistoryItem* existing = historyItem(peerName_, message->uniqueId())) {
        // Already placed in this history: a message that comes twice is not moved and starts no
        // unread handling.
        if (existing->block() && existing->block()->history == this) {
            return existing;
        }
        if (existing->block()) {
            existing->detach();
        }
        // The unplaced item gives way to a fresh one made below; its
        // destructor unregisters it. Its message's transfers go on.
        if (lastMsg == existing) {
            lastMsg = nullptr;
        }
        // Like lastMsg above, this would point at freed memory after the delete below.
        if (showFrom == existing) {
            showFrom = nullptr;
        }
        delete existing;
    }
    if (HistoryItem* newer = placedNewerItem(message)) {
        return addBeforeNewer(message, newer, mode == MessageAddMode::Incoming);
    }
    bool isNew = false;
    // Nothing placed is newer, so the message goes to the bottom. A block made here is not in
    // blocks yet: addItemToBlock puts it there, or deletes it when createItem gave no item.
    HistoryItemBlock* block = blocks.isEmpty() ? nullptr : blocks.last();
    if (!block) {
        block = new HistoryItemBlock(this);
        isNew = true;
    }
    HistoryItem* item = createItem(block, message);
    return addItemToBlock(block, isNew, item, mode == MessageAddMode::Incoming);
}

void History::newItemAdded(HistoryItem* item) {
    App::imageCacheSize();
    if (item->isOutgoing()) {
        if (unreadBar) {
            destroyHistoryItem(unreadBar);
        }
        return;
    }
    const Xmpp::Message* message = item->message();
    // Only real messages are held against the read mark; a tip passes whatever its time. An item
    // with no message behind it counts as unread.
    const bool unreadTime = item->itemType() != App::MessageItem::Message || item->msecs() >= readUpTo_;
    if (unreadTime && (!message || message->readState() == Xmpp::Message::Unread)) {
        if (App::ChatViewSeam* view = chatView()) {
            view->newUnreadMessage(this, item);
        }
    } else {
        LOG_INFO(QStringLiteral("not handle unread events with new item already read"));
    }
}

void History::setUnreadCount(int count, bool updateCounter) {
    // A history without a peer stays at 0 and so never adds to the totals.
    if (!peer_ || count == unreadCount_) {
        return;
    }
    if (count == 1 || count == 0) {
        if (count == 1 && newLoaded) {
            showFrom = lastMessageItem();
        } else if (count == 0) {
            showFrom = nullptr;
        }
        const QString id = readUpToCandidateId();
        if (!id.isEmpty()) {
            if (HistoryItem* item = historyItem(peerName_, id)) {
                readUpTo_ = qMax(readUpTo_, item->msecs());
            }
        }
    }
    // Only the change is added: from 3 to 5 adds 2, from 5 to 0 takes 5 off. unreadCount_ must
    // still hold the old value here.
    unreadTotalCount += qint64(count) - unreadCount_;
    if (notify_) {
        unreadNotifiedCount += qint64(count) - unreadCount_;
    }
    unreadCount_ = count;
    if (updateCounter) {
        updateWindowCounter();
    }
    if (auto* bar = dynamic_cast<HistoryUnreadBar*>(unreadBar)) {
        bar->setCount(unreadCount_);
    }
    // The row shows the count.
    repaintMainRow();
}

void History::setNotify(bool on) {
    if (notify_ == on) {
        return;
    }
    // The notified total covers only chats with notifications on, so the whole count moves at
    // once: switching off a chat with 4 unread takes 4 off.
    unreadNotifiedCount += on ? unreadCount_ : -unreadCount_;
    notify_ = on;
    updateWindowCounter();
    repaintMainRow();
}

QString History::readUpToMessage(const QString& messageId) {
    QString id = messageId;
    if (unreadCount_ != 0) {
        if (!id.isEmpty() && newLoaded) {
            if (App::ChatViewSeam* view = chatView()) {
                view->scrollHistoryToEnd(this);
            } else {
                savedScrollTop = 2147483647;
            }
        }
        setUnreadCount(0, true);
        if (peer_) {
            peer_->setUnreadCount(0);
        }
    }
    bool found = false;
    if (peer_) {
        const QString last = peer_->lastMessage();
        if (id.isEmpty()) {
            id = last;
        }
        Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
        // Either message being stored is enough, but the id used from here on is the peer's last
        // one: asked for "a" while the last is "b", the result is "b". With neither stored it is
        // empty, and without a peer the id comes back as it was given.
        found = (!id.isEmpty() && store->message(id)) || (!last.isEmpty() && store->message(last));
        id = found ? last : QString();
    }
    if (found) {
        if (HistoryItem* item = historyItem(peerName_, id)) {
            readUpTo_ = qMax(readUpTo_, item->msecs());
        }
    }
    repaintMainRow();
    showFrom = nullptr;
    if (App::MainWindowSeam* window = App::mainWindow()) {
        window->clearHistoryNotifications(this);
    }
    return id;
}

void History::setLastMessage(HistoryItem* item, bool force) {
    lastMsg = item;
    // Without an item the date and the sort key stay as they were.
    if (item) {
        updateSortKey(item->date(), force);
    }
    repaintMainRow();
}

void History::updateSortKey(const QDateTime& date, bool force) {
    // A date no newer than the known one leaves the chat where it is, as with 10:00 against 10:05.
    // With force, or while the chat has no row, the given date is taken even if it is older.
    const bool keep = !force && !lastMsgDate_.isNull() && date <= lastMsgDate_ && !rows.isEmpty();
    if (!keep) {
        lastMsgDate_ = date;
        quint64 top = 0;
        if (peer_) {
            top = peer_->isSelf() ? HistorySortKey::OwnChatTop
                                  : quint64(Xmpp::XmppPeerStorage::instance()->stickyRank(peer_->name()));
        }
        // Each new key takes a fresh counter value, which orders chats whose last messages fall in
        // the same second.
        sortKey_ = HistorySortKey::compose(top, lastMsgDate_, HistorySortKey::nextCounter());
    }
    App::MainWidgetSeam* widget = App::mainWidget();
    if (App::ChatListSeam* list = widget ? widget->chatList() : nullptr) {
        list->sortKeyChanged(this);
    }
}

void History::clearOverviews(bool leaveItems) {
    for (int type = 0; type < OverviewCount; ++type) {
        if (overview[type].isEmpty() && overviewIds[type].isEmpty()) {
            continue;
        }
        // With the items destroyed the count goes back to its starting -1. With the items kept, a
        // count of 0 becomes the length of the list about to be emptied, so 3 ids leave a 3; other
        // counts stand.
        if (!leaveItems) {
            overviewCount[type] = -1;
        } else if (overviewCount[type] == 0) {
            overviewCount[type] = overview[type].size();
        }
        overview[type].clear();
        overviewIds[type].clear();
    }
}

void History::clear(bool leaveItems) {
    if (unreadBar) {
        destroyHistoryItem(unreadBar);
        unreadBar = nullptr;
    }
    showFrom = nullptr;
    if (!leaveItems) {
        lastMsg = nullptr;
        repaintMainRow();
    }
    clearOverviews(leaveItems);
    // blocks is emptied before the first block is deleted, so code reached while an item is
    // destroyed finds no half-destroyed block in the history.
    const QList<HistoryItemBlock*> old = blocks;
    blocks.clear();
    for (HistoryItemBlock* block : old) {
        if (leaveItems) {
            // The destructor of a block deletes the items it still lists. These are unlinked and
            // taken off the list first, so they live on and createItem can place them again.
            for (HistoryItem* item : qAsConst(block->items)) {
                item->setBlock(nullptr);
            }
            block->items.clear();
        }
        delete block;
    }
    if (!leaveItems) {
        setUnreadCount(0, true);
    }
    height = 0;
    oldLoaded = false;
    if (leaveItems) {
        if (App::ChatViewSeam* view = chatView()) {
            view->historyItemsLeft(this);
        }
    }
}

namespace Histories {

History* findOrInsert(const QString& peerName, int unread) {
    History*& slot = registry()[peerName];
    if (!slot) {
        slot = new History(peerName);
        // Only a history made here takes the given count; a registered one keeps its own.
        slot->setUnreadCount(unread, false);
    }
    return slot;
}

History* find(const QString& peerName) {
    return registry().value(peerName, nullptr);
}

HistoryItem* addNewMessage(Xmpp::Message* message, MessageAddMode mode) {
    if (!message) {
        return nullptr;
    }
    return findOrInsert(message->with(), 0)->addNewMessage(message, mode);
}

QMap<int, std::function<void()>>& clearWatchers() {
    static QMap<int, std::function<void()>> watchers;
    return watchers;
}

int watchClear(std::function<void()> watcher) {
    // The first id is 1. The ids only rise and the map is sorted by them, so watchers run in the
    // order they were added.
    static int lastId = 0;
    clearWatchers().insert(++lastId, std::move(watcher));
    return lastId;
}

void unwatchClear(int id) {
    clearWatchers().remove(id);
}

void clear() {
    // A copy: a watcher may unwatch while it runs.
    const QMap<int, std::function<void()>> watchers = clearWatchers();
    for (const std::function<void()>& watcher : watchers) {
        watcher();
    }
    // The items go below without the notice a single removed item gives (the
    // registry is emptied first), so the picture playing in one of them
    // stops here instead of repainting it at its next frame.
    animatedGif().stop(true);
    App::historyClearMsgs();
    const QHash<QString, History*> old = registry();
    // Emptied before the deletes, so that Histories::find gives null for a history that is being
    // destroyed.
    registry().clear();
    qDeleteAll(old);
    // The histories held the chats' drafts; the store has them all (the
    // chat page writes the open chat's as it lets it go) and hands them out
    // again to the histories made afresh.
    Local::handOutPeerInputTextsAgain();
    App::clearStorage();
}

int count() {
    return registry().size();
}

int unreadTotal() {
    return shownTotal(unreadTotalCount);
}

int unreadNotifiedTotal() {
    return shownTotal(unreadNotifiedCount);
}

}  // namespace Histories
