#pragma once

#include "gui/animation.h"

#include <QMouseEvent>
#include <QPoint>

#include <memory>

class QWidget;

// Styles at 100 %, the program's pictures in the toolkit's slots.
void startGuiAt(int scale);

// An animation manager on a clock the test moves by hand.
class ManualClock {
public:
    ManualClock() : manager_(new AnimationManager([this] { return now_; })) {}
    AnimationManager &manager() { return *manager_; }
    // Moves the clock and runs one tick.
    void tick(double ms) {
        now_ += ms;
        manager_->timeout();
    }
    void advance(double ms) { now_ += ms; }
    double now() const { return now_; }

private:
    double now_ = 1000.;
    std::unique_ptr<AnimationManager> manager_;
};

// Pointer events delivered straight to a widget, as Qt delivers them.
namespace Pointer {
void enter(QWidget *w);
void leave(QWidget *w);
void move(QWidget *w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton);
void press(QWidget *w, QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
void release(QWidget *w, QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
void doubleClick(QWidget *w, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void contextMenu(QWidget *w, QPoint pos);

// While it lives, the events above carry screen positions off by the offset
// from what the widgets map: the window manager placed the window where Qt
// has not yet learned it is.
class MisplacedWindow {
public:
    explicit MisplacedWindow(QPoint offset);
    ~MisplacedWindow();
};

} // namespace Pointer

// The colour that covers most of the rendered widget.
QColor dominantColor(QWidget *w);
