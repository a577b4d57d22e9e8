/*
 * Gives the rows of the attention list their ordering, tree links, heights and painting. A new
 * child's row comes from insertPosition, which relies on the children being sorted by time, and
 * insertChild then links it in. Layout comes before painting: layoutSubtree walks the tree through
 * layoutHeight, the centred rows keep the sizes they measured, and their paint hands a placed
 * bubble to paintServicePlate. A spacer or notice whose height changes reports it through
 * heightChanged.
 */
#include "historyUI/attention_node.h"

#include "app/chat_background.h"
#include "gui/popup_menu.h"
#include "gui/text/text_style.h"
#include "history/history_helpers.h"
#include "history/history_style.h"
#include "history/history_text_options.h"
#include "painting/round_rect.h"
#include "style/style_constants.h"

#include <QDateTime>
#include <QPainter>

HistoryItemBase::HistoryItemBase(const QString& id, QObject* parent) : QObject(parent), id_(id) {}

bool HistoryItemBase::cursorAt(QPoint, Qt::CursorShape&) {
    return false;
}

bool HistoryItemBase::clickAt(QPoint) {
    return false;
}

PopupMenu* HistoryItemBase::contextMenu(const QPoint&) {
    return nullptr;
}

int HistoryItemBase::compareTime(const HistoryItemBase* other) const {
    const qint64 mine = sortTime(), theirs = other->sortTime();
    return mine > theirs ? 1 : (mine < theirs ? -1 : 0);
}

// Bisects, so the children must already be in ascending time order. With children at 10, 20 and
// 30, an item at 25 meets 20 first (lo and result become 2), then 30 (result stays 2), and goes to
// row 2. Without children the result is 0.
int HistoryItemBase::insertPosition(const HistoryItemBase* item) const {
    if (!item) {
        return -1;
    }
    int lo = 0, hi = children_.size() - 1, result = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int order = item->compareTime(children_.at(mid));
        if (order < 0) {
            result = mid;
            hi = mid - 1;
        } else if (order > 0) {
            lo = mid + 1;
            result = lo;
        } else {
            // Among several children of the same time this is the row after the one met, not after
            // the last: with 10, 20, 20, 20 a new 20 meets row 1 and gets row 2.
            return mid + 1;
        }
    }
    return result;
}

int HistoryItemBase::layoutSubtree(int width) {
    int sum = layoutHeight(width);
    for (HistoryItemBase* child : children_) {
        sum += child->layoutSubtree(width);
    }
    return sum;
}

// A row out of range is clamped to the first or last place. Only the tree link changes: the
// QObject parent and a former parent's child list stay as they were, so a node that moves must be
// taken out there first.
void HistoryItemBase::insertChild(int row, HistoryItemBase* child) {
    children_.insert(qBound(0, row, children_.size()), child);
    child->parentNode_ = this;
}

HistoryItemBase* HistoryItemBase::takeChild(int row) {
    if (row < 0 || row >= children_.size()) {
        return nullptr;
    }
    // The node is not deleted; the caller receives it without a tree parent and has to file or
    // destroy it.
    HistoryItemBase* child = children_.takeAt(row);
    child->parentNode_ = nullptr;
    return child;
}

HistoryItemRoot::HistoryItemRoot(QObject* parent) : HistoryItemBase(QStringLiteral("HistoryItemRootKey"), parent) {}

HistoryItemSpace::HistoryItemSpace(qint64 key, int height)
    : HistoryItemBase(QStringLiteral("HistoryItemSpaceKey:%1:%2").arg(key).arg(height)), key_(key), height_(height) {}

void HistoryItemSpace::setHeight(int height) {
    // The height is stored before the signal, so a slot that asks layoutHeight gets the new one.
    // The id keeps the height given at construction.
    if (height != height_) {
        height_ = height;
        emit heightChanged(this);
    }
}

HistoryItemTime::HistoryItemTime(qint64 dayStartMs)
    : HistoryItemBase(QStringLiteral("DateKeyPrefix:%1").arg(dayStartMs)),
      dayStart_(dayStartMs),
      text_(historyDayLabel(QDateTime::fromMSecsSinceEpoch(dayStartMs).date())),
      label_(int(baseServiceMinWidth)) {
    // Both sizes are settled here and do not depend on the row's width, so layoutHeight has
    // nothing to measure later.
    label_.setText(baseServiceFont, text_, historyTextOptions().service);
    const QMargins& pad = baseServicePadding;
    bubbleWidth_ = label_.maxWidth() + pad.left() + pad.right();
    height_ = label_.minHeight() + pad.top() + pad.bottom() + historyServiceMargin.top() +
              historyServiceMargin.bottom();
}

