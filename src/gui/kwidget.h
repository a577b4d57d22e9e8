#pragma once

#include <QWidget>

// Base of the system's widgets: a QWidget with hooks for a parent to learn
// that the pointer moved between it and a child, and for a widget to prepare
// itself for being rendered into a pixmap (the slide and fade snapshots).
class KWidget : public QWidget {
    Q_OBJECT

public:
    explicit KWidget(QWidget *parent = nullptr) : QWidget(parent) {}

    // The pointer left this widget for one of its children; `e` may be null.
    virtual void onLeaveToChild(QEvent *e) { Q_UNUSED(e); }
    // The pointer came back from one of its children; `e` may be null.
    virtual void onEnterFromChild(QEvent *e) { Q_UNUSED(e); }
    // Called by grabWidget around rendering, e.g. to hide a child that must
    // not appear in a snapshot.
    virtual void prepareForGrab() {}
    virtual void finishGrab() {}
};

// Sends the widget, and depth first each child widget that is not a window
// and still waits for its first resize, a resize to its current size, so a
// widget never shown has laid itself out.
void sendSyntheticResize(QWidget *widget);

// The widget rendered with its children into a transparent pixmap of rect's
// size (the whole widget when rect is empty) at the screen's pixel ratio.
QPixmap grabWidget(QWidget *widget, QRect rect = QRect());
