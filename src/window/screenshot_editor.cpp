/*
 * Keeps a text box fitted to its text and to the selection, and tells the capture window what
 * happens in it. Edits resize the box, while caret moves, focus and the mouse are reported as
 * signals carrying the box's index or caret. The selection is read through a pointer, so it must
 * outlive the box's use of it. placeAt() has to run before the box is used, as it sets the wrap
 * width.
 */
#include "window/screenshot_editor.h"

#include "style/style_constants.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// Set while a box reports that its caret reached the start of its text, so
// that the font the window applies then does not report it again.
bool reportingStart = false;

}  // namespace

ScreenShotEditor::ScreenShotEditor(QWidget* parent, int textIndex, const QRect* selection)
    : QTextEdit(parent), textIndex_(textIndex), selection_(selection) {
    setAcceptRichText(false);
    setMouseTracking(true);
    setFrameStyle(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QTextEdit::textChanged, this, &ScreenShotEditor::onTextChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &ScreenShotEditor::onPositionChanged);
}

void ScreenShotEditor::setShowFrame(bool shown) {
    showFrame_ = shown;
    viewport()->update();
}

void ScreenShotEditor::placeAt(const QPoint& point) {
    move(point);
    // Comes after move(), because x() must already be the new one. At least 1 is kept for a box
    // placed at the selection's right edge.
    setLineWrapColumnOrWidth(std::max(1, selection_->right() - x() - int(screenshotTextFrameWidth)));
    resize(sizeHint());
}

QSize ScreenShotEditor::sizeHint() const {
    // With a size of 12 and text 100 wide, the width is 118, cut to the room on the right. The
    // minimum of 36 is applied last, so it wins even where the selection has less room. The font
    // must be set in points, as pointSize() is -1 for a pixel size.
    const double p = fontSize();
    const int least = int(3 * p);
    const int w = std::min(int(document()->idealWidth() + 1.5 * p), selection_->right() - x());
    const int h = std::min(int(document()->size().height() + p), selection_->bottom() - y());
    return QSize(std::max(w, least), std::max(h, least));
}

void ScreenShotEditor::onTextChanged() {
    resize(sizeHint());
}

void ScreenShotEditor::onPositionChanged() {
    emit cursorRectChanged(cursorRect());
    if (textCursor().atStart() && !reportingStart) {
        // The flag only covers slots that run inside the emit, so fontChanged needs a direct
        // connection.
        reportingStart = true;
        emit fontChanged();
        reportingStart = false;
    }
}

void ScreenShotEditor::focusInEvent(QFocusEvent* e) {
    setShowFrame(true);
    emit textsIndexChanged(textIndex_);
    QTextEdit::focusInEvent(e);
}

void ScreenShotEditor::enterEvent(QEvent* e) {
    if (!hasFocus()) {
        setShowFrame(true);
    }
    emit mouseInTextChanged(textIndex_);
    QTextEdit::enterEvent(e);
}

void ScreenShotEditor::leaveEvent(QEvent* e) {
    // A box being edited keeps its frame when the mouse leaves; finishTextEdit() takes it off.
    if (!hasFocus()) {
        setShowFrame(false);
    }
    emit mouseInTextChanged(-1);
    QTextEdit::leaveEvent(e);
}

void ScreenShotEditor::mousePressEvent(QMouseEvent* e) {
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    QTextEdit::mousePressEvent(e);
}

void ScreenShotEditor::paintEvent(QPaintEvent* e) {
    QTextEdit::paintEvent(e);
    if (!showFrame_) {
        return;
    }
    QPainter p(viewport());
    p.setBrush(Qt::NoBrush);
    const int inset = int(screenshotTextFrameInset);
    const QRect frame(QPoint(0, 0), QPoint(viewport()->width() - 1 - inset, viewport()->height() - 1 - inset));
    const int width = int(screenshotTextFrameWidth);
    // Solid white under black dashes keeps the frame visible on both light and dark pictures.
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawRect(frame);
    p.setPen(QPen(Qt::black, width, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawRect(frame);
}
