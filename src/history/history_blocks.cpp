// The blocks of a history: placing items with their day separators, the
// chat view's pages, the unread bar's place, the overview lists and the
// layout for a width.
#include "history/history.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "core/logs.h"
#include "history/history_item.h"
#include "history/history_service.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/messagestore.h"

namespace {

// Compares calendar days, not a span of time: 23:59 and 00:01 are two minutes apart and still need
// a separator between them.
bool sameDay(const HistoryItem* a, const HistoryItem* b) {
    return a->date().date() == b->date().date();
}

}  // namespace

HistoryItemBlock::~HistoryItemBlock() {
    clear();
}

void HistoryItemBlock::clear() {
    // The list is emptied first and each item loses its block before it is deleted, so an item
    // being destroyed has no block to take itself out of and the walk is not disturbed.
    const QVector<HistoryItem*> old = items;
    items.clear();
    for (HistoryItem* item : old) {
        item->setBlock(nullptr);
        delete item;
    }
}

// A linear search. The result is -1 for a block that is not in the history's list, such as a page
// fillSlice has just filled.
int HistoryItemBlock::indexInHistory() const {
    return history->blocks.indexOf(const_cast<HistoryItemBlock*>(this));
}

int HistoryItemBlock::resize(int width, int* yTransform, HistoryItem* resizedItem) {
    int anchorIndex = -1;
    int anchorOffset = 0;
    // The anchor is looked up with the old positions, before the loop below overwrites them. With
    // the block at 100 and an item at 40 of height 30, a point at 150 is 50 into the block and 10
    // into that item.
    if (yTransform && *yTransform >= y && *yTransform < y + height) {
        const int inBlock = *yTransform - y;
        for (int i = 0; i < items.size(); ++i) {
            HistoryItem* item = items.at(i);
            if (inBlock >= item->y && inBlock < item->y + item->height) {
                anchorIndex = i;
                anchorOffset = inBlock - item->y;
                break;
            }
        }
    }
    int sum = 0;
    for (int i = 0; i < items.size(); ++i) {
        HistoryItem* item = items.at(i);
        item->y = sum;
        // With a resizedItem the others keep their last height and only their y is worked out
        // again. The anchor's offset is then held inside the new height: 10 into an item that
        // shrank to 5 becomes 4.
        const int h = (!resizedItem || resizedItem == item) ? item->resize(width) : item->height;
        if (i == anchorIndex) {
            *yTransform = y + sum + qMin(anchorOffset, qMax(h - 1, 0));
        }
        sum += h;
    }
    height = sum;
    return height;
}

namespace {

// The item after place i of block b, across block ends; null at the end.
HistoryItem* itemAfter(const History* history, int b, int i) {
    // Moving on to the next block sets i to -1, so that i + 1 is its first item. Empty blocks are
    // stepped over.
    for (; b < history->blocks.size(); ++b, i = -1) {
        const QVector<HistoryItem*>& items = history->blocks.at(b)->items;
        if (i + 1 < items.size()) {
            return items.at(i + 1);
        }
    }
    return nullptr;
}

// The item before place i of block b, across block starts; null at the top.
HistoryItem* itemBefore(const History* history, int b, int i) {
    for (; b >= 0; --b) {
        const QVector<HistoryItem*>& items = history->blocks.at(b)->items;
        // A negative i means "from the end of this block". The walk sets it when it moves up a
        // block, so an i of 0 in one block leads to the last item of the block before.
        if (i < 0) {
            i = items.size();
        }
        if (i > 0) {
            return items.at(i - 1);
        }
        i = -1;
    }
    return nullptr;
}

// Takes null, so the results of itemAfter and itemBefore can be tested without a check of their
// own.
bool isKind(const HistoryItem* item, int kind) {
    return item && item->itemType() == kind;
}

}  // namespace

