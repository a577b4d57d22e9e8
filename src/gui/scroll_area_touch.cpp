// Kinetic touch scrolling of a ScrollArea: the content follows the finger,
// flings on release and slows at a constant rate; a touch that never travels
// the start-drag distance becomes a left click, or after the start-drag time
// a right click with a context menu.
#include "gui/scroll_area.h"

#include "core/clock.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTouchEvent>

#include <cmath>

namespace {

// Milliseconds between the fling timer's ticks; the distance per tick comes from measured time, so
// a late tick does not slow the content.
constexpr int kFlingTickMs = 15;
// Longest gap between touch events, with a finger set down during a fling, before
// onTouchScrollTimer drops the fling and lets the finger drag.
constexpr qint64 kAccelerationWindowMs = 40;
// Pixels per second; limits each axis when updateTouchSpeed blends a new sample into the last
// speed.
constexpr int kMaxSpeed = 2500;

ScrollArea::TouchClock &touchClock() {
    static ScrollArea::TouchClock clock;
    return clock;
}

// An empty touchClock() falls back to elapsedMs; speed, fling and acceleration times are all read
// here, so they share one time base.
qint64 nowMs() {
    return touchClock() ? touchClock()() : qint64(elapsedMs());
}

bool isTouchEvent(QEvent::Type type) {
    return type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd ||
           type == QEvent::TouchCancel;
}

} // namespace

void ScrollArea::setTouchClock(TouchClock clock) {
    touchClock() = std::move(clock);
}

// Updates and ends are not tested for a child: if their begin went to the child, touchPressed_ is
// still false and handleTouch leaves the scroll state alone.
bool ScrollArea::takesTouch(QEvent *e) const {
    if (!touchEnabled_ || !isTouchEvent(e->type())) {
        return false;
    }
    QTouchEvent *touch = static_cast<QTouchEvent *>(e);
    if (!touch->device() || touch->device()->type() != QTouchDevice::TouchScreen) {
        return false;
    }
    // A touch starting on a child of the inner widget is that child's.
    if (e->type() == QEvent::TouchBegin && widget() && !touch->touchPoints().isEmpty()) {
        const QPoint at = widget()->mapFromGlobal(touch->touchPoints().first().screenPos().toPoint());
        if (widget()->childAt(at)) {
            return false;
        }
    }
    return true;
}

bool ScrollArea::eventFilter(QObject *obj, QEvent *e) {
    if (obj == widget() && takesTouch(e)) {
        handleTouch(static_cast<QTouchEvent *>(e));
        return true;
    }
    return QScrollArea::eventFilter(obj, e);
}

bool ScrollArea::viewportEvent(QEvent *e) {
    if (takesTouch(e)) {
        handleTouch(static_cast<QTouchEvent *>(e));
        return true;
    }
    return QScrollArea::viewportEvent(e);
}

// In Manual the finger moves the content, in Auto a fling runs, and in Acceleration a finger has
// come down on a fling and may push it on. touchPressed_ lasts from begin to end, so a second
// begin is ignored; touchScrolling_ tells a scroll from a tap.
void ScrollArea::handleTouch(QTouchEvent *e) {
    const bool hasPoints = !e->touchPoints().isEmpty();
    if (hasPoints) {
        touchPrevPos_ = touchPos_;
        touchPos_ = e->touchPoints().first().screenPos().toPoint();
    }
    switch (e->type()) {
    case QEvent::TouchBegin:
        if (touchPressed_ || !hasPoints) {
            return;
        }
        touchPressed_ = true;
        // The fling timer keeps moving the content under the finger. The release that began the
        // fling cleared touchPrevPosValid_, so updateTouchSpeed records a starting point here and
        // keeps the speed.
        if (touchState_ == TouchScrollState::Auto) {
            touchState_ = TouchScrollState::Acceleration;
            touchWaitingAcceleration_ = true;
            touchAccelerationTime_ = nowMs();
            updateTouchSpeed();
        } else {
            touchScrolling_ = false;
            tapTimer_.start(QApplication::startDragTime());
        }
        touchStart_ = touchPrevPos_ = touchPos_;
        touchRightButton_ = false;
        break;
    case QEvent::TouchUpdate:
        if (!touchPressed_) {
            return;
        }
        // The update that crosses the distance scrolls nothing in Manual: updateTouchSpeed sets
        // touchPrevPos_ to touchPos_, so applyTouchMove gets a zero delta and the content does not
        // jump.
        if (!touchScrolling_ && (touchPos_ - touchStart_).manhattanLength() >= QApplication::startDragDistance()) {
            tapTimer_.stop();
            touchScrolling_ = true;
            updateTouchSpeed();
        }
        if (touchScrolling_) {
            if (touchState_ == TouchScrollState::Manual) {
                applyTouchMove(touchPos_);
            } else if (touchState_ == TouchScrollState::Acceleration) {
                updateTouchSpeed();
                touchAccelerationTime_ = nowMs();
                // A resting finger wears the old speed down by quarters, such as 400, 100, 25, 6,
                // 1, 0, and at zero it takes over.
                if (touchSpeed_.isNull()) {
                    touchState_ = TouchScrollState::Manual;
                }
            }
        }
        break;
    case QEvent::TouchEnd:
        if (!touchPressed_) {
            return;
        }
        touchPressed_ = false;
        if (touchScrolling_) {
            if (touchState_ == TouchScrollState::Manual) {
                touchState_ = TouchScrollState::Auto;
                touchPrevPosValid_ = false;
                touchScrollTimer_.start(kFlingTickMs);
                touchTime_ = nowMs();
            } else if (touchState_ == TouchScrollState::Auto) {
                touchState_ = TouchScrollState::Manual;
                touchScrolling_ = false;
                touchSpeed_ = QPoint();
                touchPrevPosValid_ = false;
            } else {
                // The timer of the earlier fling still runs, so changing the state is enough to go
                // on with the blended speed.
                touchState_ = TouchScrollState::Auto;
                touchWaitingAcceleration_ = false;
                touchPrevPosValid_ = false;
            }
        } else {
            // sendTapClick reads touchRightButton_, so the flag is reset after it.
            sendTapClick();
        }
        tapTimer_.stop();
        touchRightButton_ = false;
        break;
    case QEvent::TouchCancel:
        touchScrolling_ = touchPressed_ = false;
        touchState_ = TouchScrollState::Manual;
        tapTimer_.stop();
        break;
    default:
        break;
    }
}

