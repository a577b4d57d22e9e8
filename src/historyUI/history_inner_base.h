#pragma once

#include "gui/kwidget.h"

#include <QString>

class History;
class HistoryItem;

// What the chat's message lists share: the history a list shows and the
// items it finds by the ids of the interaction slots (hovered, hovered
// link, context), which outlive no item since they are looked up each time.
class HistoryInnerBase : public KWidget {
    Q_OBJECT

public:
    explicit HistoryInnerBase(QWidget* parent) : KWidget(parent) {}

    History* history() const { return history_; }

    // The item of the shown history with that id while it is placed in the
    // history's blocks; null otherwise.
    HistoryItem* placedItem(const QString& id) const;
    // The item under the context menu.
    HistoryItem* contextItem() const;
    // The message an action of the pointer is about: the hovered item, the
    // item of the hovered link, then the context item.
    HistoryItem* pointedItem() const;

protected:
    History* history_ = nullptr;
};