void HistoryItemBlock::removeItem(HistoryItem* item) {
    int index = items.indexOf(item);
    const int blockIndex = indexInHistory();
    // Done while the item is still listed, since the search for the next message starts from its
    // index. With an index of -1 it starts at the first item of the block.
    if (history->showFrom == item) {
        history->advanceShowFrom(this, index);
    }
    if (index < 0) {
        return;
    }
    QDateTime dayToAdd;
    if (!isKind(item, App::MessageItem::DateSeparator) && blockIndex >= 0) {
        HistoryItem* next = itemAfter(history, blockIndex, index);
        // The unread bar belongs to no day, so it is looked past on both sides when deciding
        // whether the item is the last of its day.
        if (isKind(next, App::MessageItem::UnreadBar)) {
            const int barBlock = next->block() ? next->block()->indexInHistory() : -1;
            next = barBlock >= 0 ? itemAfter(history, barBlock, next->block()->items.indexOf(next)) : nullptr;
        }
        if (!next || isKind(next, App::MessageItem::DateSeparator)) {
            // The item ends its day: the day's separator goes with it.
            HistoryItem* prev = index > 0 ? items.at(index - 1) : nullptr;
            if (isKind(prev, App::MessageItem::UnreadBar)) {
                prev = index >= 2 ? items.at(index - 2) : nullptr;
            }
            if (prev) {
                if (isKind(prev, App::MessageItem::DateSeparator)) {
                    destroyHistoryItem(prev);
                }
            } else if (blockIndex > 0) {
                // The item is the first of its block, so its day's separator can only be the last
                // item of the block before. When that is the top block, it must consist of one
                // separator alone.
                HistoryItemBlock* previous = history->blocks.at(blockIndex - 1);
                const bool goodFirst =
                    blockIndex - 1 != 0 ||
                    (previous->items.size() == 1 && isKind(previous->items.first(), App::MessageItem::DateSeparator));
                if (previous->items.isEmpty() || !goodFirst) {
                    LOG_WARNING(QStringLiteral("App Error: Found bad history, with no first date block: %1")
                                    .arg(history->blocks.first()->items.size()));
                } else if (isKind(previous->items.last(), App::MessageItem::DateSeparator)) {
                    destroyHistoryItem(previous->items.last());
                    // The top block has just gone with its separator, and the next day's separator
                    // stands inside a block of messages. Its date is kept and the separator
                    // destroyed; addDateBlockAtTop below makes it again in a block of its own.
                    if (next && blockIndex == 1) {
                        // The next day's separator becomes the first day block.
                        dayToAdd = next->date();
                        destroyHistoryItem(next);
                    }
                }
            }
            // Destroying a separator from this same block shifts the item up by one, so the index
            // found at the start may no longer hold.
            index = items.indexOf(item);
        }
    }
    if (index < 0) {
        return;
    }
    items.remove(index);
    const int h = item->height;

    // removeBlock below deletes this block, so the history is held in a local that can still be
    // used afterwards.
    History* owner = history;
    Xmpp::Peer* peer = owner->peer();
    // Only messages and tips count as unread: a separator or the bar that
    // goes with them takes nothing off the count.
    const bool counted = isKind(item, App::MessageItem::Message) || isKind(item, App::MessageItem::Tip);
    if (counted && !item->isOutgoing()) {
        const Xmpp::Message* message = item->message();
        const bool unreadTime =
            item->itemType() != App::MessageItem::Message || item->msecs() >= owner->readUpTo();
        if (unreadTime && (!message || message->readState() == Xmpp::Message::Unread) &&
            owner->unreadCount() != 0 && peer) {
            // The peer's count is lowered first, never below 0, and the history then takes over
            // the result, so both end with the same number.
            if (peer->unreadCount() > 0) {
                peer->setUnreadCount(peer->unreadCount() - 1);
            }
            owner->setUnreadCount(peer->unreadCount(), true);
        }
    }
    // Keeps the history from holding a pointer to a bar that no longer stands in it; addUnreadBar
    // makes a new one only when this is null.
    if (owner->unreadBar == item) {
        owner->unreadBar = nullptr;
    }
    // A block that stays closes the gap itself and reports the lost height. An emptied one keeps
    // its height as it is, because removeBlock takes that height off the history.
    if (!items.isEmpty()) {
        for (int i = index; i < items.size(); ++i) {
            items.at(i)->y -= h;
        }
        height -= h;
        owner->blockResized(this, h);
    } else {
        owner->removeBlock(this);
    }
    if (dayToAdd.isValid()) {
        owner->addDateBlockAtTop(dayToAdd);
    }
}

// dh is the height lost: 20 moves the later blocks up by 20 and makes the history 20 shorter. The
// block has already changed its own height.
void History::blockResized(HistoryItemBlock* block, int dh) {
    const int index = blocks.indexOf(block);
    for (int i = index + 1; i < blocks.size(); ++i) {
        blocks.at(i)->y -= dh;
    }
    height -= dh;
}

