/*
 * Runs a screen capture with one frameless window per screen, each showing a dimmed picture of its
 * screen with the selected part at full brightness. Mouse presses choose what a drag does, moves
 * recompute the selection and repaint only what changed, and the release records the selection,
 * places the toolbars and opens the way to drawing and text. The windows share a list, which also
 * tells whether a capture is running, and the number of the screen that took the first press,
 * after which the others ignore input. Leaving goes through exit(), which empties that shared
 * state before it closes the windows.
 */
#include "window/screenshot_part.h"

#include "app/app_registry.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/screenshot_bar.h"
#include "window/screenshot_editor.h"
#include "window/screenshot_panels.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace ScreenShot {
// The value -1 means that no screen is claimed yet and each window may take the first press. That
// press stores its window's screen number here.
int activeCaptureScreen = -1;
// A non-empty list means that a capture is running. showScreenShot fills it, exit() empties it,
// and the destructor drops a window that is still listed.
QList<ScreenShotPart*> captureWindows;
}  // namespace ScreenShot

using ScreenShot::SelectionHit;

namespace {

QScreen* screenAt(int number) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A number out of range falls back to the primary screen, for instance when a screen has gone
    // since the count was taken.
    return number >= 0 && number < screens.size() ? screens.at(number) : QGuiApplication::primaryScreen();
}

// The grab's pixels per window pixel: the high-density factor, else 1.
double grabRatio() {
    return retinaFlag ? retinaFactor : 1.;
}

// Shared by the painting of the size label and by decoration(), which measures it; with different
// fonts the repainted area would not fit the text.
QFont labelFont(const QFont& base) {
    QFont font = base;
    font.setPointSize(int(screenshotLabelFontSize));
    return font;
}

}  // namespace

ScreenShotPart::ScreenShotPart(QWidget* parent, bool hideApp, int screen)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      hideAppFlag_(hideApp),
      bar_(new ScreenShotBar(this)),
      screen_(screen) {
    QScreen* target = screenAt(screen);
    const QRect screenRect = target->geometry();
    setGeometry(screenRect);
    // windowHandle() is null until the native window exists, so it is created here to be tied to
    // its screen before it is shown.
    create();
    if (QWindow* handle = windowHandle()) {
        handle->setScreen(target);
    }
    // Taken while this window is still hidden, so that it does not appear in its own picture.
    grabScreen(screenRect);
    const double ratio = grabRatio();
    // The layer has the grab's pixel density: at a ratio of 2, a screen of 1440x900 gets 2880x1800
    // pixels. With the ratio set on the image, painters still use window coordinates.
    annotationLayer_ = QImage(int(screenRect.width() * ratio), int(screenRect.height() * ratio),
                              QImage::Format_ARGB32_Premultiplied);
    annotationLayer_.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels; they must be cleared because the whole layer is painted
    // over the window.
    annotationLayer_.fill(Qt::transparent);

    const QPen drawing(screenshotPaletteRed->color, int(screenshotPenWidth), Qt::SolidLine, Qt::SquareCap,
                       Qt::BevelJoin);
    // Each tool has its own copy, so a colour or width chosen for one leaves the others alone. The
    // panels below receive pointers to these members and write into them.
    penPen_ = rectPen_ = ellipsePen_ = drawing;
    textPen_ = drawing;
    textPen_.setWidth(int(screenshotTextSize));
    paintPanel_ = new ScreenShotPaint(this, &penPen_);
    textPanel_ = new ScreenShotText(this, &textPen_);

    bar_->hide();
    paintPanel_->hide();
    textPanel_->hide();
    connect(textPanel_, &ScreenShotText::fontChanged, this, &ScreenShotPart::changeFont);
    connect(bar_, &ScreenShotBar::shotRect, this, &ScreenShotPart::onRecting);
    connect(bar_, &ScreenShotBar::shotEllipse, this, &ScreenShotPart::onElipsing);
    connect(bar_, &ScreenShotBar::shotPainting, this, &ScreenShotPart::onPainting);
    connect(bar_, &ScreenShotBar::shotText, this, &ScreenShotPart::onTexting);
    connect(bar_, &ScreenShotBar::shotRefused, this, &ScreenShotPart::exit);
    connect(bar_, &ScreenShotBar::shotPaintUndo, this, &ScreenShotPart::undo);
    connect(bar_, &ScreenShotBar::shotConfirmed, this, &ScreenShotPart::savePixMap);
    connect(bar_, &ScreenShotBar::shotSave, this, &ScreenShotPart::save);
    connect(bar_, &ScreenShotBar::shotCollect, this, &ScreenShotPart::collect);
}

