/*
 * Keeps hover, press and disabled as bits of state_, changed through setState, which stores the
 * new bits before reporting the old ones. A press holds back the leave handling until release,
 * which then either clicks or completes the leave.
 */
#include "gui/button.h"

#include <QMouseEvent>

Button::Button(QWidget *parent) : KWidget(parent) {
    // Registration lets the enum travel through queued signal connections.
    qRegisterMetaType<ButtonStateChangeSource>();
}

void Button::setState(int state, ButtonStateChangeSource source) {
    const int old = state_;
    state_ = state;
    emit stateChanged(old, source);
}

void Button::setDisabled(bool disabled) {
    if (bool(state_ & StateDisabled) == disabled) {
        return;
    }
    setState(disabled ? (state_ | StateDisabled) : (state_ & ~StateDisabled), ButtonStateChangeSource::ByUser);
}

void Button::clearState() {
    setState(0, ButtonStateChangeSource::ByUser);
}

void Button::enterEvent(QEvent *e) {
    if (!(state_ & StateOver)) {
        setState(state_ | StateOver, ButtonStateChangeSource::ByHover);
    }
    setMouseTracking(true);
    if (KWidget *p = qobject_cast<KWidget *>(parentWidget())) {
        p->onLeaveToChild(e);
    }
    // mousePressEvent passes null when a press arrives with no enter before it, and the base
    // handler needs a real event.
    if (e) {
        KWidget::enterEvent(e);
    }
}

void Button::leaveEvent(QEvent *e) {
    // During a press mouseMoveEvent keeps the hover bit right, and a release outside calls this
    // again to finish.
    if (state_ & StateDown) {
        return;
    }
    if (state_ & StateOver) {
        setState(state_ & ~StateOver, ButtonStateChangeSource::ByHover);
    }
    setMouseTracking(false);
    if (KWidget *p = qobject_cast<KWidget *>(parentWidget())) {
        p->onEnterFromChild(e);
    }
    if (e) {
        KWidget::leaveEvent(e);
    }
}

void Button::mousePressEvent(QMouseEvent *e) {
    if (!acceptBoth_ && !(e->buttons() & Qt::LeftButton)) {
        return;
    }
    if (!(state_ & StateOver)) {
        enterEvent(nullptr);
    }
    if (!(state_ & StateDown)) {
        setState(state_ | StateDown, ButtonStateChangeSource::ByPress);
        e->accept();
    }
}

void Button::mouseMoveEvent(QMouseEvent *e) {
    const bool inside = rect().contains(e->pos());
    if (inside && !(state_ & StateOver)) {
        setState(state_ | StateOver, ButtonStateChangeSource::ByHover);
    } else if (!inside && (state_ & StateOver)) {
        setState(state_ & ~StateOver, ButtonStateChangeSource::ByHover);
    }
}

void Button::mouseReleaseEvent(QMouseEvent *e) {
    if (!(state_ & StateDown)) {
        return;
    }
    // Read before setState, because a listener of stateChanged may alter the bits.
    const bool over = state_ & StateOver;
    setState(state_ & ~StateDown, ButtonStateChangeSource::ByPress);
    if (over) {
        // Stored before the signal so that slots can read clickModifiers.
        modifiers_ = e->modifiers();
        emit clicked();
    } else {
        leaveEvent(e);
    }
}

void Button::hideEvent(QHideEvent *e) {
    setMouseTracking(false);
    if (state_ & (StateOver | StateDown)) {
        // Only the disabled bit survives: 7 becomes 4.
        setState(state_ & StateDisabled, ButtonStateChangeSource::ByHover);
    }
    KWidget::hideEvent(e);
}