void History::removeBlock(HistoryItemBlock* block) {
    const int index = blocks.indexOf(block);
    if (index < 0) {
        return;
    }
    blocks.removeAt(index);
    // A day block with no messages under it has nothing to head. An index of 0 is left out because
    // then the block removed was itself the top one, and the one remaining is not a day block to
    // drop.
    if (index != 0 && blocks.size() == 1) {
        // Only the day block is left: it goes too.
        HistoryItemBlock* day = blocks.takeFirst();
        delete day;
        height = 0;
    } else if (block->height) {
        // Blocks from index on are those that stood below the removed one, since it has already
        // left the list.
        for (int i = index; i < blocks.size(); ++i) {
            blocks.at(i)->y -= block->height;
        }
        height -= block->height;
    }
    delete block;
}

// Updates the block's height but not the history's: the caller adds the returned height once the
// block is part of the history. While the width is 0 nothing is measured, and the first resize
// gives the item its height.
int History::appendLaidOut(HistoryItemBlock* block, HistoryItem* item) {
    item->y = block->height;
    block->items.append(item);
    item->setBlock(block);
    if (!width) {
        return 0;
    }
    const int h = item->resize(width);
    block->height += h;
    return h;
}

HistoryItem* History::createDayItem(HistoryItemBlock* block, const QDateTime& date) {
    return createDateItem(this, block, date);
}

// A negative dy moves the blocks up. The history's height is left to the caller.
void History::moveBlocksFrom(int first, int dy) {
    for (int i = first; i < blocks.size(); ++i) {
        blocks.at(i)->y += dy;
    }
}

// Moves nothing else: the caller must shift the blocks that were there by the height of this one.
void History::putBlockFirst(HistoryItemBlock* block) {
    blocks.prepend(block);
    block->y = 0;
}

void History::addDateBlockAtTop(const QDateTime& date) {
    auto* block = new HistoryItemBlock(this);
    HistoryItem* separator = createDayItem(block, date);
    if (!separator) {
        delete block;
        return;
    }
    // The blocks are moved before the new one is put in front, so it is not shifted itself. With a
    // separator of 30, a block at 0 goes to 30 and the separator's block takes 0.
    const int h = appendLaidOut(block, separator);
    moveBlocksFrom(0, h);
    height += h;
    putBlockFirst(block);
}

// The block must be the last one of the history or, with isNew, one that is not in it yet; only
// then does adding to the height without moving other blocks hold. Takes over a new block and
// deletes it when there is no item.
HistoryItem* History::addItemToBlock(HistoryItemBlock* block, bool isNew, HistoryItem* item, bool newMessage) {
    if (!item) {
        if (isNew) {
            delete block;
        }
        return nullptr;
    }
    if (isNew) {
        // The day block goes in first and raises the height, so the new block starts right below
        // it.
        addDateBlockAtTop(item->date());
        block->y = height;
        blocks.append(block);
    } else if (!block->items.isEmpty() && !sameDay(block->items.last(), item)) {
        if (HistoryItem* separator = createDayItem(block, item->date())) {
            height += appendLaidOut(block, separator);
        }
    }
    height += appendLaidOut(block, item);
    setLastMessage(item, false);
    if (newMessage) {
        newItemAdded(item);
    }
    const int type = overviewTypeOf(item);
    if (type != NoOverview) {
        addToOverview(item, type);
    }
    return item;
}

// The separator for a new day goes to the end of prev's block, which may be an earlier block than
// the item's. Without prev none is made: the caller heads the first item with the top day block.
HistoryItem* History::addItemAfterPrev(HistoryItem* item, HistoryItem* prev, HistoryItemBlock* block) {
    if (prev && !sameDay(prev, item)) {
        HistoryItemBlock* prevBlock = prev->block();
        if (HistoryItem* separator = createDayItem(prevBlock, item->date())) {
            const int h = appendLaidOut(prevBlock, separator);
            if (prevBlock != block) {
                height += h;
            }
        }
    }
    appendLaidOut(block, item);
    return item;
}

