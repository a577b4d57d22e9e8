/*
 * Delays map writes with a single-shot timer: a fast request cuts a pending wait to 1 ms, while a
 * soon request leaves it running, or writes at once if it is overdue.
 */
#include "storage/mapwritemanager.h"

#include "storage/mapfile.h"

namespace Local {

MapWriteManager::MapWriteManager() {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &MapWriteManager::mapWriteTimeout);
}

void MapWriteManager::writeMap(bool fast) {
    if (!timer_.isActive() || fast) {
        timer_.start(fast ? 1 : 1000);
    } else if (timer_.remainingTime() <= 0) {
        Local::writeMap(WriteMapNow);
    }
}

void MapWriteManager::mapWriteTimeout() {
    Local::writeMap(WriteMapNow);
}

}  // namespace Local
