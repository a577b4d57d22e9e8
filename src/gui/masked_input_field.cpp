/*
 * Keeps a remembered pair, oldText_ and oldCursor_, in step with the line edit, and draws the
 * ground, bottom lines, icon and placeholder beneath the line edit's own painting. User edits go
 * through acceptEdit, where correctValue can change them before they are stored and changed() is
 * emitted. Focus and error flags choose the targets of the border animation, and the emptiness of
 * oldText_ those of the placeholder. The step functions move the current values and ask for a
 * repaint, in which paintEvent reads them.
 */
#include "gui/masked_input_field.h"

#include "gui/gui_hooks.h"
#include "gui/gui_media.h"
#include "gui/painter_text.h"
#include "style/style_aliases.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextOption>

// With a value, the placeholder starts out shifted and at opacity 0, so updatePlaceholder at the
// end finds nothing changed and no slide runs on creation.
MaskedInputField::MaskedInputField(QWidget *parent, const InputFieldStyle &, const QString &placeholder,
                                   const QString &value)
    : InputLineEdit(value, parent), st_(defaultInputFieldStyle), oldText_(value), oldCursor_(cursorPosition()),
      fullPlaceholder_(placeholder), placeholderVisible_(value.isEmpty()),
      placeholderShift_(value.isEmpty() ? 0 : int(st_.placeholderShift)),
      placeholderOpacity_(value.isEmpty() ? 1. : 0.), placeholderColor_(st_.placeholderFg),
      placeholderColorAnimation_(
          new AnimationFuncOwned<MaskedInputField>(this, &MaskedInputField::stepPlaceholderColor)),
      placeholderShiftAnimation_(
          new AnimationFuncOwned<MaskedInputField>(this, &MaskedInputField::stepPlaceholderShift)),
      borderOpacityActive_(0.), borderColor_(st_.borderFg),
      borderAnimation_(new AnimationFuncOwned<MaskedInputField>(this, &MaskedInputField::stepBorder)),
      customTextMargins_(st_.textMargins) {
    applyInputLook(QSize(int(st_.width), int(st_.height)), st_.font, st_.textAlign, st_.textFg,
                   InputStyle<MaskedInputField>::instance());
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QLineEdit::textChanged, this, &MaskedInputField::onTextChange);
    connect(this, &QLineEdit::cursorPositionChanged, this, &MaskedInputField::onCursorPositionChanged);
    connect(this, &QLineEdit::textEdited, this, &MaskedInputField::onTextEdited);
    setTextMargins(st_.textMargins);
    updatePlaceholder();
}

MaskedInputField::~MaskedInputField() = default;

void MaskedInputField::setTextMargins(const QMargins &margins) {
    customTextMargins_ = margins;
    elidePlaceholder();
}

void MaskedInputField::correctValue(const QString &, int, QString &, int &) {}

// The strings come by value because onTextEdited passes oldText_ itself: by reference, the
// comparison below would test oldText_ against itself and changed() would never be emitted.
void MaskedInputField::acceptEdit(QString was, int wasCursor, QString now, int nowCursor) {
    correctValue(was, wasCursor, now, nowCursor);
    oldText_ = now;
    oldCursor_ = nowCursor;
    // The corrected text decides: if "12" became "12a" and correctValue made it "12" again, there
    // is no signal.
    if (was != oldText_) {
        emit changed();
    }
    updatePlaceholder();
}

void MaskedInputField::onTextEdited() {
    acceptEdit(oldText_, oldCursor_, text(), cursorPosition());
}

// Runs for setText as well as for typing. It leaves the placeholder as it is, so code that sets
// the text has to call updatePlaceholder afterwards.
void MaskedInputField::onTextChange(const QString &) {
    oldText_ = text();
    if (errorShown_) {
        errorShown_ = false;
        startBorderAnimation();
    }
}

void MaskedInputField::onCursorPositionChanged(int, int position) {
    oldCursor_ = position;
}

void MaskedInputField::keyPressEvent(QKeyEvent *e) {
    const QString was = oldText_;
    const int wasCursor = oldCursor_;
    passKeyToLineEdit(e);
    const QString now = text();
    const int nowCursor = cursorPosition();
    // A key that changed neither text nor cursor has not reached the slots with anything new, so
    // the correction is run from here.
    if (now == was && nowCursor == wasCursor) {
        acceptEdit(was, wasCursor, now, nowCursor);
    }
    emitKeySignals(e, true);
}

void MaskedInputField::updatePlaceholder() {
    const bool visible = oldText_.isEmpty();
    // Going on only when emptiness flips keeps further typing from restarting a running slide.
    if (visible == placeholderVisible_) {
        return;
    }
    placeholderVisible_ = visible;
    const int shift = visible ? 0 : int(st_.placeholderShift);
    const double opacity = visible ? 1. : 0.;
    if (placeholderFast_) {
        placeholderShift_ = anim::ivalue(shift);
        placeholderOpacity_ = anim::fvalue(opacity);
        update();
    } else {
        placeholderShift_.start(shift);
        placeholderOpacity_.start(opacity);
        animationStart(&placeholderShiftAnimation_);
    }
}

QRect MaskedInputField::placeholderRect() const {
    return rect().marginsRemoved(st_.textMargins + st_.placeholderMargins);
}