// The ids run from newest to oldest and are walked from the back, so {c, b, a} is laid out as a,
// b, c. Ids the store does not know are skipped. The block is not yet in the history and may come
// back empty; the caller places or deletes it.
HistoryItemBlock* History::fillSlice(const QVector<QString>& ids, HistoryItem* prev) {
    auto* block = new HistoryItemBlock(this);
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    for (int i = ids.size() - 1; i >= 0; --i) {
        Xmpp::Message* message = store->message(ids.at(i));
        if (!message) {
            continue;
        }
        HistoryItem* item = createItem(block, message);
        if (!item) {
            continue;
        }
        // An item already placed in this block (an id twice in one page)
        // stays where it is.
        if (block->items.contains(item)) {
            continue;
        }
        prev = addItemAfterPrev(item, prev, block);
    }
    return block;
}

void History::addOlderSlice(const QVector<QString>& ids) {
    if (ids.size() < 25) {
        oldLoaded = true;
    }
    if (ids.isEmpty()) {
        return;
    }
    int dh = 0;
    if (!blocks.isEmpty()) {
        // The first block is the top day block. It goes because its date may no longer be that of
        // the oldest message, and is made again below. dh gathers the net shift of the blocks
        // already held.
        HistoryItemBlock* day = blocks.takeFirst();
        if (width) {
            dh = -day->height;
        }
        delete day;
    }
    HistoryItem* oldFirst = nullptr;
    if (!blocks.isEmpty() && !blocks.first()->items.isEmpty()) {
        oldFirst = blocks.first()->items.first();
    }
    HistoryItemBlock* block = fillSlice(ids, nullptr);
    // The separator of the old top went with its day block. If the page ends on 3 May and the held
    // messages start on 4 May, 4 May gets its separator at the end of the page; on the same day
    // none is needed.
    if (oldFirst && !block->items.isEmpty() && !sameDay(oldFirst, block->items.last())) {
        if (HistoryItem* separator = createDayItem(block, oldFirst->date())) {
            appendLaidOut(block, separator);
        }
    }
    int putFirst = 0;
    if (!block->items.isEmpty()) {
        putBlockFirst(block);
        putFirst = 1;
        dh += block->height;
        if (newLoaded) {
            // Walked from newest to oldest, each id put in front, so the list ends up with the
            // oldest first and the ids it already held behind the page's.
            for (int i = block->items.size() - 1; i >= 0; --i) {
                HistoryItem* item = block->items.at(i);
                const int type = overviewTypeOf(item);
                if (type != NoOverview) {
                    addToOverviewFront(item, type);
                }
            }
        }
    } else {
        delete block;
        block = nullptr;
    }
    if (!blocks.isEmpty() && !blocks.first()->items.isEmpty()) {
        auto* day = new HistoryItemBlock(this);
        // Runs for an empty page block too: the old messages are then on top again and need back
        // the day block taken off above.
        if (HistoryItem* separator = createDayItem(day, blocks.first()->items.first()->date())) {
            const int h = appendLaidOut(day, separator);
            if (block) {
                block->y = h;
            }
            dh += h;
            putBlockFirst(day);
            ++putFirst;
        } else {
            delete day;
        }
    }
    // putFirst skips the blocks added here, which have their positions already. With an old day
    // block of 30, a page of 400 and a new day block of 30, dh is -30 + 400 + 30, so the old
    // blocks move down by 400.
    if (width && dh != 0) {
        moveBlocksFrom(putFirst, dh);
        height += dh;
    }
    if (newLoaded && !lastMsg) {
        lastMsg = lastMessageItem();
        if (lastMsg) {
            updateSortKey(lastMsg->date(), false);
        }
        repaintMainRow();
    }
}

