#pragma once

#include "gui/animation.h"

#include <QHash>

class HistoryItem;

// The items whose media show a running indicator, with the time each
// started. While an item's media is busy it is repainted on every step;
// the others leave. One process-wide instance. GUI thread.
class ItemAnimations : public Animated {
public:
    static ItemAnimations& instance();

    // ms since the item started; 0 when it starts now.
    qint64 start(HistoryItem* item, qint64 nowMs);
    void remove(HistoryItem* item);
    bool contains(HistoryItem* item) const { return started_.contains(item); }

    bool step(double ms) override;

private:
    QHash<HistoryItem*, qint64> started_;
};