ScreenShotPart::~ScreenShotPart() {
    // After exit() the list is already empty and this finds nothing; it matters for a window
    // destroyed in another way, which would leave a dangling pointer behind.
    ScreenShot::captureWindows.removeAll(this);
    if (ScreenShot::captureWindows.isEmpty()) {
        ScreenShot::activeCaptureScreen = -1;
    }
}

void ScreenShotPart::grabScreen(const QRect& screenRect) {
    const double ratio = grabRatio();
    const QSize pixels(int(screenRect.width() * ratio), int(screenRect.height() * ratio));
    QPixmap grab = QGuiApplication::primaryScreen()->grabWindow(0, screenRect.x(), screenRect.y(),
                                                                screenRect.width(), screenRect.height());
    if (grab.isNull()) {
        // Both pictures stay null, and paintEvent then leaves them out.
        return;
    }
    // Qt's own scaling already returns the screen's pixels; a platform that
    // gives the logical size only is widened to them.
    if (grab.size() != pixels) {
        grab = grab.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Set after the scaling, which counts in pixels. From here on the picture is addressed in
    // window coordinates, which is why the dimming below fills screenRect.size() and not the pixel
    // size.
    grab.setDevicePixelRatio(ratio);
    screenGrab_ = grab;
    dimmedGrab_ = grab.copy();
    dimmedGrab_.setDevicePixelRatio(ratio);
    QPainter p(&dimmedGrab_);
    p.fillRect(QRect(QPoint(0, 0), screenRect.size()), screenshotDim->brush);
}

bool ScreenShotPart::takesInput() const {
    // Once screen 1 is claimed, the window of screen 0 ignores the mouse and the keyboard, Escape
    // included.
    return ScreenShot::activeCaptureScreen == -1 || ScreenShot::activeCaptureScreen == screen_;
}

SelectionHit ScreenShotPart::hitTest(const QPoint& point) const {
    return ScreenShot::hitTest(selection_, point, int(screenshotHandleSize), int(screenshotEdgeWidth));
}

QString ScreenShotPart::sizeLabel() const {
    return QStringLiteral("%1x%2 px").arg(selection_.width()).arg(selection_.height());
}

// Gives the text's baseline, not its top. With a point size of 12 and a gap of 5, a selection top
// of 100 puts it at 95, above the frame. A top of 10 leaves no room, since 10 - 12 is below 1, so
// it moves inside, to 10 + 12 + 5 = 27.
QPoint ScreenShotPart::sizeLabelOrigin() const {
    const int pointSize = int(screenshotLabelFontSize);
    const int gap = int(screenshotBarSkip);
    if (selection_.top() - pointSize < 1) {
        return QPoint(selection_.left(), selection_.top() + pointSize + gap);
    }
    return QPoint(selection_.left(), selection_.top() - gap);
}

QRegion ScreenShotPart::decoration() const {
    // Half a handle plus two pixels for the frame line and the soft edges of the circles. A handle
    // size of 8 gives 6, so the ring below reaches 6 pixels to either side of the selection's
    // edge.
    const int reach = int(screenshotHandleSize) / 2 + 2;
    // When the selection is too small for the inner rectangle, that one is empty and nothing is
    // cut out, so the whole outer rectangle is repainted.
    QRegion area = QRegion(selection_.adjusted(-reach, -reach, reach, reach)) -
                   QRegion(selection_.adjusted(reach, reach, -reach, -reach));
    const QFontMetrics metrics(labelFont(font()));
    const QPoint origin = sizeLabelOrigin();
    area |= QRect(origin.x(), origin.y() - metrics.ascent(), metrics.horizontalAdvance(sizeLabel()) + 2,
                  metrics.height());
    return area;
}

void ScreenShotPart::drawSelection(bool withoutHandles) {
    handlesShown_ = !withoutHandles;
    const QRegion now = decoration();
    if (!selectionDrawn_) {
        selectionDrawn_ = true;
        // The first selection replaces the look without one, including the black frame around the
        // window, so everything must be repainted.
        update();
    } else {
        // Only the band between the old and the new selection changes its
        // dimming; the frame, the handles and the label move with it.
        update(painted_ | now | (QRegion(paintedSelection_) ^ QRegion(selection_)));
    }
    // Kept for the next call, which must also repaint where the frame, handles and label were, or
    // their traces would remain.
    painted_ = now;
    paintedSelection_ = selection_;
}

void ScreenShotPart::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    setWindowState(windowState() | Qt::WindowFullScreen);
    // Escape and the text boxes' typing need the keyboard.
    raise();
    activateWindow();
    setCursor(Qt::ArrowCursor);
    // Until a region is chosen, moves matter only while a button is held, and Qt delivers those
    // without tracking.
    setMouseTracking(false);
    update();
}