void History::addNewerSlice(const QVector<QString>& ids) {
    const bool wasEmpty = blocks.isEmpty();
    if (ids.size() < 25) {
        newLoaded = true;
        if (!lastMsg) {
            setLastMessage(lastMessageItem(), false);
        }
    }
    if (!ids.isEmpty()) {
        // The last item held is handed to fillSlice, so that a change of day between it and the
        // page gets a separator.
        HistoryItem* prev = nullptr;
        if (!blocks.isEmpty() && !blocks.last()->items.isEmpty()) {
            prev = blocks.last()->items.last();
        }
        const int lastBlockHeight = blocks.isEmpty() ? 0 : blocks.last()->height;
        HistoryItemBlock* block = fillSlice(ids, prev);
        // A separator at the page boundary went into the last block.
        if (!blocks.isEmpty()) {
            height += blocks.last()->height - lastBlockHeight;
        }
        if (!block->items.isEmpty()) {
            block->y = height;
            blocks.append(block);
            height += block->height;
        } else {
            // There were ids but not one gave an item, so nothing newer can be shown and the
            // bottom counts as reached.
            newLoaded = true;
            lastMsg = lastMessageItem();
            if (lastMsg) {
                updateSortKey(lastMsg->date(), false);
            }
            repaintMainRow();
            delete block;
        }
    }
    // The lists are built again from the blocks in display order. A type whose count is 0 is left
    // alone, here and in the loop below.
    for (int type = 0; type < OverviewCount; ++type) {
        if (overviewCount[type] != 0) {
            overview[type].clear();
            overviewIds[type].clear();
        }
    }
    for (HistoryItemBlock* block : qAsConst(blocks)) {
        for (HistoryItem* item : qAsConst(block->items)) {
            const int type = overviewTypeOf(item);
            if (type != NoOverview && overviewCount[type] != 0 && !overviewIds[type].contains(item->id())) {
                overview[type].append(item->id());
                overviewIds[type].insert(item->id());
            }
        }
    }
    // In an empty history the page's first item had no item before it and so got no separator; the
    // top day block is made for it here.
    if (wasEmpty && !blocks.isEmpty() && !blocks.first()->items.isEmpty()) {
        addDateBlockAtTop(blocks.first()->items.first()->date());
    }
}

int History::overviewTypeOf(const HistoryItem* item) {
    const HistoryMedia* media = item->getMedia(true);
    return media ? media->overviewType() : NoOverview;
}

void History::addToOverview(HistoryItem* item, int type) {
    if (overviewIds[type].contains(item->id())) {
        return;
    }
    overview[type].append(item->id());
    overviewIds[type].insert(item->id());
    // Only a positive count goes up. A count of -1 or 0 stays, whatever the length of the list.
    if (overviewCount[type] > 0) {
        ++overviewCount[type];
    }
}

// Unlike addToOverview it leaves overviewCount as it is. Called for a page's items from newest to
// oldest, it keeps the list in order of age.
bool History::addToOverviewFront(HistoryItem* item, int type) {
    if (overviewIds[type].contains(item->id())) {
        return false;
    }
    overview[type].prepend(item->id());
    overviewIds[type].insert(item->id());
    return true;
}

void History::removeFromOverview(int type, const QString& id) {
    if (!overviewIds[type].remove(id)) {
        return;
    }
    overview[type].removeOne(id);
    if (overviewCount[type] > 0) {
        // 5 becomes 4, but 1 becomes -1 and not 0: addNewerSlice passes over a type whose count is
        // 0, and its list would not be filled again.
        overviewCount[type] = overviewCount[type] == 1 ? -1 : overviewCount[type] - 1;
    }
}

// A showFrom already set stands. Otherwise the walk goes up from the bottom and showFrom moves
// with it: with readUpTo_ at 100 and incoming messages at 90, 110 and 120, it is 120, then 110,
// and 90 ends the walk. If no read message is held, the oldest incoming one is the start.
void History::computeShowFrom() {
    if (showFrom) {
        return;
    }
    for (int b = blocks.size() - 1; b >= 0; --b) {
        const QVector<HistoryItem*>& items = blocks.at(b)->items;
        for (int i = items.size() - 1; i >= 0; --i) {
            HistoryItem* item = items.at(i);
            if (item->itemType() != App::MessageItem::Message) {
                continue;
            }
            // Once a start is found, outgoing messages are stepped over before their time is
            // looked at, so they neither become the start nor end the walk.
            if (showFrom && item->isOutgoing()) {
                continue;
            }
            // Everything at or before readUpTo is read: the walk ends at the
            // first such item and the unread run starts after it.
            if (item->msecs() <= readUpTo_) {
                return;
            }
            showFrom = item;
        }
    }
}

