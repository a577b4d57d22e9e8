#pragma once

#include "gui/kwidget.h"

enum class ButtonStateChangeSource { ByUser = 0, ByPress = 1, ByHover = 2 };
Q_DECLARE_METATYPE(ButtonStateChangeSource)

// The clickable base of the toolkit's buttons: turns mouse and hover events
// into state bits, reports each change with its cause, and emits clicked for
// each press released over the button.
//
// A disabled button (StateDisabled, set only by setDisabled) still emits
// clicked and still follows hover and press: owners and subclasses must test
// getState() & StateDisabled themselves before acting on a click.
class Button : public KWidget {
    Q_OBJECT

public:
    enum State { StateOver = 1, StateDown = 2, StateDisabled = 4 };

    explicit Button(QWidget *parent = nullptr);

    int getState() const { return state_; }
    Qt::KeyboardModifiers clickModifiers() const { return modifiers_; }
    // Lets a press of any mouse button count, not only the left one.
    void setAcceptBoth(bool acceptBoth = true) { acceptBoth_ = acceptBoth; }

    // Changes only the state bit (and reports it); the widget stays enabled.
    void setDisabled(bool disabled);
    // Clears every bit and always reports it.
    void clearState();

signals:
    void clicked();
    void stateChanged(int oldState, ButtonStateChangeSource source);

protected:
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    // Qt sends a hidden widget no leave: a button hidden under the pointer,
    // itself or with its parent (swapped for its twin, a step of the intro
    // left), drops its hover and press here, or it would come back looking
    // hovered or pressed wherever the pointer is by then.
    void hideEvent(QHideEvent *e) override;

private:
    void setState(int state, ButtonStateChangeSource source);

    Qt::KeyboardModifiers modifiers_;
    int state_ = 0;
    bool acceptBoth_ = false;
};
