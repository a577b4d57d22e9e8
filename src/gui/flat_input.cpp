#include "gui/flat_input.h"

#include "core/text_measure.h"
#include "gui/gui_hooks.h"
#include "gui/gui_media.h"
#include "style/style_screen.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextOption>

FlatInput::FlatInput(QWidget *parent, const FlatInputStyle &st, const QString &placeholder, const QString &value)
    : InputLineEdit(value, parent), oldText_(value), fullPlaceholder_(placeholder), placeholderVisible_(value.isEmpty()),
      placeholderShift_(value.isEmpty() ? 0 : int(st.placeholderShift)),
      placeholderOpacity_(value.isEmpty() ? 1. : 0.), placeholderColor_(st.placeholderColor),
      borderColor_(st.border), bgColor_(st.bg), st_(st) {
    applyInputLook(QSize(int(st_.width), int(st_.height)), st_.font, st_.textAlign, st_.textColor,
                   InputStyle<FlatInput>::instance());
    connect(this, &QLineEdit::textChanged, this, &FlatInput::onTextChange);
    connect(this, &QLineEdit::textEdited, this, &FlatInput::onTextEdited);
}

FlatInput::~FlatInput() {
    animationStop(this);
}

void FlatInput::correctValue(const QString &, QString &) {}

void FlatInput::acceptEdit(QString was, QString now) {
    correctValue(was, now);
    oldText_ = now;
    if (was != oldText_) {
        emit changed();
    }
    updatePlaceholder();
}

void FlatInput::onTextEdited() {
    acceptEdit(oldText_, text());
}

void FlatInput::onTextChange(const QString &text) {
    oldText_ = text;
}

void FlatInput::keyPressEvent(QKeyEvent *e) {
    const QString was = oldText_;
    passKeyToLineEdit(e);
    const QString now = text();
    if (now == was) {
        acceptEdit(was, now);
    }
    emitKeySignals(e, false);
}

void FlatInput::setPlaceholder(const QString &text) {
    fullPlaceholder_ = text;
    elidePlaceholder();
    update();
}

void FlatInput::jumpPlaceholder() {
    placeholderShift_ = anim::ivalue(placeholderVisible_ ? 0 : int(st_.placeholderShift));
    placeholderOpacity_ = anim::fvalue(placeholderVisible_ ? 1. : 0.);
}

void FlatInput::setPlaceholderFast(bool fast) {
    placeholderFast_ = fast;
    if (fast) {
        jumpPlaceholder();
        update();
    }
}

void FlatInput::updatePlaceholder() {
    const bool visible = text().isEmpty();
    if (visible == placeholderVisible_) {
        return;
    }
    placeholderVisible_ = visible;
    if (placeholderFast_) {
        jumpPlaceholder();
        update();
    } else {
        placeholderShift_.start(visible ? 0 : int(st_.placeholderShift));
        placeholderOpacity_.start(visible ? 1. : 0.);
        animationStart(this);
    }
}

QRect FlatInput::placeholderRect() const {
    const QMargins &m = st_.textMargins;
    return QRect(m.left() + st_.placeholderPos.x(), m.top() + st_.placeholderPos.y(), width() - m.left() - m.right(),
                 height() - m.top() - m.bottom());
}

void FlatInput::showError() {
    errorState_ = 1;
    setFocus();
    borderColor_.start(st_.borderError.color());
    animationStart(this);
}

void FlatInput::focusInEvent(QFocusEvent *e) {
    placeholderColor_.start(st_.placeholderFocusColor.color());
    if (errorState_ <= 0) {
        borderColor_.start(st_.borderActive.color());
    }
    bgColor_.start(st_.bgActive.color());
    animationStart(this);
    QLineEdit::focusInEvent(e);
    emit focused();
}

void FlatInput::focusOutEvent(QFocusEvent *e) {
    placeholderColor_.start(st_.placeholderColor.color());
    if (errorState_ <= 0) {
        borderColor_.start(st_.border.color());
    }
    bgColor_.start(st_.bg.color());
    animationStart(this);
    QLineEdit::focusOutEvent(e);
    emit blurred();
}

bool FlatInput::step(double ms) {
    const float dt = float(ms / st_.placeholderDuration);
    if (dt >= 1) {
        placeholderShift_.finish();
        placeholderOpacity_.finish();
        placeholderColor_.finish();
        bgColor_.finish();
        if (errorState_ > 0) {
            errorState_ = -1;
            borderColor_.start(hasFocus() ? st_.borderActive.color() : st_.border.color());
            animationStart(this);
            return true;
        }
        if (errorState_ < 0) {
            errorState_ = 0;
        }
        borderColor_.finish();
        update();
        return false;
    }
    placeholderShift_.update(dt, st_.placeholderShiftEase);
    placeholderOpacity_.update(dt, st_.placeholderOpacityEase);
    placeholderColor_.update(dt, st_.colorEase);
    bgColor_.update(dt, st_.colorEase);
    borderColor_.update(dt, st_.colorEase);
    update();
    return true;
}

void FlatInput::paintEvent(QPaintEvent *e) {
    {
        QPainter p(this);
        p.fillRect(rect(), bgColor_.current());
        const double b = st_.borderWidth;
        if (b != 0) {
            const double w = width(), h = height();
            const QBrush brush(borderColor_.current());
            p.fillRect(0, 0, int(w - b), int(b), brush);
            p.fillRect(int(w - b), 0, int(b), int(h - b), brush);
            p.fillRect(int(b), int(h - b), int(w - b), int(b), brush);
            p.fillRect(0, int(b), int(b), int(h - b), brush);
        }
        if (st_.iconSprite.width() / intRetinaFactor) {
            p.drawPixmap(st_.iconPos, guiMedia().sprite, st_.iconSprite);
        }
        const bool running = animating();
        if (running || placeholderVisible_) {
            if (running) {
                p.setOpacity(placeholderOpacity_.current);
            }
            p.save();
            p.setClipRect(rect());
            if (!st_.font.isNull()) {
                p.setFont(st_.font->font);
            }
            p.setPen(placeholderColor_.current());
            p.drawText(placeholderRect().translated(placeholderShift_.current, 0), shownPlaceholder_,
                       QTextOption(Qt::Alignment(st_.placeholderAlign)));
            p.restore();
        }
    }
    QLineEdit::paintEvent(e);
}

void FlatInput::elidePlaceholder() {
    const int room = width() - 1 - st_.textMargins.left() - st_.textMargins.right() - st_.placeholderPos.x();
    if (!st_.font.isNull() && App::textWidth(fullPlaceholder_, st_.font->font) > room) {
        shownPlaceholder_ = st_.font->metrics.elidedText(fullPlaceholder_, Qt::ElideRight, room);
    } else {
        shownPlaceholder_ = fullPlaceholder_;
    }
}

void FlatInput::resizeEvent(QResizeEvent *e) {
    elidePlaceholder();
    QLineEdit::resizeEvent(e);
}

PasswordFlatInput::PasswordFlatInput(QWidget *parent, const FlatInputStyle &st, const QString &placeholder,
                                     const QString &value)
    : FlatInput(parent, st, placeholder, value) {
    usePasswordEcho();
}