// Moves the unread start to the next real message after the index, in this block or a later one;
// tips, separators and the bar are passed over. It ends as null when no message follows or the
// block is not in the history.
void History::advanceShowFrom(HistoryItemBlock* block, int index) {
    showFrom = nullptr;
    const int first = blocks.indexOf(block);
    if (first < 0) {
        return;
    }
    for (int b = first; b < blocks.size(); ++b) {
        const QVector<HistoryItem*>& items = blocks.at(b)->items;
        for (int i = b == first ? index + 1 : 0; i < items.size(); ++i) {
            if (items.at(i)->itemType() == App::MessageItem::Message) {
                showFrom = items.at(i);
                return;
            }
        }
    }
}

void History::addUnreadBar() {
    if (unreadBar || !showFrom || !showFrom->block() || unreadCount_ == 0) {
        return;
    }
    HistoryItemBlock* block = showFrom->block();
    const int blockIndex = blocks.indexOf(block);
    const int itemIndex = block->items.indexOf(showFrom);
    // Inserted at the index of showFrom, the bar takes its place and pushes it down, so it stands
    // directly above the first unread message.
    unreadBar = insertItemAt(new HistoryUnreadBar(this, block, unreadCount_, showFrom->date()), blockIndex, itemIndex);
}

// Takes over the item: on a place out of range it is deleted and null returned, so the caller must
// go on with the result and not with the pointer it passed. An itemIndex equal to the number of
// items appends.
HistoryItem* History::insertItemAt(HistoryItem* item, int blockIndex, int itemIndex) {
    item = regItem(peerName_, item, false);
    if (!item) {
        return nullptr;
    }
    if (blockIndex < 0 || blockIndex >= blocks.size()) {
        delete item;
        return nullptr;
    }
    const HistoryItemBlock* block = blocks.at(blockIndex);
    if (itemIndex < 0 || itemIndex > block->items.size()) {
        delete item;
        return nullptr;
    }
    placeAt(item, blockIndex, itemIndex);
    return item;
}

namespace {

// Gives null for separators and the unread bar, which have no place in the store's order; the
// walks that compare messages skip them.
const Xmpp::Message* orderedMessage(const HistoryItem* item) {
    const bool counted = isKind(item, App::MessageItem::Message) || isKind(item, App::MessageItem::Tip);
    return counted ? item->message() : nullptr;
}

}  // namespace

bool History::isBelowLastMessage(const Xmpp::Message* message) const {
    // As used here and in placedNewerItem, placedAbove(a, b) is true when b stands above a. So the
    // message is older when the last one does not stand above it. With no last message to compare
    // with, the answer is false.
    const Xmpp::Message* last = lastMsg ? orderedMessage(lastMsg) : nullptr;
    return last && last != message && !Xmpp::placedAbove(message, last);
}

// Walked from the bottom: a message arriving now goes above the last item
// at the first step.
HistoryItem* History::placedNewerItem(const Xmpp::Message* message) const {
    // Ends as the oldest placed item newer than the message, or null when the message belongs at
    // the bottom. With a, b and d placed and c arriving, d becomes newer, b stands above c, and d
    // is returned.
    HistoryItem* newer = nullptr;
    for (int b = blocks.size() - 1; b >= 0; --b) {
        const QVector<HistoryItem*>& items = blocks.at(b)->items;
        for (int i = items.size() - 1; i >= 0; --i) {
            const Xmpp::Message* placed = orderedMessage(items.at(i));
            if (!placed) {
                continue;
            }
            if (Xmpp::placedAbove(message, placed)) {
                return newer;
            }
            newer = items.at(i);
        }
    }
    return newer;
}

namespace {

// An item's block in the history and its own place in that block.
struct Place {
    int block;
    int index;
};

// The item must have a block. The indexes hold only until something is inserted or removed, so
// they are looked up again after each change.
Place placeOf(const History* history, HistoryItem* item) {
    return {history->blocks.indexOf(item->block()), item->block()->items.indexOf(item)};
}

// Whether no message is held above the item: only a day separator or the
// unread bar stands before it.
bool firstHeldMessage(const History* history, HistoryItem* item) {
    const Place at = placeOf(history, item);
    for (HistoryItem* before = itemBefore(history, at.block, at.index); before;) {
        if (orderedMessage(before)) {
            return false;
        }
        const Place place = placeOf(history, before);
        before = itemBefore(history, place.block, place.index);
    }
    return true;
}

}  // namespace

