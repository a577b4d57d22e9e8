#pragma once

#include "gui/kwidget.h"

// A widget the main window's layer shows, one at a time, over the dimmed
// window. The layer drives its appearance, places it and moves the focus
// into it; the widget says when it closed and when its size changed.
class LayeredWidget : public KWidget {
    Q_OBJECT

public:
    using KWidget::KWidget;

    // Progress 0..1 of the widget's own show or hide animation; 1 shows it
    // as it stands.
    virtual void stepAppearance(double progress) { Q_UNUSED(progress); }
    // Places and sizes the widget inside its parent, the layer.
    virtual void fitToParent();
    // Starts the hide animation; the layer steps it.
    virtual void beginHiding() {}
    // Gives the keyboard focus to the widget's content.
    virtual void focusContent() { setFocus(); }
    // Whether the widget covers the global rectangle.
    virtual bool overlaps(const QRect &globalRect) const;

    // Set by the layer that shows the widget: a modal layer closes only
    // through the widget's own buttons, never on Escape.
    void setShownModal(bool modal) { shownModal_ = modal; }
    bool shownModal() const { return shownModal_; }

    // A notice that ends in logout or exit may show over the lock screen;
    // the window refuses every other box while it is locked.
    void setShowsOverLock(bool shows) { showsOverLock_ = shows; }
    bool showsOverLock() const { return showsOverLock_; }

signals:
    // The widget is done (confirmed or cancelled); the layer brings back the
    // widget below it or ends.
    void closed();
    void resized();

private:
    bool shownModal_ = false;
    bool showsOverLock_ = false;
};
