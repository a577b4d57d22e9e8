// The capture window's drawing tools, text boxes and undo.
#include "style/style_constants.h"
#include "window/screenshot_bar.h"
#include "window/screenshot_editor.h"
#include "window/screenshot_panels.h"
#include "window/screenshot_part.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// The pixels of a window rectangle in a picture of that ratio, grown by
// one so that antialiased edges are kept.
QRect toPixels(const QRect& area, double ratio) {
    // Rounds outwards before growing: an area at (10, 10) of 20 by 20 at ratio 1.5 becomes (15,
    // 15) of 30 by 30, then (14, 14) of 32 by 32. The result can reach past the picture, which is
    // why layerPixels() cuts it to the layer.
    const QRectF scaled(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio);
    return scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
}

// Puts the source's pixels at the target's pixel position as they are,
// whatever the pictures' pixel ratio.
void copyPixels(QImage& target, const QPoint& at, const QImage& source, const QRect& from) {
    // Only the target clips the copy, so from has to lie inside the source. What is cut at the
    // left or top is skipped in the source too: with at.x() of -1, writing begins at column 0 and
    // reading at from.left() + 1.
    const QRect area = QRect(at, from.size()) & target.rect();
    // Four bytes a pixel: both pictures must share one 32-bit format, as the bytes are moved
    // without conversion.
    const int bytes = area.width() * 4;
    for (int y = 0; y < area.height(); ++y) {
        memcpy(target.scanLine(area.top() + y) + area.left() * 4,
               source.constScanLine(from.top() + (area.top() - at.y()) + y) + (from.left() + area.left() - at.x()) * 4,
               bytes);
    }
}

}  // namespace

void ScreenShotPart::onPainting(bool on) {
    switchTool(pen_, on, &penPen_);
}

void ScreenShotPart::onRecting(bool on) {
    switchTool(rect_, on, &rectPen_);
}

void ScreenShotPart::onElipsing(bool on) {
    switchTool(ellipse_, on, &ellipsePen_);
}

void ScreenShotPart::onTexting(bool on) {
    text_ = on;
    if (on) {
        textPanel_->setPen(&textPen_);
    }
    setDrawingMode(isDrawing());
    placeToolbars(false, false);
}

// The panel is handed the address of the tool's own pen, the same member drawShape() reads, so the
// pens must live as long as the panel may use them. Switching a tool off leaves the panel's pen as
// it was.
void ScreenShotPart::switchTool(bool& tool, bool on, QPen* pen) {
    tool = on;
    if (on) {
        paintPanel_->setPen(pen);
    }
    setDrawingMode(isDrawing());
    placeToolbars(false, false);
}

// With a drawing tool on, the boxes let the mouse through, so a stroke can start or pass over
// them. The edit in progress ends first; that can remove an empty box, whose slot in textBoxes_ is
// then null, hence the test in the loop.
void ScreenShotPart::setDrawingMode(bool on) {
    if (currentText_ && on) {
        finishTextEdit();
    }
    for (ScreenShotEditor* box : textBoxes_) {
        if (box) {
            box->setAttribute(Qt::WA_TransparentForMouseEvents, on);
        }
    }
}

// Both bounds belong to the selection: one starting at 100 and 200 wide lets x run from 100 to
// 299. std::clamp needs an ordered range, so the selection must not be empty here.
void ScreenShotPart::clampToSelection() {
    dragEnd_.setX(std::clamp(dragEnd_.x(), selection_.left(), selection_.right()));
    dragEnd_.setY(std::clamp(dragEnd_.y(), selection_.top(), selection_.bottom()));
}

// The box around everything drawn so far, not just the current stroke; (-1, -1) marks that nothing
// has been drawn yet. It only grows here, and undo() brings back an earlier one from the saved
// corners.
void ScreenShotPart::extendStrokeBox(const QPoint& point) {
    if (strokeTopLeft_ == QPoint(-1, -1)) {
        strokeTopLeft_ = strokeBottomRight_ = point;
        return;
    }
    strokeTopLeft_ = QPoint(std::min(strokeTopLeft_.x(), point.x()), std::min(strokeTopLeft_.y(), point.y()));
    strokeBottomRight_ =
        QPoint(std::max(strokeBottomRight_.x(), point.x()), std::max(strokeBottomRight_.y(), point.y()));
}

