/*
 * Draws a scroll bar of its own and keeps it in step with a source QScrollBar. The source's
 * signals update the stored range and value, from which the thumb's place is computed; presses and
 * drags go back through source_->setValue, whose signal then moves the thumb. Nearly every event
 * ends in wake, which restarts the hide timer, and the timer only sets faded_, so a faded bar is
 * still a visible widget that receives the mouse.
 */
#include "historyUI/attention_scroller_bar.h"

#include "style/style_constants.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

HistoryTreeScrollerBar::HistoryTreeScrollerBar(QScrollBar* source, QWidget* parent)
    : QWidget(parent), source_(source) {
    connect(source_, &QScrollBar::valueChanged, this, &HistoryTreeScrollerBar::onValueChanged);
    connect(source_, &QScrollBar::rangeChanged, this, &HistoryTreeScrollerBar::onRangeChanged);
    setFocusPolicy(Qt::ClickFocus);
}

void HistoryTreeScrollerBar::onRangeChanged(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    const qint64 page = source_->pageStep();
    // The thumb takes the page's share of the whole content: height 200, page 100 and range 0 to
    // 300 give 200 * 100 / 400 = 50. The products are 64-bit so that long lists don't overflow. An
    // empty range gives 0, and nothing is painted.
    thumbHeight_ = maximum > minimum ? int(qint64(height()) * page / (qint64(maximum) - minimum + page)) : 0;
    // The thumb's top depends on its height, so it is computed again with the unchanged value.
    onValueChanged(value_);
}

void HistoryTreeScrollerBar::onValueChanged(int value) {
    value_ = value;
    // The thumb travels over the height it leaves free: with height 200, thumb 50 and range 0 to
    // 300, value 150 gives 75, and 300 gives 150, where the thumb touches the bottom.
    thumbTop_ = maximum_ > minimum_
                    ? int((qint64(value) - minimum_) * (height() - thumbHeight_) / (qint64(maximum_) - minimum_))
                    : 0;
    if (isHidden()) {
        show();
    }
    wake();
}

void HistoryTreeScrollerBar::wake() {
    stopHideTimer();
    hideTimer_ = startTimer(int(attentionScrollerHideDelay), Qt::CoarseTimer);
    if (faded_) {
        faded_ = false;
        update();
    }
}

void HistoryTreeScrollerBar::stopHideTimer() {
    if (hideTimer_) {
        killTimer(hideTimer_);
        hideTimer_ = 0;
    }
}

void HistoryTreeScrollerBar::timerEvent(QTimerEvent* e) {
    // The timer repeats until the next wake or press kills it; the faded_ test makes the later
    // ticks do nothing.
    if (e->timerId() == hideTimer_ && !faded_) {
        faded_ = true;
        update();
    }
}

void HistoryTreeScrollerBar::paintEvent(QPaintEvent*) {
    if (faded_ || thumbHeight_ <= 0) {
        return;
    }
    QPainter p(this);
    const bool active = hovered_ || pressed_;
    p.fillRect(rect(), (active ? attentionScrollerTrackOver : attentionScrollerTrack).brush());
    // One pixel more than thumbHeight_, matching the press test, which counts both ends as the
    // thumb.
    p.fillRect(QRect(0, thumbTop_, width(), thumbHeight_ + 1),
               (active ? attentionScrollerThumbOver : attentionScrollerThumb).brush());
}

void HistoryTreeScrollerBar::mousePressEvent(QMouseEvent* e) {
    const int y = e->pos().y();
    if (!rect().contains(e->pos())) {
        return;
    }
    pressed_ = true;
    if (y >= thumbTop_ && y <= thumbTop_ + thumbHeight_) {
        dragStartY_ = y;
        dragStartValue_ = value_;
    } else if (y < height() && maximum_ > minimum_) {
        const qint64 span = qint64(maximum_) - minimum_;
        // A press on the track jumps there in proportion, one further when it is below the thumb's
        // top. With span 300, height 200 and y 100 below the thumb the offset is 151, and the drag
        // starts from 151 * 200 / 300 = 100.
        const int offset = int(span * y / height()) + (thumbTop_ < y ? 1 : 0);
        source_->setValue(minimum_ + offset);
        dragStartY_ = int(qint64(offset) * height() / span);
        // setValue has already come back through onValueChanged, so value_ is the new value here.
        dragStartValue_ = value_;
    }
    // Has to follow setValue, because the value change wakes the bar and starts the timer again.
    stopHideTimer();
    if (faded_) {
        faded_ = false;
        update();
    }
}

void HistoryTreeScrollerBar::mouseMoveEvent(QMouseEvent* e) {
    if (pressed_) {
        const int track = height() - thumbHeight_;
        if (track > 0 && maximum_ > minimum_) {
            // Pixels become values by the ratio of range to free track: 30 pixels on a track of
            // 150 with range 300 move the value by 60. QScrollBar keeps the result within its
            // range.
            const qint64 moved = (qint64(maximum_) - minimum_) * (e->pos().y() - dragStartY_) / track;
            source_->setValue(int(moved + dragStartValue_));
        }
    } else {
        wake();
    }
}

void HistoryTreeScrollerBar::mouseReleaseEvent(QMouseEvent* e) {
    // Cleared before the event is passed on, so mouseMoveEvent only wakes the bar and does not
    // drag from the zeroed start.
    pressed_ = false;
    dragStartY_ = 0;
    dragStartValue_ = 0;
    mouseMoveEvent(e);
}

// Also ends a drag in progress; the hover look returns with the next enterEvent.
void HistoryTreeScrollerBar::focusOutEvent(QFocusEvent*) {
    hovered_ = pressed_ = false;
    dragStartY_ = dragStartValue_ = 0;
    wake();
}

void HistoryTreeScrollerBar::enterEvent(QEvent*) {
    // Tracking delivers moves without a button, and those are what wake a faded bar; entering
    // alone does not.
    setMouseTracking(true);
    hovered_ = true;
    update();
}

void HistoryTreeScrollerBar::leaveEvent(QEvent*) {
    setMouseTracking(false);
    hovered_ = false;
    update();
}

void HistoryTreeScrollerBar::resizeEvent(QResizeEvent*) {
    // Both thumb measures depend on the widget's height, so they are computed again from the
    // stored range.
    onRangeChanged(minimum_, maximum_);
}

void HistoryTreeScrollerBar::showEvent(QShowEvent*) {
    wake();
}