void ScreenShotPart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!selectionDrawn_) {
        if (!dimmedGrab_.isNull()) {
            p.drawPixmap(0, 0, dimmedGrab_);
        }
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
        return;
    }
    if (!dimmedGrab_.isNull()) {
        p.drawPixmap(0, 0, dimmedGrab_);
        const double ratio = screenGrab_.devicePixelRatio();
        // The source is counted in the grab's pixels, the target in window pixels. At a ratio of
        // 2, a selection at (10, 20) of 100x50 reads from (20, 40) an area of 200x100.
        const QRect source = QRectF(QPointF(selection_.topLeft()) * ratio, QSizeF(selection_.size()) * ratio).toRect();
        p.drawPixmap(selection_, screenGrab_, source);
    }
    p.setPen(screenshotFrame->color);
    p.setBrush(Qt::NoBrush);
    // Puts the line just outside the selected pixels. A selection from 10 to 109 is 100 wide; the
    // rectangle starts at 9 with width 101, so its sides are drawn at 9 and 110.
    p.drawRect(QRect(selection_.left() - 1, selection_.top() - 1, selection_.width() + 1, selection_.height() + 1));
    if (handlesShown_) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(screenshotFrame->brush);
        const double radius = int(screenshotHandleSize) / 2.;
        for (const QPoint& corner : {selection_.topLeft(), selection_.topRight(), selection_.bottomLeft(),
                                     selection_.bottomRight()}) {
            // The half pixel moves the circle from the pixel's corner to its centre.
            p.drawEllipse(QPointF(corner) + QPointF(0.5, 0.5), radius, radius);
        }
    }
    p.setPen(screenshotLabel->color);
    p.setFont(labelFont(font()));
    p.drawText(sizeLabelOrigin(), sizeLabel());
    if (regionChosen_) {
        p.drawImage(0, 0, annotationLayer_);
    }
}

// The event is not passed to QDialog, whose own handling of Escape would dismiss this window
// alone, while exit() closes the windows of all screens.
void ScreenShotPart::keyPressEvent(QKeyEvent* e) {
    if (!takesInput()) {
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        exit();
    } else if (regionChosen_ && e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_Z) {
        undo();
    } else if (regionChosen_ && e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_S) {
        save();
    }
}