HistoryItem* History::addBeforeNewer(Xmpp::Message* message, HistoryItem* newer, bool newMessage) {
    // Made without a block, so the item is registered but unplaced, and stays so on the paths
    // below that find no place for it.
    HistoryItem* item = createItem(nullptr, message);
    if (!item) {
        return nullptr;
    }
    if (!oldLoaded && message->next() != newer->id() && firstHeldMessage(this, newer)) {
        // Older pages go on from the first held message, and the store
        // holds messages between this one and it: put on top, this one
        // would be where the next page starts and those would never be
        // shown. The page that holds it places it.
        if (newMessage) {
            newItemAdded(item);
        }
        return item;
    }
    // Two cases are placed directly: the newer item is of the same day with no unread bar right
    // above it, or it is the first of its day with the separator right above. Other arrangements
    // leave placed false and the list is built anew.
    const Place at = placeOf(this, newer);
    HistoryItem* before = itemBefore(this, at.block, at.index);
    bool placed = false;
    bool counted = false;
    if (sameDay(item, newer)) {
        // After the newer message's day separator, if it has one. The
        // unread bar stands before the first unread: it is laid out anew.
        if (!isKind(before, App::MessageItem::UnreadBar)) {
            placeAt(item, at.block, at.index);
            placed = true;
        }
    } else if (isKind(before, App::MessageItem::DateSeparator)) {
        // Before the newer message's day, in a day of its own unless the
        // message before is of its day.
        Place separator = placeOf(this, before);
        HistoryItem* earlier = itemBefore(this, separator.block, separator.index);
        if (!earlier) {
            // Older than everything held: the top is made as for a page.
            const bool oldKept = oldLoaded;
            // createItem finds the item made above by its id and gives it the page's block, which
            // is why its block tells whether it was placed. One id is fewer than 25 and sets
            // oldLoaded, so the flag is put back afterwards.
            addOlderSlice({message->uniqueId()});
            oldLoaded = oldKept;
            placed = item->block() != nullptr;
            counted = true;
        } else if (orderedMessage(earlier)) {
            // With 3 May and 5 May held and a message of 4 May arriving, a 4 May separator goes in
            // before that of 5 May, the index moves past it, and the message follows. If the
            // earlier message is of 4 May already, its separator serves both.
            if (!sameDay(earlier, item)) {
                if (HistoryItem* day = createDayItem(blocks.at(separator.block), item->date())) {
                    placeAt(day, separator.block, separator.index);
                    ++separator.index;
                }
            }
            placeAt(item, separator.block, separator.index);
            placed = true;
        }
    }
    if (!placed) {
        // The list is built anew from the store's chain, which holds the
        // message in its place.
        clear(true);
    } else if (!counted) {
        // addOlderSlice sees to the overview for the item it places, so only items put in by
        // placeAt are added here.
        const int type = overviewTypeOf(item);
        if (type != NoOverview) {
            addToOverview(item, type);
        }
    }
    if (newMessage) {
        newItemAdded(item);
    }
    return item;
}

void History::placeAt(HistoryItem* item, int blockIndex, int itemIndex) {
    HistoryItemBlock* block = blocks.at(blockIndex);
    // The new item takes the y of the one it pushes down, or the block's height when it goes last.
    // This must be read before the insert.
    item->y = itemIndex < block->items.size() ? block->items.at(itemIndex)->y : block->height;
    item->setBlock(block);
    block->items.insert(itemIndex, item);
    if (width) {
        const int h = item->resize(width);
        // The insert reaches three levels: the items after it in the block, the blocks after this
        // one, and the total height. While the width is 0 nothing moves, as nothing has a height
        // yet.
        for (int i = itemIndex + 1; i < block->items.size(); ++i) {
            block->items.at(i)->y += h;
        }
        block->height += h;
        moveBlocksFrom(blockIndex + 1, h);
        height += h;
    }
}

HistoryItem* History::lastMessageItem() const {
    for (int b = blocks.size() - 1; b >= 0; --b) {
        const QVector<HistoryItem*>& items = blocks.at(b)->items;
        for (int i = items.size() - 1; i >= 0; --i) {
            // Separators and the unread bar are skipped, so the result can stand above the lowest
            // item shown.
            const int type = items.at(i)->itemType();
            if (type == App::MessageItem::Message || type == App::MessageItem::Tip) {
                return items.at(i);
            }
        }
    }
    return nullptr;
}

