/*
 * Keeps the label as tall as its text within the two bounds and lets the rest scroll. A resize of
 * the text area leads to onInnerResize, which sets the label's height; resizeEvent then fits the
 * scroll area and the text's width to it.
 */
#include "gui/scrollable_label.h"

#include "style/style_aliases.h"

ScrollableLabel::ScrollableLabel(QWidget *parent, const QString &text)
    : KWidget(parent), scrollStyle_(scrollableLabelScrollStyle), area_(this, scrollStyle_, true),
      textArea_(this, scrollableLabelTextareaStyle), currentText_(text) {
    area_.move(0, 0);
    area_.setWidget(&textArea_);
    area_.setFocusPolicy(Qt::NoFocus);
    area_.show();
    textArea_.setReadOnly(true);
    textArea_.setEnabled(true);
    // Plain always: the text may come from outside.
    textArea_.setTextWithoutAnimation(text);
    textArea_.setMaxHeight(2147483647);
    textArea_.fitHeightToText();
    textArea_.move(0, 0);
    textArea_.show();
    // Connected before the resized signal below, so the label has its new height when its own
    // listeners are told.
    connect(&textArea_, &FlatTextarea::resized, this, &ScrollableLabel::onInnerResize);
    connect(&textArea_, &FlatTextarea::resized, this, &ScrollableLabel::resized);
}

// The scroll area lets go of the text area itself.
ScrollableLabel::~ScrollableLabel() = default;

void ScrollableLabel::setText(const QString &text) {
    if (text == currentText_) {
        return;
    }
    currentText_ = text;
    textArea_.setTextWithoutAnimation(text);
    area_.scrollToY(0);
}

// On a fresh label setMinHeight(50) makes the maximum 51, so a later setMinHeight(80) is refused
// until setMaxHeight raises it.
void ScrollableLabel::setMinHeight(int height) {
    if (height > maxHeight_) {
        if (maxHeight_ > 0) {
            return;
        }
        maxHeight_ = height + 1;
    }
    minHeight_ = height;
    textArea_.setMinHeight(height);
    if (this->height() < height) {
        onInnerResize();
    }
}

void ScrollableLabel::setMaxHeight(int height) {
    if (height < minHeight_) {
        if (minHeight_ > 0) {
            return;
        }
        // Reached with a negative height: -1 on a fresh label gives a minimum of -2, and neither
        // bounds anything.
        minHeight_ = height - 1;
    }
    maxHeight_ = height;
    if (this->height() > height) {
        onInnerResize();
    }
}

void ScrollableLabel::onInnerResize() {
    int h = textArea_.height();
    if (minHeight_ > 0 && h < minHeight_) {
        h = minHeight_;
    }
    if (maxHeight_ > 0 && h > maxHeight_) {
        h = maxHeight_;
    }
    resize(width(), h);
}

void ScrollableLabel::resizeEvent(QResizeEvent *e) {
    KWidget::resizeEvent(e);
    area_.resize(size());
    // Room for the bar is taken from the text's width just when the text is taller than the area.
    const int barRoom = area_.height() < textArea_.height() ? int(scrollStyle_.thickness) : 0;
    textArea_.resize(area_.width() - barRoom, textArea_.height());
}