// The order of the tests sets the priority: a text box under the mouse, then ending a text edit,
// then the first selection, then the edges and corners, and last the tool in use.
void ScreenShotPart::mousePressEvent(QMouseEvent* e) {
    if (!takesInput()) {
        return;
    }
    const QPoint point = e->pos();
    if (textUnderMouse_ && textUnderMouse_->geometry().contains(point)) {
        if (textUnderMouse_ != currentText_ && currentText_) {
            finishTextEdit();
        }
        currentText_ = textUnderMouse_;
        currentText_->setFocus();
        // Any button picks the box to edit; only the left one drags it, as
        // only its release ends the drag.
        if (e->button() == Qt::LeftButton) {
            draggingText_ = true;
            textDragOrigin_ = currentText_->pos();
            dragStart_ = dragEnd_ = point;
        }
        return;
    }
    if (currentText_ && selection_.contains(point)) {
        finishTextEdit();
        // The press is used up by ending the edit, so it starts neither a new text box nor a
        // stroke.
        return;
    }
    if (e->button() != Qt::LeftButton) {
        return;
    }
    if (!regionChosen_) {
        dragStart_ = dragEnd_ = point;
        drag_ = SelectionDrag::FreeRect;
        // Claims the capture for this screen; from now on takesInput() is false in the other
        // windows.
        ScreenShot::activeCaptureScreen = screen_;
        return;
    }
    switch (hitTest(point)) {
    // An edge drag keeps the opposite corner as its start and pins the other coordinate of the
    // moving point. For a selection from (100, 100) to (299, 199), pulling the top edge to y = 80
    // spans (299, 199) and (100, 80), so only the top changes.
    case SelectionHit::TopEdge:
        pinned_ = selection_.left();
        dragStart_ = selection_.bottomRight();
        drag_ = SelectionDrag::PinnedX;
        break;
    case SelectionHit::BottomEdge:
        pinned_ = selection_.right();
        dragStart_ = selection_.topLeft();
        drag_ = SelectionDrag::PinnedX;
        break;
    case SelectionHit::LeftEdge:
        pinned_ = selection_.top();
        dragStart_ = selection_.bottomRight();
        drag_ = SelectionDrag::PinnedY;
        break;
    case SelectionHit::RightEdge:
        pinned_ = selection_.bottom();
        dragStart_ = selection_.topLeft();
        drag_ = SelectionDrag::PinnedY;
        break;
    // A corner drag holds the opposite corner still, and the mouse supplies both coordinates of
    // the moving one.
    case SelectionHit::TopLeft:
        dragStart_ = selection_.bottomRight();
        drag_ = SelectionDrag::FreeRect;
        break;
    case SelectionHit::TopRight:
        dragStart_ = selection_.bottomLeft();
        drag_ = SelectionDrag::FreeRect;
        break;
    case SelectionHit::BottomLeft:
        dragStart_ = selection_.topRight();
        drag_ = SelectionDrag::FreeRect;
        break;
    case SelectionHit::BottomRight:
        dragStart_ = selection_.topLeft();
        drag_ = SelectionDrag::FreeRect;
        break;
    case SelectionHit::Inside:
        // With a tool active, a press inside belongs to that tool. Edges and corners resize all
        // the same.
        if (!isDrawing() && !text_) {
            dragStart_ = dragEnd_ = point;
            drag_ = SelectionDrag::Move;
        }
        break;
    case SelectionHit::Outside:
        drag_ = SelectionDrag::None;
        break;
    }
    if (drag_ != SelectionDrag::None) {
        dragEnd_ = point;
        bar_->undoButton()->setEnabled(true);
        setMouseTracking(false);
        placeToolbars(true, false);
        return;
    }
    // Reached without a drag, that is, for a press inside with a tool active or for one outside;
    // contains() rules out the latter.
    if (text_ && selection_.contains(point)) {
        addTextBox(point);
    } else if (isDrawing() && selection_.contains(point)) {
        beginStroke(point);
    }
}

void ScreenShotPart::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends the second press of a quick pair as a double click instead of a press, so without
    // this it would be lost.
    mousePressEvent(e);
}

void ScreenShotPart::mouseMoveEvent(QMouseEvent* e) {
    if (!takesInput()) {
        return;
    }
    const QPoint point = e->pos();
    if (drag_ != SelectionDrag::None) {
        if (drag_ == SelectionDrag::Move) {
            // A move is applied in steps, because the selection has already been shifted by the
            // earlier ones. Mouse positions 100, 105 and 112 give shifts of 5 and 7; with the
            // start left at 100 the second would be 12.
            dragStart_ = dragEnd_;
        }
        dragEnd_ = point;
        computeSelection();
        drawSelection(false);
        return;
    }
    updateCursor(point);
    if (painting_) {
        stepStroke(point);
    } else if (draggingText_) {
        stepTextDrag(point);
    }
}

