/*
 * Connects Qt's item view to the list's nodes: sizing and painting look up the node behind the
 * index and leave the work to it. The first paint of a node marks it shown and, for kinds that
 * need no opening, also reports it as read.
 */
#include "historyUI/attention_delegate.h"

#include "app/app_registry.h"
#include "historyUI/attention_node.h"

#include <QCursor>
#include <QWidget>

namespace {

// The cast is unchecked, so the model must store a HistoryItemBase pointer in each valid index.
HistoryItemBase* nodeAt(const QModelIndex& index) {
    return index.isValid() ? static_cast<HistoryItemBase*>(index.internalPointer()) : nullptr;
}

}  // namespace

QSize HistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    HistoryItemBase* node = nodeAt(index);
    if (!node) {
        return QSize(0, 0);
    }
    // A view that sizes rows without a width gets the height laid out last.
    const int width = option.rect.width() > 0 ? option.rect.width() : -1;
    return QSize(qMax(width, 0), node->layoutHeight(width));
}

void HistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    HistoryItemBase* node = nodeAt(index);
    if (!node) {
        return;
    }
    NodePaintContext context;
    context.rect = option.rect;
    context.mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    context.mainWidget = App::mainWidget();
    node->paint(painter, context);
    // The flag is set for every kind, so a repaint cannot emit itemRead again; a voice, video or
    // file row is marked shown without the signal.
    if (!node->shown) {
        if (isReadWhenShown(node->type())) {
            emit itemRead(node->id());
        }
        node->shown = true;
    }
}

bool HistoryDelegate::isReadWhenShown(int type) {
    switch (type) {
    case HistoryItemBase::Text:
    case HistoryItemBase::Image:
    case HistoryItemBase::Card:
    case HistoryItemBase::Vote:
    case HistoryItemBase::Review:
    case HistoryItemBase::Article:
    case HistoryItemBase::Share:
        return true;
    default:
        return false;
    }
}
