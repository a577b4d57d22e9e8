#pragma once

#include "window/screenshot_geometry.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>

class ScreenShotBar;

// One screen's window of a running capture: it freezes the screen's
// picture, lets the user draw a selection on it, move and resize that
// selection, and ends the capture. Full screen, frameless, above the other
// windows; the capture's windows delete themselves once it ends. GUI
// thread.
class ScreenShotPart : public QDialog {
    Q_OBJECT

public:
    // What a press started: an edge dragged with the other axis kept
    // (PinnedY: left or right edge, PinnedX: top or bottom), a new selection
    // or a corner (FreeRect), the selection moved, or nothing.
    enum class SelectionDrag { PinnedY = 0, PinnedX = 1, FreeRect = 2, Move = 3, None = 4 };

    // hideApp: the main window was hidden for the capture and comes back
    // when it ends. screen indexes QGuiApplication::screens(); a number past
    // them takes the primary screen.
    ScreenShotPart(QWidget* parent, bool hideApp, int screen);
    ~ScreenShotPart() override;

    int screenNumber() const { return screen_; }
    // The selection (empty until the first press and move) and whether the
    // first selection was made.
    QRect selection() const { return selection_; }
    bool regionChosen() const { return regionChosen_; }
    SelectionDrag drag() const { return drag_; }
    const QPixmap& screenGrab() const { return screenGrab_; }
    ScreenShotBar* bar() const { return bar_; }
    bool toolbarAbove() const { return toolbarAbove_; }

    ScreenShot::SelectionHit hitTest(const QPoint& point) const;
    // The size label, "<w>x<h> px", and where its baseline starts: above
    // the selection, or inside its top when there is no room above.
    QString sizeLabel() const;
    QPoint sizeLabelOrigin() const;

    // The bar (and panels) next to the selection: below it when there is
    // room, else above, else inside its top. hideAll hides them; force
    // places them again although the selection did not change.
    void placeToolbars(bool hideAll, bool force);

public slots:
    // Ends the capture in every window.
    void exit();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Input reaches the window only while no other screen owns the capture.
    bool takesInput() const;
    void grabScreen(const QRect& screenRect);
    void updateCursor(const QPoint& point);
    void computeSelection();
    QRect annotationBounds() const;
    // Repaints what the selection's frame, dimming, handles and label
    // covered before and cover now.
    void drawSelection(bool withoutHandles);
    // What the frame, the handles and the label of the selection paint
    // over, in window coordinates.
    QRegion decoration() const;
    QRect windowArea() const { return QRect(QPoint(0, 0), size()); }

    bool hideAppFlag_;
    bool regionChosen_ = false;
    SelectionDrag drag_ = SelectionDrag::None;
    bool toolbarAbove_ = false;
    // Nothing but the dimmed screen is drawn until the first selection.
    bool selectionDrawn_ = false;
    bool handlesShown_ = true;
    QPixmap screenGrab_;
    // The grab under the dimming, made once: each move of a selection then
    // copies only the parts that changed.
    QPixmap dimmedGrab_;
    QRegion painted_;
    QRect paintedSelection_;
    int pinned_ = 0;
    QPoint dragStart_;
    QPoint dragEnd_;
    QRect selection_ = QRect(QPoint(0, 0), QPoint(-1, -1));
    QList<QRect> selections_;
    ScreenShotBar* bar_;
    int screen_;
};

// The running capture, shared by its windows.
namespace ScreenShot {
// The screen whose window took the first press; -1 while none owns it.
extern int activeCaptureScreen;
// The windows of the running capture, in creation order.
extern QList<ScreenShotPart*> captureWindows;
}  // namespace ScreenShot