void ScreenShotPart::mouseReleaseEvent(QMouseEvent* e) {
    if (!takesInput() || e->button() != Qt::LeftButton) {
        return;
    }
    if (painting_) {
        endStroke(e->pos());
        return;
    }
    if (draggingText_) {
        endTextDrag(e->pos());
        return;
    }
    if (drag_ == SelectionDrag::None) {
        return;
    }
    // The release point is the drag's last step; a move already applied
    // the way up to the last move point.
    if (drag_ == SelectionDrag::Move) {
        dragStart_ = dragEnd_;
    }
    dragEnd_ = e->pos();
    computeSelection();
    drawSelection(false);
    placeToolbars(false, false);
    // From now on moves without a button count as well, since the cursor shows what a press would
    // do.
    setMouseTracking(true);
    selections_.append(selection_);
    if (!regionChosen_) {
        strokeTopLefts_.append(strokeTopLeft_);
        strokeBottomRights_.append(strokeBottomRight_);
        // Set only after computeSelection() and placeToolbars() have handled the first drag. That
        // drag adds no entry to actions_; later changes of the selection add one each.
        regionChosen_ = true;
    } else {
        actions_.append({ShotAction::Selection, -1, false, QPoint()});
    }
    updateUndoButton();
    // Cleared last: placeToolbars() above positions the bar again because it still sees a drag.
    drag_ = SelectionDrag::None;
}

// Turns the two drag points into the selection. A move keeps the size, while other drags span the
// points, grow the result over the annotations and then limit it to the window.
void ScreenShotPart::computeSelection() {
    if (regionChosen_) {
        if (drag_ == SelectionDrag::Move) {
            selection_ = ScreenShot::moved(selection_, dragEnd_ - dragStart_, windowArea(), annotationBounds());
            return;
        }
        if (drag_ == SelectionDrag::PinnedX) {
            dragEnd_.setX(pinned_);
        } else if (drag_ == SelectionDrag::PinnedY) {
            dragEnd_.setY(pinned_);
        }
    }
    QRect result = ScreenShot::spanned(dragStart_, dragEnd_);
    const QRect annotations = annotationBounds();
    if (!annotations.isEmpty()) {
        // Resizing cannot cut off what has been drawn: with annotations reaching to x = 250,
        // pulling the right edge to 200 leaves it at 250.
        result |= annotations;
    }
    selection_ = ScreenShot::clampedTo(result, windowArea());
}

QRect ScreenShotPart::annotationBounds() const {
    QRect bounds;
    // The point (-1, -1) stands for no stroke yet; without this test it would count as a real
    // corner and stretch the bounds.
    if (strokeTopLeft_ != QPoint(-1, -1)) {
        bounds = QRect(strokeTopLeft_, strokeBottomRight_);
    }
    for (const ScreenShotEditor* box : textBoxes_) {
        if (box) {
            bounds |= box->geometry();
        }
    }
    return bounds;
}