QString History::lastMessageId() const {
    for (int b = blocks.size() - 1; b >= 0; --b) {
        const QVector<HistoryItem*>& items = blocks.at(b)->items;
        for (int i = items.size() - 1; i >= 0; --i) {
            // Stricter than lastMessageItem: tips are skipped as well, so the two can name
            // different items when a tip comes last.
            if (items.at(i)->itemType() == App::MessageItem::Message) {
                return items.at(i)->id();
            }
        }
    }
    return QString();
}

QString History::firstItemId() const {
    for (const HistoryItemBlock* block : blocks) {
        for (const HistoryItem* item : block->items) {
            const int type = item->itemType();
            if (type == App::MessageItem::Message || type == App::MessageItem::Tip) {
                return item->id();
            }
        }
    }
    return QString();
}

QString History::lastItemId() const {
    const HistoryItem* item = lastMessageItem();
    return item ? item->id() : QString();
}

// Goes from the oldest item down and returns the first number above 0, passing over messages that
// have none. 0 means no held message has one.
int History::firstSeqNo() const {
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    for (const HistoryItemBlock* block : blocks) {
        for (const HistoryItem* item : block->items) {
            if (item->itemType() != App::MessageItem::Message) {
                continue;
            }
            const Xmpp::Message* message = store->message(item->id());
            if (message && message->seqNo() > 0) {
                return int(message->seqNo());
            }
        }
    }
    return 0;
}

QString History::readUpToCandidateId() const {
    if (!lastMsg || lastMsg->itemType() != App::MessageItem::Message) {
        return QString();
    }
    // While newer messages are not loaded the lowest placed item is not the newest, so lastMsg is
    // used, which addNewMessage keeps up to date without placing it.
    return newLoaded ? lastMessageId() : lastMsg->id();
}

bool History::isReadyFor(const QString& messageId) const {
    // An empty id asks for the bottom of the chat. For a message a registered item is not enough:
    // it must have a block, since unplaced items stay registered.
    if (messageId.isEmpty()) {
        return newLoaded;
    }
    const HistoryItem* item = historyItem(peerName_, messageId);
    return item && item->history() == this && item->block();
}

void History::getReadyFor(const QString& messageId) {
    if (isReadyFor(messageId)) {
        return;
    }
    LOG_WARNING(QStringLiteral("is ready for %1 , but false").arg(messageId));
    // The items are kept, so pages loaded next can reuse them through createItem. With an id given
    // newLoaded becomes false, which keeps addNewMessage from placing arrivals under a stretch
    // from the middle of the chat.
    clear(true);
    newLoaded = messageId.isEmpty();
    oldLoaded = false;
    savedScrollOffset = 0;
}

int History::resize(int newWidth, int* yTransform, HistoryItem* resizedItem) {
    if (newWidth == width && !resizedItem) {
        return height;
    }
    // resizedItem counts only at an unchanged width. At a new width each item has to be measured
    // again, so the blocks get null instead.
    const bool sameWidth = newWidth == width;
    // The point's block is found among the old tops before any moves: once
    // moved, the point may lie where a later block stood and must not be
    // moved again by it.
    HistoryItemBlock* anchorBlock = nullptr;
    if (yTransform) {
        for (HistoryItemBlock* block : qAsConst(blocks)) {
            if (*yTransform >= block->y && *yTransform < block->y + block->height) {
                anchorBlock = block;
                break;
            }
        }
    }
    int sum = 0;
    for (HistoryItemBlock* block : qAsConst(blocks)) {
        int* transform = block == anchorBlock ? yTransform : nullptr;
        // The block needs its old top to find the point and its new one afterwards. With an old
        // top of 200, a new one of 150 and the point at 230, a block that moves the point to 240
        // in old terms leaves it at 240 - 200 + 150 = 190.
        const int oldY = block->y;
        block->y = sum;
        if (transform) {
            // The block finds the point relative to its old top.
            int local = *transform;
            block->y = oldY;
            block->resize(newWidth, &local, sameWidth ? resizedItem : nullptr);
            block->y = sum;
            *transform = local - oldY + sum;
        } else {
            block->resize(newWidth, nullptr, sameWidth ? resizedItem : nullptr);
        }
        sum += block->height;
    }
    // From now on the width is set, so items added later are measured at once instead of waiting
    // for a resize.
    width = newWidth;
    height = sum;
    return height;
}
