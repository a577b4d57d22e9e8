/*
 * Resolves the item ids kept in the program-wide interaction slots to items of the shown history,
 * accepting an item only while it belongs to that history and has a block, so a stale id yields
 * null instead of a dangling item.
 */
#include "historyUI/history_inner_base.h"

#include "app/interaction_slots.h"
#include "history/history.h"
#include "history/history_item.h"

HistoryItem* HistoryInnerBase::placedItem(const QString& id) const {
    if (!history_ || id.isEmpty()) {
        return nullptr;
    }
    HistoryItem* item = historyItem(history_->peerName(), id);
    return (item && item->history() == history_ && item->block()) ? item : nullptr;
}

HistoryItem* HistoryInnerBase::contextItem() const {
    return placedItem(App::contextMessageId());
}

HistoryItem* HistoryInnerBase::pointedItem() const {
    for (const QString& id : {App::hoverItemId(), App::hoverLinkItemId(), App::contextMessageId()}) {
        if (HistoryItem* item = placedItem(id)) {
            return item;
        }
    }
    return nullptr;
}
