#pragma once

#include "history/history.h"
#include "history/history_item.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>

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

// Runs the event loop until done answers true; false after the time-out.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
