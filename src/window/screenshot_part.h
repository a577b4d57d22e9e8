#pragma once

#include "window/screenshot_geometry.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QVector>
#include <QRect>
#include <QRegion>

class ScreenShotBar;
class ScreenShotEditor;
class ScreenShotPaint;
class ScreenShotText;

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
    // The options of the drawing tool and of the text tool in use.
    ScreenShotPaint* paintPanel() const { return paintPanel_; }
    ScreenShotText* textPanel() const { return textPanel_; }
    bool toolbarAbove() const { return toolbarAbove_; }
    // Strokes are drawn on this transparent layer over the frozen screen.
    const QImage& annotationLayer() const { return annotationLayer_; }
    // The text boxes by index; a removed one leaves a null entry.
    const QVector<ScreenShotEditor*>& textBoxes() const { return textBoxes_; }
    ScreenShotEditor* currentText() const { return currentText_; }
    // The pens of the drawing tools and of text (its width is the font
    // size in points).
    QPen& penPen() { return penPen_; }
    QPen& rectPen() { return rectPen_; }
    QPen& ellipsePen() { return ellipsePen_; }
    QPen& textPen() { return textPen_; }
    // Pen, rectangle or ellipse on; the text tool does not count.
    bool isDrawing() const { return pen_ || rect_ || ellipse_; }
    // Steps undo can take back.
    int undoSteps() const { return actions_.size(); }
    // Bytes the undo history keeps of the strokes' pixels.
    qint64 strokeHistoryBytes() const;

    ScreenShot::SelectionHit hitTest(const QPoint& point) const;
    // The selection with its strokes and text boxes as the shot's picture,
    // without the frames, the handles, the toolbar and the panels; null
    // when the screen gave no grab.
    QPixmap grabShot();
    // The size label, "<w>x<h> px", and where its baseline starts: above
    // the selection, or inside its top when there is no room above.
    QString sizeLabel() const;
    QPoint sizeLabelOrigin() const;

    // The bar (and panels) next to the selection: below it when there is
    // room, else above, else inside its top. hideAll hides them; force
    // places them again although the selection did not change.
    void placeToolbars(bool hideAll, bool force);

public slots:
    // Confirm: the picture goes to the clipboard and into the preview box
    // that offers to send it into the open chat.
    void savePixMap();
    void onPainting(bool on);
    void onRecting(bool on);
    void onElipsing(bool on);
    void onTexting(bool on);
    // Takes back the last stroke, selection change, text box or text move.
    void undo();
    // Ends the capture in every window.
    void exit();
    // Asks for a file once the capture is gone, and writes the picture.
    void save();
    // Sends the picture as a photo to the user's own chat and files it in
    // the cloud notebook.
    void collect();
    // The text pen's colour and size go to the box being edited, all its text.
    void changeFont();
    void setNowText(int index);
    void setMouseInText(int index);
    // The caret turns black over light pixels and white over dark ones.
    void setNowTextCursorColor(const QRect& caret);

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum class ShotAction { Selection = 0, Stroke = 1, Text = 2 };
    // One undo step. A Text step is a box's creation, or a move that keeps
    // where the box was.
    struct Action {
        ShotAction kind;
        int textIndex = -1;
        bool created = false;
        QPoint oldPosition;
    };
    // What a stroke covered, as it was before the stroke.
    struct StrokeUndo {
        QRect area;
        QImage before;
    };

    // A drawing tool on or off; on binds the pen panel to its pen.
    void switchTool(bool& tool, bool on, QPen* pen);
    void setDrawingMode(bool on);
    void clampToSelection();
    void extendStrokeBox(const QPoint& point);
    void drawShape();
    void beginStroke(const QPoint& point);
    void stepStroke(const QPoint& point);
    void endStroke(const QPoint& point);
    void addTextBox(const QPoint& point);
    // Ends the edit of the current box; an empty box goes with its steps.
    void finishTextEdit();
    void removeTextBox(int index);
    void moveTextBox();
    void stepTextDrag(const QPoint& point);
    void endTextDrag(const QPoint& point);
    // The layer's pixels of a window rectangle.
    QRect layerPixels(const QRect& area) const;
    ScreenShotEditor* textBox(int index) const;
    void updateUndoButton();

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
    bool painting_ = false;
    bool regionChosen_ = false;
    bool draggingText_ = false;
    SelectionDrag drag_ = SelectionDrag::None;
    bool pen_ = false;
    bool rect_ = false;
    bool ellipse_ = false;
    bool text_ = false;
    bool toolbarAbove_ = false;
    // Nothing but the dimmed screen is drawn until the first selection.
    bool selectionDrawn_ = false;
    bool handlesShown_ = true;
    QPixmap screenGrab_;
    // The grab under the dimming, made once: each move of a selection then
    // copies only the parts that changed.
    QPixmap dimmedGrab_;
    // The layer when the stroke began, while it lasts; rectangles and
    // ellipses are redrawn over it from the stroke's start on every move.
    QImage strokeBase_;
    QImage annotationLayer_;
    // What the running stroke covered so far, and the last shape drawn.
    QRect strokeArea_;
    QRect shapeArea_;
    QRegion painted_;
    QRect paintedSelection_;
    int pinned_ = 0;
    QPoint dragStart_;
    QPoint dragEnd_;
    // All strokes' bounding box; (-1, -1) corners while there is none.
    QPoint strokeTopLeft_ = QPoint(-1, -1);
    QPoint strokeBottomRight_ = QPoint(-1, -1);
    QRect selection_ = QRect(QPoint(0, 0), QPoint(-1, -1));
    ScreenShotEditor* currentText_ = nullptr;
    ScreenShotEditor* textUnderMouse_ = nullptr;
    QPoint textDragOrigin_;
    QPen penPen_;
    QPen rectPen_;
    QPen ellipsePen_;
    QPen textPen_;
    QVector<Action> actions_;
    QVector<ScreenShotEditor*> textBoxes_;
    QVector<StrokeUndo> strokes_;
    QVector<QRect> selections_;
    QVector<QPoint> strokeTopLefts_;
    QVector<QPoint> strokeBottomRights_;
    ScreenShotBar* bar_;
    ScreenShotPaint* paintPanel_;
    ScreenShotText* textPanel_;
    int screen_;
};

class KWindow;
class MainWidget;

// The running capture, shared by its windows.
namespace ScreenShot {
// The screen whose window took the first press; -1 while none owns it.
extern int activeCaptureScreen;
// The windows of the running capture, in creation order.
extern QList<ScreenShotPart*> captureWindows;

// Ends the running capture in every window, if one runs.
void endCapture();

// The application's main window, and its main widget while signed in.
KWindow* mainWindow();
MainWidget* signedInWidget();

// The photo a collected shot sends.
struct CollectPictures {
    QImage full;
    QImage thumbnail;
};
CollectPictures collectPictures(const QImage& image);

// Writes the picture in the format of the path's suffix; a failure is
// logged and, with a window, shown in an inform box naming the path.
bool writeShot(const QPixmap& picture, const QString& path, KWindow* window);
// Asks where the picture goes and writes it there.
void saveShot(const QPixmap& picture);
}  // namespace ScreenShot
