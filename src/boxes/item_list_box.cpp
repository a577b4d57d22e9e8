/*
 * Frames a widget of rows with a title band, a scroll area and one closing button. The subclass's
 * constructor only sets up the frame; setList then brings the rows, fixes the box's height from
 * them and takes the snapshot, so it has to follow construction.
 */
#include "boxes/item_list_box.h"

#include "gui/box_button.h"
#include "gui/scroll_area.h"
#include "style/style_constants.h"

#include <QPainter>

ItemListBox::ItemListBox(int width, const ScrollAreaStyle &scroll, QString title, const QString &buttonText,
                         const BoxButtonStyle &buttonStyle, QMargins margins)
    : AbstractBox(width), title_(std::move(title)), margins_(margins), scroll_(new ScrollArea(this, scroll)),
      close_(new BoxButton(this, buttonText, buttonStyle)) {
    connect(close_, &Button::clicked, this, &ItemListBox::onCloseRequested);
}

ItemListBox::~ItemListBox() = default;

void ItemListBox::setList(std::unique_ptr<QWidget> list, int rowHeight, int maxListHeight) {
    list_ = std::move(list);
    rowHeight_ = rowHeight;
    maxListHeight_ = maxListHeight > 0 ? maxListHeight : int(boxMaxListHeight) / 2;
    scroll_->setWidget(list_.get());
    const QMargins &buttons = baseBoxButtonPadding;
    // With rows of 40 and a limit of 200, an empty list still gets 40, a list of 120 gets 120 and
    // one of 300 gets 200 and scrolls.
    const int listHeight = qBound(rowHeight_, list_->height(), maxListHeight_);
    setMaxHeight(int(baseBoxTitleHeight) + margins_.top() + listHeight + margins_.bottom() + buttons.top() +
                 close_->height() + buttons.bottom());
    // The children must stand in their places before the snapshot is taken.
    resizeEvent(nullptr);
    prepareSnapshot();
}

void ItemListBox::resizeEvent(QResizeEvent *e) {
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    const QMargins &buttons = baseBoxButtonPadding;
    const int top = int(baseBoxTitleHeight) + margins_.top();
    // Takes off from below what setList added up; the height is held at zero while the box is too
    // short for its frame.
    const int bottom = height() - buttons.bottom() - close_->height() - buttons.top() - margins_.bottom();
    scroll_->setGeometry(margins_.left(), top, width() - margins_.left() - margins_.right(), qMax(0, bottom - top));
    // A resize may come before setList. Only the width follows the box, as the height stands for
    // the number of rows.
    if (list_) {
        list_->resize(scroll_->width() - int(scroll_->areaStyle().thickness), list_->height());
    }
    placeButtons(close_, nullptr);
}

void ItemListBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (!paintBackground(p)) {
        paintTitle(p, title_);
    }
}