QRect ScreenShotPart::layerPixels(const QRect& area) const {
    return toPixels(area, annotationLayer_.devicePixelRatio()) & annotationLayer_.rect();
}

// The pen adds one segment from dragStart_ to dragEnd_ and keeps what is there. A rectangle or
// ellipse is drawn anew at each step, so its previous outline is first replaced with pixels from
// strokeBase_, which leaves earlier strokes under it intact.
void ScreenShotPart::drawShape() {
    if (!regionChosen_) {
        return;
    }
    const QRect r = ScreenShot::spanned(dragStart_, dragEnd_);
    const QPen& pen = pen_ ? penPen_ : rect_ ? rectPen_ : ellipsePen_;
    // Half the pen lies outside the outline, and two more units leave room for antialiasing: a
    // width of 6 gives a reach of 5.
    const int reach = pen.width() / 2 + 2;
    const QRect covered = r.adjusted(-reach, -reach, reach, reach);
    QRect changed = covered;
    if (!pen_) {
        // Only the area the last shape covered goes back to the stroke's
        // base, not the whole layer.
        const QRect pixels = layerPixels(shapeArea_);
        if (!pixels.isEmpty()) {
            copyPixels(annotationLayer_, pixels.topLeft(), strokeBase_, pixels);
        }
        // The old outline has to be repainted as well as the new one, or a shrinking shape would
        // leave traces on screen. At the first step shapeArea_ is null and adds nothing.
        changed |= shapeArea_;
        shapeArea_ = covered;
    }
    // The layer carries a pixel ratio, so the painter takes window coordinates; only copyPixels()
    // works in raw pixels.
    QPainter p(&annotationLayer_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
    if (pen_) {
        p.drawLine(dragStart_, dragEnd_);
    } else if (rect_) {
        p.drawRect(r);
    } else {
        p.drawEllipse(r);
    }
    p.end();
    strokeArea_ |= covered;
    update(changed);
}

// The copy of the layer must be taken before the first drawShape(), since both the redrawing of
// shapes and the undo step are cut from it. Steps then go through stepStroke(), and endStroke()
// closes the stroke.
void ScreenShotPart::beginStroke(const QPoint& point) {
    painting_ = true;
    dragStart_ = dragEnd_ = point;
    extendStrokeBox(point);
    strokeBase_ = annotationLayer_.copy();
    strokeArea_ = QRect();
    shapeArea_ = QRect();
}

// For the pen the last end becomes the new start, making a chain of segments. For shapes
// dragStart_ stays at the press, and the box is not extended, because sizes passed on the way
// leave no mark.
void ScreenShotPart::stepStroke(const QPoint& point) {
    if (pen_) {
        dragStart_ = dragEnd_;
    }
    dragEnd_ = point;
    clampToSelection();
    if (pen_) {
        extendStrokeBox(dragEnd_);
    }
    drawShape();
}

void ScreenShotPart::endStroke(const QPoint& point) {
    if (pen_) {
        dragStart_ = dragEnd_;
    }
    dragEnd_ = point;
    clampToSelection();
    extendStrokeBox(dragStart_);
    extendStrokeBox(dragEnd_);
    drawShape();
    // The history keeps only what the stroke painted over.
    const QRect pixels = layerPixels(strokeArea_);
    // Cut out after the last drawShape(), when strokeArea_ covers every step. strokes_ and the
    // Stroke entries of actions_ must grow and shrink together, as undo() takes the last of each.
    strokes_.append({pixels, strokeBase_.copy(pixels)});
    strokeBase_ = QImage();
    actions_.append({ShotAction::Stroke, -1, false, QPoint()});
    strokeTopLefts_.append(strokeTopLeft_);
    strokeBottomRights_.append(strokeBottomRight_);
    painting_ = false;
    updateUndoButton();
}

qint64 ScreenShotPart::strokeHistoryBytes() const {
    qint64 total = 0;
    for (const StrokeUndo& stroke : strokes_) {
        total += stroke.before.sizeInBytes();
    }
    return total;
}

// Null for -1, which a box sends when the mouse leaves it, for an index out of range, and for a
// removed box.
ScreenShotEditor* ScreenShotPart::textBox(int index) const {
    return index >= 0 && index < textBoxes_.size() ? textBoxes_.at(index) : nullptr;
}

// The index is the list's size before the append, so it matches the box's slot. currentText_ and
// the font come before placeAt(), which sizes the box by its font. The signals are connected last,
// so what the box emits while being set up does not reach the window.
void ScreenShotPart::addTextBox(const QPoint& point) {
    auto* box = new ScreenShotEditor(this, textBoxes_.size(), &selection_);
    currentText_ = box;
    changeFont();
    box->placeAt(point);
    box->show();
    box->setFocus();
    textBoxes_.append(box);
    actions_.append({ShotAction::Text, box->textIndex(), true, QPoint()});
    updateUndoButton();
    connect(box, &ScreenShotEditor::textsIndexChanged, this, &ScreenShotPart::setNowText);
    connect(box, &ScreenShotEditor::fontChanged, this, &ScreenShotPart::changeFont);
    connect(box, &ScreenShotEditor::mouseInTextChanged, this, &ScreenShotPart::setMouseInText);
    connect(box, &ScreenShotEditor::cursorRectChanged, this, &ScreenShotPart::setNowTextCursorColor);
}

// The pen's width serves as the point size. The widget's font must be set along with the character
// format, because ScreenShotEditor::fontSize() reads the former and the box's size follows from
// it.
void ScreenShotPart::changeFont() {
    if (!currentText_) {
        return;
    }
    QFont font = currentText_->font();
    font.setPointSize(textPen_.width());
    currentText_->setFont(font);
    QTextCharFormat format;
    format.setForeground(textPen_.color());
    format.setFontPointSize(textPen_.width());
    // The whole text takes them, and so does what is typed next.
    QTextCursor all(currentText_->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    currentText_->mergeCurrentCharFormat(format);
    currentText_->resize(currentText_->sizeHint());
}

// Runs when a box gains focus. The shared text pen takes over that box's colour and size, so that
// a later changeFont() does not give it those of the box edited before.
void ScreenShotPart::setNowText(int index) {
    ScreenShotEditor* box = textBox(index);
    if (!box) {
        return;
    }
    currentText_ = box;
    textPen_.setColor(box->textColor());
    textPen_.setWidth(box->fontSize());
    textPanel_->setPen(&textPen_);
}

void ScreenShotPart::setMouseInText(int index) {
    textUnderMouse_ = textBox(index);
}

// Picks black or white for the caret from the screen pixel under its centre. Only the palette
// changes: the text keeps its colour, as changeFont() gave it an explicit one.
void ScreenShotPart::setNowTextCursorColor(const QRect& caret) {
    if (!currentText_ || screenGrab_.isNull()) {
        return;
    }
    const QPoint spot =
        currentText_->pos() + QPoint(caret.left() + caret.width() / 2, caret.top() + caret.height() / 2);
    const double ratio = screenGrab_.devicePixelRatio();
    const QImage pixel = screenGrab_.copy(QRect((QPointF(spot) * ratio).toPoint(), QSize(1, 1))).toImage();
    if (pixel.isNull()) {
        return;
    }
    const QColor c = pixel.pixelColor(0, 0);
    // The weights add up to 128, which the shift divides out: pure green gives 149 and a black
    // caret, pure red 75 and a white one.
    const int luma = (38 * c.red() + 75 * c.green() + 15 * c.blue()) >> 7;
    QPalette palette = currentText_->palette();
    palette.setColor(QPalette::Text, QColor(luma > 127 ? QStringLiteral("black") : QStringLiteral("white")));
    currentText_->setPalette(palette);
}

void ScreenShotPart::finishTextEdit() {
    ScreenShotEditor* box = currentText_;
    if (!box) {
        return;
    }
    setFocus();
    box->setShowFrame(false);
    currentText_ = nullptr;
    if (box->toPlainText().isEmpty()) {
        removeTextBox(box->textIndex());
    }
}

// The slot is set to null instead of being taken out, so the indices held by other boxes and by
// actions_ stay right. The pointers are cleared before hide(), since the box lives on until the
// event loop deletes it.
void ScreenShotPart::removeTextBox(int index) {
    ScreenShotEditor* box = textBox(index);
    if (!box) {
        return;
    }
    // Its creation and its moves go with it; nothing else is undone.
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                  [index](const Action& a) { return a.kind == ShotAction::Text && a.textIndex == index; }),
                   actions_.end());
    textBoxes_[index] = nullptr;
    if (currentText_ == box) {
        currentText_ = nullptr;
    }
    if (textUnderMouse_ == box) {
        textUnderMouse_ = nullptr;
    }
    box->hide();
    box->deleteLater();
    updateUndoButton();
}