// The click lands where the finger first came down, as a tap may drift by less than the drag
// distance.
void ScrollArea::sendTapClick() {
    QWidget *inner = widget();
    if (!window() || !inner) {
        return;
    }
    const Qt::MouseButton button = touchRightButton_ ? Qt::RightButton : Qt::LeftButton;
    const QPoint local = inner->mapFromGlobal(touchStart_);
    const QPoint windowPos = window()->mapFromGlobal(touchStart_);
    QMouseEvent press(QEvent::MouseButtonPress, local, windowPos, touchStart_, button, button, Qt::NoModifier,
                      Qt::MouseEventSynthesizedByApplication);
    press.accept();
    QApplication::sendEvent(inner, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, windowPos, touchStart_, button, button, Qt::NoModifier,
                        Qt::MouseEventSynthesizedByApplication);
    QApplication::sendEvent(inner, &release);
    if (touchRightButton_) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, local, touchStart_);
        QApplication::sendEvent(inner, &menu);
    }
}

void ScrollArea::onTouchTimer() {
    touchRightButton_ = true;
}

// Speed is in pixels per second: 12 px in 16 ms gives 12 * (1000 / 16) = 744, and with an old
// speed of 400 it blends to 558 + 100 = 658. Samples over 1000 ms apart get factor 0 and count as
// rest.
void ScrollArea::updateTouchSpeed() {
    const qint64 now = nowMs();
    if (touchPrevPosValid_) {
        const int elapsed = int(now - touchSpeedTime_);
        // Two events in the same millisecond leave the speed as it is, since the factor would
        // divide by zero.
        if (elapsed) {
            const int factor = 1000 / elapsed;
            const auto jitterFree = [](int v) { return qAbs(v) <= 3 ? 0 : v; };
            const QPoint fresh(jitterFree((touchPos_.x() - touchPrevPos_.x()) * factor),
                               jitterFree((touchPos_.y() - touchPrevPos_.y()) * factor));
            if (touchSpeed_.isNull()) {
                touchSpeed_ = fresh;
            } else {
                const auto blend = [](int fresh, int old) {
                    return qBound(-kMaxSpeed, fresh * 3 / 4 + old / 4, kMaxSpeed);
                };
                touchSpeed_ = QPoint(blend(fresh.x(), touchSpeed_.x()), blend(fresh.y(), touchSpeed_.y()));
            }
        }
    } else {
        touchPrevPosValid_ = true;
    }
    touchSpeedTime_ = now;
    touchPrevPos_ = touchPos_;
}

void ScrollArea::applyTouchMove(QPoint pos) {
    touchPos_ = pos;
    scrollByTouch(touchPos_ - touchPrevPos_);
    updateTouchSpeed();
}

// A finger moving down lowers the scroll value: at 100, a delta of 30 asks for 70. Horizontal
// movement is ignored. False means the content stayed put, which ends a fling in
// onTouchScrollTimer.
bool ScrollArea::scrollByTouch(QPoint delta) {
    const int target = qBound(0, verticalValue_ - delta.y(), maxScrollTop());
    if (target == verticalValue_) {
        return false;
    }
    scrollToY(target);
    return true;
}

void ScrollArea::onTouchScrollTimer() {
    const qint64 now = nowMs();
    if (touchState_ == TouchScrollState::Acceleration && touchWaitingAcceleration_ &&
        now - touchAccelerationTime_ > kAccelerationWindowMs) {
        touchState_ = TouchScrollState::Manual;
        touchSpeed_ = QPoint();
        touchPrevPosValid_ = false;
        return;
    }
    if (touchState_ == TouchScrollState::Auto || touchState_ == TouchScrollState::Acceleration) {
        const int elapsed = int(now - touchTime_);
        // Halves rounded up.
        const QPoint delta(int(std::floor(touchSpeed_.x() * elapsed / 1000. + 0.5)),
                           int(std::floor(touchSpeed_.y() * elapsed / 1000. + 0.5)));
        const bool moved = scrollByTouch(delta);
        // Rounding also ends a slow fling: 33 px/s over 15 ms is 0.495 px, which becomes 0, so
        // nothing moves.
        if (touchSpeed_.isNull() || !moved) {
            touchState_ = TouchScrollState::Manual;
            touchScrolling_ = false;
            touchScrollTimer_.stop();
        } else {
            touchTime_ = now;
        }
        decelerateTouch(elapsed);
    }
}

// Each millisecond takes off 1 px/s: 600 becomes 585 after a 15 ms tick. Stopping at 0 keeps the
// content from reversing.
void ScrollArea::decelerateTouch(int elapsed) {
    const auto slow = [elapsed](int v) { return v > 0 ? qMax(v - elapsed, 0) : qMin(v + elapsed, 0); };
    touchSpeed_ = QPoint(slow(touchSpeed_.x()), slow(touchSpeed_.y()));
}