void MaskedInputField::showError() {
    setFocus(Qt::OtherFocusReason);
    // Set before the focus test: if focus arrives only later, focusInEvent calls
    // startBorderAnimation, which then picks the error colour.
    errorShown_ = true;
    if (hasFocus()) {
        startBorderAnimation();
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

void MaskedInputField::startBorderAnimation() {
    // An error outranks focus. Without either, the colour runs back to the plain border while the
    // thick line fades to 0.
    const StyleColor &to = errorShown_ ? st_.borderFgError : (focusActive_ ? st_.borderFgActive : st_.borderFg);
    borderColor_.start(to.color());
    borderOpacityActive_.start((errorShown_ || focusActive_) ? 1. : 0.);
    animationStart(&borderAnimation_);
}

void MaskedInputField::focusInEvent(QFocusEvent *e) {
    if (!focusActive_) {
        focusActive_ = true;
        placeholderColor_.start(st_.placeholderFgActive.color());
        animationStart(&placeholderColorAnimation_);
        startBorderAnimation();
    }
    QLineEdit::focusInEvent(e);
    emit focused();
}

void MaskedInputField::focusOutEvent(QFocusEvent *e) {
    if (focusActive_) {
        focusActive_ = false;
        placeholderColor_.start(st_.placeholderFg.color());
        animationStart(&placeholderColorAnimation_);
        startBorderAnimation();
    }
    QLineEdit::focusOutEvent(e);
    emit blurred();
}

bool MaskedInputField::stepPlaceholderColor(double ms) {
    // The elapsed time goes in as a fraction of the duration, with 1 as the end: 50 of 200 is
    // 0.25.
    const bool running = stepValues(float(ms / st_.duration), 1., easeLinear, placeholderColor_);
    update();
    return running;
}

bool MaskedInputField::stepPlaceholderShift(double ms) {
    // Shift and opacity share one call, so they end together and paintPlaceholder needs to ask
    // only one animation.
    const bool running =
        stepValues(float(ms / st_.duration), 1., easeLinear, placeholderShift_, placeholderOpacity_);
    update();
    return running;
}

bool MaskedInputField::stepBorder(double ms) {
    const bool running = stepValues(float(ms / st_.duration), 1., easeLinear, borderColor_, borderOpacityActive_);
    update();
    return running;
}

void MaskedInputField::paintEvent(QPaintEvent *e) {
    {
        // The painter lives in this inner block because QLineEdit::paintEvent opens its own, and
        // Qt allows one active painter per widget.
        QPainter p(this);
        const QRect r = rect().intersected(e->rect());
        p.fillRect(r, whiteColor.isNull() ? QColor(Qt::white) : whiteColor.color());
        const double w = width(), h = height();
        // Both lines stand on the bottom edge: height 40 and border 2 start at y 38.
        if (st_.border != 0 && !st_.borderFg.isNull()) {
            p.fillRect(0, int(h - st_.border), int(w), int(st_.border), st_.borderFg.color());
        }
        if (st_.borderActive != 0 && borderOpacityActive_.current > 0) {
            p.setOpacity(borderOpacityActive_.current);
            p.fillRect(0, int(h - st_.borderActive), int(w), int(st_.borderActive), borderColor_.current());
            p.setOpacity(1.);
        }
        if (st_.iconSprite.width() / intRetinaFactor) {
            placePixmapFromLeft(p, st_.iconPosition.x(), st_.iconPosition.y(), width(), guiMedia().sprite,
                                st_.iconSprite);
        }
        p.setClipRect(r);
        paintPlaceholder(p);
    }
    QLineEdit::paintEvent(e);
}

void MaskedInputField::paintPlaceholder(QPainter &p) {
    const bool running = placeholderShiftAnimation_.animating();
    // A placeholder on its way out is still drawn until its slide ends.
    if (!running && !placeholderVisible_) {
        return;
    }
    if (running) {
        p.setOpacity(placeholderOpacity_.current);
    }
    p.save();
    if (!st_.font.isNull()) {
        p.setFont(st_.font->font);
    }
    p.setPen(placeholderColor_.current());
    p.drawText(placeholderRect().translated(placeholderShift_.current, 0), shownPlaceholder_,
               QTextOption(Qt::Alignment(st_.placeholderAlign)));
    p.restore();
}

void MaskedInputField::elidePlaceholder() {
    // Width 300 with placeholder margins of 2 and text margins of 10 on both sides leaves 300 - 1
    // - 4 - 20 = 275.
    const int room = width() - 1 - st_.placeholderMargins.left() - st_.placeholderMargins.right() -
                     customTextMargins_.left() - customTextMargins_.right();
    shownPlaceholder_ = st_.font.isNull() ? fullPlaceholder_
                                          : st_.font->metrics.elidedText(fullPlaceholder_, Qt::ElideRight, room);
}

void MaskedInputField::resizeEvent(QResizeEvent *e) {
    elidePlaceholder();
    QLineEdit::resizeEvent(e);
}

PasswordField::PasswordField(QWidget *parent, const InputFieldStyle &st, const QString &placeholder,
                             const QString &value)
    : MaskedInputField(parent, st, placeholder, value) {
    usePasswordEcho();
}