// The right and bottom limits come last and win in a narrow selection. They keep room for the
// smallest box: with a size of 12 and a right edge of 299, x is at most 263.
void ScreenShotPart::moveTextBox() {
    ScreenShotEditor* box = currentText_;
    if (!box) {
        return;
    }
    int x = box->x() + (dragEnd_ - dragStart_).x();
    int y = box->y() + (dragEnd_ - dragStart_).y();
    x = std::max(x, selection_.left());
    y = std::max(y, selection_.top());
    const int least = int(3 * box->fontSize());
    if (y + least > selection_.bottom()) {
        y = selection_.bottom() - least;
    }
    if (x + least > selection_.right()) {
        x = selection_.right() - least;
    }
    box->placeAt(QPoint(x, y));
}

// Each step moves the box by the distance since the previous one, so dragStart_ has to follow the
// mouse.
void ScreenShotPart::stepTextDrag(const QPoint& point) {
    if (currentText_) {
        currentText_->viewport()->setCursor(Qt::SizeAllCursor);
    }
    dragStart_ = dragEnd_;
    dragEnd_ = point;
    moveTextBox();
}

void ScreenShotPart::endTextDrag(const QPoint& point) {
    draggingText_ = false;
    if (!currentText_) {
        return;
    }
    currentText_->viewport()->setCursor(Qt::IBeamCursor);
    dragStart_ = dragEnd_;
    dragEnd_ = point;
    moveTextBox();
    // A press that only chose the box to edit is no step.
    if (currentText_->pos() != textDragOrigin_) {
        actions_.append({ShotAction::Text, currentText_->textIndex(), false, textDragOrigin_});
        updateUndoButton();
    }
}

