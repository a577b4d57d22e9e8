#pragma once

#include "history/history.h"
#include "history/history_item.h"

#include <QStringList>

// The ids of a history's message items in list order.
inline QStringList placedMessageIds(const History* history) {
    QStringList ids;
    for (const HistoryItemBlock* block : history->blocks) {
        for (const HistoryItem* item : block->items) {
            if (item->itemType() == App::MessageItem::Message) {
                ids << item->id();
            }
        }
    }
    return ids;
}