void ScreenShotPart::updateCursor(const QPoint& point) {
    // Text boxes come first, as in mousePressEvent, so that the cursor matches what a press would
    // do.
    if (draggingText_ || (textUnderMouse_ && textUnderMouse_->geometry().contains(point))) {
        setCursor(Qt::SizeAllCursor);
        return;
    }
    switch (hitTest(point)) {
    case SelectionHit::TopEdge:
    case SelectionHit::BottomEdge:
        setCursor(Qt::SizeVerCursor);
        break;
    case SelectionHit::LeftEdge:
    case SelectionHit::RightEdge:
        setCursor(Qt::SizeHorCursor);
        break;
    case SelectionHit::TopLeft:
    case SelectionHit::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case SelectionHit::TopRight:
    case SelectionHit::BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case SelectionHit::Inside:
        setCursor(isDrawing() ? Qt::CrossCursor : text_ ? Qt::IBeamCursor : Qt::SizeAllCursor);
        break;
    case SelectionHit::Outside:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

// Hides the bar and both panels, or places them by the selection. The bar itself moves only for
// the first selection, during a drag or when forced; otherwise only the panels are updated, as
// after a change of tool.
void ScreenShotPart::placeToolbars(bool hideAll, bool force) {
    if (hideAll) {
        bar_->hide();
        paintPanel_->hide();
        textPanel_->hide();
        return;
    }
    const int gap = int(screenshotBarSkip);
    if (!regionChosen_ || drag_ != SelectionDrag::None || force) {
        bar_->adjustSize();
        paintPanel_->adjustSize();
        // Room for the paint panel is counted even when it is not shown, so that it fits when a
        // tool opens it later.
        const int total = bar_->height() + paintPanel_->height() + 2 * gap;
        const int w = std::max(bar_->width(), paintPanel_->width());
        int y = 0;
        // Tries below, then above, then inside at the top. With a gap of 5, a bar of 40 and a
        // panel of 50, the total is 100. In a window 1000 high, a bottom of 850 puts the bar at
        // 855; a bottom of 950 with a top of 300 puts it at 300 - 5 - 40 = 255.
        if (selection_.bottom() + total < height()) {
            y = selection_.bottom() + gap;
            toolbarAbove_ = false;
        } else if (selection_.top() - total > 0) {
            y = selection_.top() - gap - bar_->height();
            toolbarAbove_ = true;
        } else {
            y = selection_.top() + gap;
            toolbarAbove_ = false;
        }
        // The wider of bar and panel sets the start. A right edge of 300 and a width of 400 would
        // give -100, so the bar starts at the selection's left instead.
        int x = selection_.right() - w;
        if (x < 0) {
            x = selection_.left();
        }
        bar_->move(x, y);
        // Collecting sends through the signed-in chat view.
        bar_->collectButton()->setEnabled(ScreenShot::signedInWidget() != nullptr);
        bar_->show();
        bar_->raise();
    }
    // A panel goes under the bar, or over it when the bar is above the
    // selection, starting where its tool's button ends.
    const auto placePanel = [this, gap](QWidget* panel, QWidget* button) {
        panel->adjustSize();
        const int y = toolbarAbove_ ? bar_->y() - panel->height() - gap : bar_->y() + bar_->height() + gap;
        panel->move(bar_->x() + button->geometry().right() + 1, y);
        panel->show();
        panel->raise();
    };
    if (!isDrawing()) {
        paintPanel_->hide();
        changeFont();
    } else {
        placePanel(paintPanel_, rect_ ? bar_->rectButton() : ellipse_ ? bar_->ellipseButton() : bar_->penButton());
    }
    if (text_) {
        placePanel(textPanel_, bar_->textButton());
    } else {
        textPanel_->hide();
    }
}

void ScreenShotPart::exit() {
    // The copy is needed because the shared list is cleared before the loop. The windows are then
    // no longer listed while they close, and their destructors find nothing to remove.
    const QList<ScreenShotPart*> windows = ScreenShot::captureWindows;
    ScreenShot::captureWindows.clear();
    ScreenShot::activeCaptureScreen = -1;
    if (hideAppFlag_) {
        if (auto* main = dynamic_cast<KWindow*>(App::mainWindow())) {
            main->show();
        }
    }
    for (ScreenShotPart* window : windows) {
        window->close();
        // Deletion waits for the event loop, since exit() can run inside a key handler or a
        // button's signal of one of these very windows.
        window->deleteLater();
    }
    // A window that was never put on the list has not been closed by the loop.
    if (!windows.contains(this)) {
        close();
        deleteLater();
    }
}

void ScreenShot::endCapture() {
    if (!captureWindows.isEmpty()) {
        // One call is enough, as exit() closes each listed window, whichever it is called on.
        captureWindows.first()->exit();
    }
}

void MainWidget::showScreenShot(bool hideApp) {
    // One capture at a time: a second start while one runs is dropped.
    if (!ScreenShot::captureWindows.isEmpty()) {
        return;
    }
    const int count = QGuiApplication::screens().size();
    for (int i = 0; i < count; ++i) {
        // The index is both the screen to cover and the number compared with activeCaptureScreen.
        // The window has no parent; exit() disposes of it.
        auto* window = new ScreenShotPart(nullptr, hideApp, i);
        ScreenShot::captureWindows.append(window);
        window->show();
    }
}
