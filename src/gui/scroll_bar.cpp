/*
 * Turns the area's size, content size and scroll value into a thumb rectangle, and turns presses
 * and drags back into scroll values. Mouse handlers write to the native bar; its valueChanged
 * signal returns through onValueChanged, which informs the area and then recomputes the thumb.
 * Colours change through fadeTo, which starts an animation that step advances. The hover flags,
 * the drag flag and the pending hide delay are shared by the mouse handlers and the hide timer, so
 * a drag can put off a fade or a hide until the button is released.
 */
#include "gui/scroll_bar.h"

#include "gui/scroll_area.h"
#include "style/style_aliases.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

ScrollBar::ScrollBar(ScrollArea *parent, bool vertical, const ScrollAreaStyle *st)
    : QWidget(parent), st_(st), vertical_(vertical),
      connected_(vertical ? parent->verticalScrollBar() : parent->horizontalScrollBar()),
      bgAnim_(st->hideDelay ? transparentColor : st->bgColor), barAnim_(st->hideDelay ? transparentColor : st->barColor),
      barRect_(0, 0, 0, 0) {
    // Must come before updateBar, which takes the widget's own length as the track. A widget not
    // yet shown gets its resize event later, hence the direct updateBar call below.
    placeInArea();
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &ScrollBar::onHideTimer);
    connect(connected_, &QScrollBar::valueChanged, this, &ScrollBar::onValueChanged);
    connect(connected_, &QScrollBar::rangeChanged, this, [this] { updateBar(); });
    updateBar();
}

// The cast relies on the constructor accepting a ScrollArea as parent; moving the bar to another
// kind of parent would break it.
ScrollArea *ScrollBar::area() const {
    return static_cast<ScrollArea *>(parentWidget());
}

int ScrollBar::maximum() const {
    return vertical_ ? area()->maxScrollTop() : area()->maxScrollLeft();
}

// The horizontal bar uses topGap as its left gap and bottomGap as its right one.
void ScrollBar::placeInArea() {
    const QWidget *a = parentWidget();
    const int thickness = int(st_->thickness), topGap = int(st_->topGap), bottomGap = int(st_->bottomGap);
    if (vertical_) {
        setGeometry(a->width() - thickness, topGap, thickness, a->height() - topGap - bottomGap);
    } else {
        setGeometry(topGap, a->height() - thickness, a->width() - topGap - bottomGap, thickness);
    }
}

// With force both signals are sent even if unchanged, which brings a late receiver up to date.
void ScrollBar::updateShadows(bool top, bool bottom, bool force) {
    if (top != topShadowShown_ || force) {
        topShadowShown_ = top;
        emit topShadowVisibility(top);
    }
    if (bottom != bottomShadowShown_ || force) {
        bottomShadowShown_ = bottom;
        emit bottomShadowVisibility(bottom);
    }
}

// With an area of 400, a track of 390 and content of 2000, the thumb is 400 * 390 / 2000 = 78
// long; at value 800 of 1600 it starts at (390 - 78) * 800 / 1600 = 156. The products are 64-bit
// because long content would overflow an int.
void ScrollBar::updateBar(bool force) {
    ScrollArea *a = area();
    QWidget *inner = a->widget();
    const int areaLength = vertical_ ? a->height() : a->width();
    const int content = inner ? qMax(vertical_ ? inner->height() : inner->width(), areaLength) : areaLength;
    const int track = vertical_ ? height() : width();
    qint64 length = content ? qint64(areaLength) * track / content : 0;
    const int max = maximum();
    if (length >= track || !max || track < st_->minBarLength) {
        if (!isHidden()) {
            hide();
        }
        // A negative shadow height means that shadow shows at any position, even with nothing to
        // scroll.
        if (vertical_) {
            updateShadows(st_->topShadowHeight < 0, st_->bottomShadowHeight < 0, force);
        }
        return;
    }
    if (length <= st_->minBarLength) {
        length = qint64(st_->minBarLength);
    }
    const int value = vertical_ ? a->verticalValue_ : a->horizontalValue_;
    qint64 position = max ? (track - length) * qint64(value) / max : 0;
    position = qMin(position, track - length);
    const int inset = int(st_->sideInset);
    const QRect bar = vertical_ ? QRect(inset, int(position), width() - 2 * inset, int(length))
                                : QRect(int(position), inset, int(length), height() - 2 * inset);
    if (bar != barRect_) {
        barRect_ = bar;
        update();
    }
    if (vertical_) {
        // With a bottom shadow height of 10 and a maximum of 1600, the bottom shadow shows while
        // the value is below 1590.
        updateShadows(st_->topShadowHeight < 0 || st_->topShadowHeight < value,
                      st_->bottomShadowHeight < 0 || value < max - st_->bottomShadowHeight, force);
    }
    if (isHidden()) {
        show();
    }
}

void ScrollBar::onValueChanged() {
    // The area goes first because updateBar reads the position from the area's fields, not from
    // connected_.
    area()->onScrolled();
    updateBar();
}

void ScrollBar::fadeTo(const QColor &track, const QColor &bar) {
    bgAnim_.start(track);
    barAnim_.start(bar);
    animationStart(this);
}

void ScrollBar::fadeTo(const StyleColor &track, const StyleColor &bar) {
    fadeTo(track.isNull() ? QColor() : track.color(), bar.isNull() ? QColor() : bar.color());
}

bool ScrollBar::step(double ms) {
    const bool running = stepValues(ms, st_->fadeDuration, easeLinear, bgAnim_, barAnim_);
    update();
    return running;
}