void ScreenShotPart::undo() {
    // A stroke being drawn redraws from, and is kept with, the layer as it
    // was when it began: an earlier stroke taken back meanwhile would come
    // back with it, with no step left to take it back again.
    if (actions_.isEmpty() || painting_) {
        return;
    }
    // Steps come back in reverse order, so a box's moves are undone before its creation.
    const Action action = actions_.takeLast();
    switch (action.kind) {
    case ShotAction::Selection:
        selections_.removeLast();
        // last() needs an entry left after the removal, so selections_ must hold the starting
        // selection below the first undoable one. The same goes for the two lists of stroke
        // corners.
        selection_ = selections_.last();
        drawSelection(false);
        placeToolbars(false, true);
        break;
    case ShotAction::Stroke: {
        const StrokeUndo stroke = strokes_.takeLast();
        copyPixels(annotationLayer_, stroke.area.topLeft(), stroke.before, stroke.before.rect());
        strokeTopLefts_.removeLast();
        strokeBottomRights_.removeLast();
        strokeTopLeft_ = strokeTopLefts_.last();
        strokeBottomRight_ = strokeBottomRights_.last();
        update();
        break;
    }
    case ShotAction::Text:
        if (ScreenShotEditor* box = textBox(action.textIndex)) {
            if (action.created) {
                if (box == currentText_) {
                    setFocus();
                    currentText_ = nullptr;
                }
                removeTextBox(action.textIndex);
            } else {
                box->placeAt(action.oldPosition);
            }
        }
        break;
    }
    updateUndoButton();
}

void ScreenShotPart::updateUndoButton() {
    bar_->undoButton()->setEnabled(!actions_.isEmpty());
}
