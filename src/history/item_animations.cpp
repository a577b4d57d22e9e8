#include "history/item_animations.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "history/history.h"
#include "history/history_item.h"

ItemAnimations& ItemAnimations::instance() {
    static ItemAnimations animations;
    return animations;
}

qint64 ItemAnimations::start(HistoryItem* item, qint64 nowMs) {
    const auto found = started_.constFind(item);
    if (found != started_.cend()) {
        return nowMs - found.value();
    }
    const bool wasEmpty = started_.isEmpty();
    started_.insert(item, nowMs);
    if (wasEmpty) {
        animationStart(this);
    }
    return 0;
}

void ItemAnimations::remove(HistoryItem* item) {
    started_.remove(item);
}

bool ItemAnimations::step(double ms) {
    (void)ms;
    for (auto i = started_.begin(); i != started_.end();) {
        HistoryItem* item = i.key();
        // An item whose media has just finished still shows its last busy
        // frame, so it is repainted once more as it leaves.
        i = item->mediaIsBusy() ? std::next(i) : started_.erase(i);
        if (App::MainWidgetSeam* widget = App::mainWidget()) {
            widget->repaintHistoryItem(item->history()->peerName(), item);
        }
    }
    return !started_.isEmpty();
}