// A negative hideIn_ means no hide is pending, so the bar may be faded out and is faded in first.
// During a drag the delay is just stored, and mouseReleaseEvent starts the timer.
void ScrollBar::scheduleHide(qint64 delayMs) {
    if (hideIn_ < 0) {
        fadeTo(over_ ? st_->bgOverColor : st_->bgColor, overBar_ ? st_->barOverColor : st_->barColor);
    }
    hideIn_ = delayMs;
    if (!moving_ && delayMs >= 0) {
        hideTimer_.start(int(qMin<qint64>(delayMs, INT_MAX)));
    }
}

void ScrollBar::onHideTimer() {
    hideIn_ = -1;
    // Fading the current colours to alpha 0 avoids a shift in hue. The widget itself stays
    // visible, so the mouse can still enter it and bring the bar back.
    QColor track = bgAnim_.current(), bar = barAnim_.current();
    track.setAlpha(0);
    bar.setAlpha(0);
    fadeTo(track, bar);
}

void ScrollBar::enterEvent(QEvent *) {
    // hideIn_ is kept, so leaveEvent can restart the timer with the same delay.
    hideTimer_.stop();
    setMouseTracking(true);
    over_ = true;
    fadeTo(st_->bgOverColor, st_->barColor);
}

void ScrollBar::leaveEvent(QEvent *) {
    if (!moving_) {
        setMouseTracking(false);
        fadeTo(st_->bgColor, st_->barColor);
        if (hideIn_ >= 0) {
            hideTimer_.start(int(qMin<qint64>(hideIn_, INT_MAX)));
        } else if (st_->hideDelay) {
            scheduleHide(qint64(st_->hideDelay));
        }
    }
    over_ = overBar_ = false;
}

void ScrollBar::mouseMoveEvent(QMouseEvent *e) {
    const bool overBar = barRect_.contains(e->pos());
    if (overBar != overBar_) {
        overBar_ = overBar;
        if (!moving_) {
            fadeTo(st_->bgOverColor, overBar ? st_->barOverColor : st_->barColor);
        }
    }
    if (moving_) {
        // Each move is measured from the press, so rounding does not add up. With an area of 400,
        // a thumb of 78 and a maximum of 1600, dragging 50 px adds 50 * 1600 / 322 = 248.
        const int d = vertical_ ? area()->height() - barRect_.height() : area()->width() - barRect_.width();
        const QPoint moved = e->globalPos() - dragStart_;
        const qint64 value = d <= 0 ? 0 : qint64(vertical_ ? moved.y() : moved.x()) * maximum() / d;
        connected_->setValue(int(qBound<qint64>(INT_MIN, startValue_ + value, INT_MAX)));
    }
}

void ScrollBar::mousePressEvent(QMouseEvent *e) {
    if (!width() || !height()) {
        return;
    }
    dragStart_ = e->globalPos();
    moving_ = true;
    if (overBar_) {
        startValue_ = vertical_ ? area()->verticalValue_ : area()->horizontalValue_;
    } else {
        // A press off the thumb jumps there, and a drag goes on from that value. With length 394
        // and gaps of 3, a press at 197 gives 194 * 1600 / 388 = 800. The span is at least 1, so
        // the division holds on a tiny bar.
        const int p = vertical_ ? e->pos().y() : e->pos().x();
        const int topGap = int(st_->topGap), bottomGap = int(st_->bottomGap);
        const int length = vertical_ ? height() : width();
        const int v = p <= topGap ? 0 : p - topGap;
        const int span = (topGap + bottomGap >= length) ? 1 : length - topGap - bottomGap;
        startValue_ = int(qint64(v) * maximum() / span);
        connected_->setValue(startValue_);
        overBar_ = true;
        fadeTo(st_->bgOverColor, st_->barOverColor);
    }
    emit area()->scrollStarted();
}

void ScrollBar::mouseReleaseEvent(QMouseEvent *) {
    if (moving_) {
        moving_ = false;
        if (!overBar_ && (!over_ || hideIn_)) {
            fadeTo(bgAnim_.current(), st_->barColor.isNull() ? QColor() : st_->barColor.color());
        }
        // The mouse left during the drag, when leaveEvent skipped starting the timer, so it is
        // started here.
        if (!over_) {
            if (hideIn_) {
                fadeTo(st_->bgColor.isNull() ? QColor() : st_->bgColor.color(), barAnim_.current());
            }
            if (hideIn_ >= 0) {
                hideTimer_.start(int(qMin<qint64>(hideIn_, INT_MAX)));
            }
        }
        emit area()->scrollFinished();
    }
    if (!over_) {
        setMouseTracking(false);
    }
}

void ScrollBar::resizeEvent(QResizeEvent *) {
    updateBar();
}

void ScrollBar::paintEvent(QPaintEvent *) {
    if (!barRect_.width() && !barRect_.height()) {
        hide();
        return;
    }
    const QColor &track = bgAnim_.current(), &bar = barAnim_.current();
    if (!track.alpha() && !bar.alpha()) {
        return;
    }
    QPainter p(this);
    const int inset = int(st_->sideInset);
    const QRect trackRect = vertical_ ? rect().marginsRemoved(QMargins(inset, 0, inset, 0))
                                      : rect().marginsRemoved(QMargins(0, inset, 0, inset));
    if (st_->cornerRadius) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(trackRect, st_->cornerRadius, st_->cornerRadius, Qt::AbsoluteSize);
        p.setBrush(bar);
        p.drawRoundedRect(barRect_, st_->cornerRadius, st_->cornerRadius, Qt::AbsoluteSize);
    } else {
        p.fillRect(trackRect, track);
        p.fillRect(barRect_, bar);
    }
}