int HistoryItemTime::layoutHeight(int width) {
    if (width > 0 && width != lastWidth_) {
        lastWidth_ = width;
    }
    return height_;
}

void HistoryItemTime::paint(QPainter* painter, const NodePaintContext& context) {
    const QRect& row = context.rect;
    const QMargins& m = historyServiceMargin;
    const int available = row.width() - 2 * m.left();
    const int width = qMin(bubbleWidth_, available);
    // The left margin counts for both sides. With a margin of 10, a row of 400 and a bubble of
    // 100, 380 is available and the plate starts at 10 + 140 = 150. A wider bubble is cut to the
    // available width and starts at the margin.
    const int x = row.left() + m.left() + (bubbleWidth_ < available ? (available - bubbleWidth_) / 2 : 0);
    paintServicePlate(painter, QRect(x, row.top() + m.top(), width, row.height() - m.top() - m.bottom()), label_);
}

HistoryItemTip::HistoryItemTip(const QString& text, const QString& id, qint64 time, QObject* parent)
    : HistoryItemBase(id, parent), text_(text), body_(int(baseServiceMinWidth)), time_(time) {
    body_.setText(baseServiceFont, text_, historyTextOptions().service);
    naturalWidth_ = body_.maxWidth();
}

int HistoryItemTip::layoutHeight(int width) {
    // Without a new positive width the last result stands, which is 0 before the first layout.
    if (width <= 0 || width == lastWidth_) {
        return height_;
    }
    lastWidth_ = width;
    const QMargins& pad = baseServicePadding;
    const QMargins& m = historyServiceMargin;
    const int tipMin = attentionTipMinWidth;
    // The outer qMax lets the minimum win even over the room in a narrow row. The left margin
    // again counts twice.
    bubbleWidth_ = qMax(tipMin, qMin(naturalWidth_ + pad.left() + pad.right(), width - 2 * m.left()));
    bubbleHeight_ = body_.heightForWidth(bubbleWidth_ - pad.left() - pad.right()) + pad.top() + pad.bottom();
    const int height = bubbleHeight_ + m.top() + m.bottom();
    // lastWidth_ and height_ are both set before the signal, so a slot that lays this node out
    // again for the same width gets the answer at once instead of recursing.
    if (height != height_) {
        height_ = height;
        emit heightChanged(this);
    }
    return height_;
}

// Uses the bubble size of the last layoutHeight call, so the layout for this row's width has to
// come first.
void HistoryItemTip::paint(QPainter* painter, const NodePaintContext& context) {
    const QRect& row = context.rect;
    const QMargins& m = historyServiceMargin;
    const int available = row.width() - 2 * m.left();
    const int x = row.left() + m.left() + (bubbleWidth_ < available ? (available - bubbleWidth_) / 2 : 0);
    paintServicePlate(painter, QRect(x, row.top() + m.top(), bubbleWidth_, bubbleHeight_), body_);
}

const StyleColor& serviceFillColor() {
    const StyleColor& derived = App::chatBackground().serviceColor;
    return derived.isNull() ? appServiceBg : derived;
}

void paintServicePlate(QPainter* painter, const QRect& bubble, const RichText& text) {
    App::paintRoundRect(*painter, bubble.x(), bubble.y(), bubble.width(), bubble.height(), serviceFillColor().brush(),
                        HistoryCorners::Service);
    const QMargins& pad = baseServicePadding;
    const int textWidth = bubble.width() - pad.left() - pad.right();
    // The plate is already drawn at this point; a bubble no wider than its padding stays without
    // text.
    if (textWidth <= 0) {
        return;
    }
    const int inner = bubble.height() - pad.top() - pad.bottom();
    // Centres the text vertically: 40 inside the padding and a text of 20 give an offset of 10.
    // Text taller than the plate starts at the top padding.
    const int top = bubble.top() + pad.top() + qMax(0, (inner - text.heightForWidth(textWidth)) / 2);
    painter->setFont(baseServiceFont->font);
    painter->setPen(baseServiceColor.pen());
    // The text style is shared state, so it is set just for this paint and put back to null, not
    // to whatever was set before.
    setCurrentTextStyle(&historyServicePalette);
    text.paint(*painter, bubble.left() + pad.left(), top, textWidth, Qt::AlignHCenter);
    setCurrentTextStyle(nullptr);
}
