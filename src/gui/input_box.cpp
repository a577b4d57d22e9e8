#include "gui/input_box.h"

#include "gui/emoji_document.h"
#include "gui/emoji_line_pictures.h"
#include "gui/gui_hooks.h"
#include "gui/gui_media.h"
#include "gui/painter_text.h"
#include "style/style_aliases.h"
#include "style/style_screen.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace {

InputBoxLook areaLook(const InputAreaStyle &st) {
    return {st.border,      st.borderActive, st.borderFg,           st.borderFgActive,   st.borderFgError,
            st.duration,    st.font,         st.placeholderAlign,   st.placeholderFg,    st.placeholderFgActive,
            st.placeholderMargins, st.placeholderShift, st.textFg, st.textMargins, st.width};
}

InputBoxLook fieldLook(const InputFieldStyle &st) {
    return {st.border,      st.borderActive, st.borderFg,           st.borderFgActive,   st.borderFgError,
            st.duration,    st.font,         st.placeholderAlign,   st.placeholderFg,    st.placeholderFgActive,
            st.placeholderMargins, st.placeholderShift, st.textFg, st.textMargins, st.width};
}

QColor colorOf(const StyleColor &color) {
    return color.isNull() ? QColor() : color.color();
}

} // namespace

InputBoxInner::InputBoxInner(InputBox *box)
    : QTextEdit(box), box_(box), touch_(viewport(), [this](QContextMenuEvent *e) { box_->contextMenuEvent(e); }) {}

void InputBoxInner::keyPressEvent(QKeyEvent *e) {
    if (!box_->keyToSignals(e)) {
        return;
    }
    const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool enter = e->key() == Qt::Key_Enter || e->key() == Qt::Key_Return;
    const QTextCursor was = textCursor();
    if (enter && ctrl) {
        e->setModifiers(e->modifiers() & ~(Qt::ControlModifier | Qt::MetaModifier));
    }
    QTextEdit::keyPressEvent(e);
    if (textCursor() == was) {
        const bool up = e->key() == Qt::Key_Up || e->key() == Qt::Key_PageUp;
        const bool down = e->key() == Qt::Key_Down || e->key() == Qt::Key_PageDown;
        if (up || down) {
            QTextCursor c(was);
            c.movePosition(up ? QTextCursor::Start : QTextCursor::End,
                           shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            if (c == textCursor()) {
                e->ignore();
            } else {
                setTextCursor(c);
            }
        }
    }
}

void InputBoxInner::focusInEvent(QFocusEvent *e) {
    box_->innerFocusIn();
    QTextEdit::focusInEvent(e);
    emit box_->focused();
}

void InputBoxInner::focusOutEvent(QFocusEvent *e) {
    box_->innerFocusOut();
    QTextEdit::focusOutEvent(e);
    emit box_->blurred();
}

void InputBoxInner::contextMenuEvent(QContextMenuEvent *e) {
    popupStandardMenu(createStandardContextMenu(), e);
}

bool InputBoxInner::viewportEvent(QEvent *e) {
    if (InputTouchGesture::isTouchEvent(e) && touch_.handle(e)) {
        QTextEdit::viewportEvent(e);
        e->accept();
        return true;
    }
    return QTextEdit::viewportEvent(e);
}

QVariant InputBoxInner::loadResource(int type, const QUrl &name) {
    Q_UNUSED(type);
    if (EmojiPtr emoji = emojiFromImageName(name.toDisplayString())) {
        return QVariant(App::emojiLinePicture(emoji, box_->fontHeight()));
    }
    return QVariant();
}

QMimeData *InputBoxInner::createMimeDataFromSelection() const {
    auto *result = new QMimeData();
    const QTextCursor c = textCursor();
    const QString text = box_->composedText(c.selectionStart(), c.selectionEnd());
    if (!text.isEmpty()) {
        result->setText(text);
    }
    return result;
}

InputBox::InputBox(QWidget *parent, const InputBoxLook &look, Lines lines, const QString &placeholder,
                   const QString &text)
    : KWidget(parent), look_(look), inner_(this), lines_(lines), lastText_(text),
      customUpDown_(lines == Lines::One), placeholder_(placeholder), placeholderVisible_(text.isEmpty()),
      placeholderLeft_(text.isEmpty() ? 0 : int(look.placeholderShift)),
      placeholderOpacity_(text.isEmpty() ? 1. : 0.), placeholderColor_(look.placeholderFg),
      placeholderColorAnimation_(new AnimationFuncOwned<InputBox>(this, &InputBox::stepPlaceholderColor)),
      placeholderShiftAnimation_(new AnimationFuncOwned<InputBox>(this, &InputBox::stepPlaceholderShift)),
      borderOpacity_(0.), borderColor_(look.borderFg),
      borderAnimation_(new AnimationFuncOwned<InputBox>(this, &InputBox::stepBorder)) {
    inner_.setAcceptRichText(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!look_.font.isNull()) {
        inner_.setFont(look_.font->font);
    }
    QPalette p(palette());
    if (!look_.textFg.isNull()) {
        p.setColor(QPalette::Text, look_.textFg.color());
    }
    setPalette(p);
    inner_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    inner_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    inner_.setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    inner_.viewport()->setAutoFillBackground(false);
    inner_.setContentsMargins(0, 0, 0, 0);
    inner_.document()->setDocumentMargin(0);
    setAttribute(Qt::WA_AcceptTouchEvents);
    inner_.viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    connect(inner_.document(), &QTextDocument::contentsChange, this, &InputBox::onDocumentContentsChange);
    connect(inner_.document(), &QTextDocument::contentsChanged, this, &InputBox::onDocumentContentsChanged);
    connect(&inner_, &QTextEdit::undoAvailable, this, &InputBox::onUndoAvailable);
    connect(&inner_, &QTextEdit::redoAvailable, this, &InputBox::onRedoAvailable);
    connect(&inner_, &QTextEdit::selectionChanged, this, [] { updateGlobalMenu(); });
    setCursor(Qt::IBeamCursor);
}

InputBox::~InputBox() = default;

void InputBox::setInitialText(const QString &text) {
    elidePlaceholder();
    fitHeightToText();
    if (!text.isEmpty()) {
        inner_.setPlainText(text);
    }
    inner_.document()->clearUndoRedoStacks();
}

int InputBox::fontHeight() const {
    return look_.font.isNull() ? 0 : look_.font->height;
}

QString InputBox::composedText(int start, int end) const {
    return composedDocumentText(inner_.document(), start, end, false);
}

void InputBox::insertEmojiImage(EmojiPtr emoji, QTextCursor cursor) {
    ::insertEmojiImage(cursor, emoji, fontHeight());
}

bool InputBox::keyToSignals(QKeyEvent *e) {
    const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
    const bool alt = e->modifiers().testFlag(Qt::AltModifier);
    const bool ctrl = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool enter = e->key() == Qt::Key_Enter || e->key() == Qt::Key_Return;
    if (enter && (lines_ == Lines::One || (ctrl && shift) || (!ctrl && !shift))) {
        emit submitted(ctrl && shift);
        return false;
    }
    if (e->key() == Qt::Key_Escape) {
        e->ignore();
        emit cancelled();
        return false;
    }
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        if (alt || ctrl) {
            e->ignore();
        } else {
            const bool next = e->key() == Qt::Key_Tab && !shift;
            if (!focusNextPrevChild(next)) {
                e->ignore();
            }
        }
        return false;
    }
    if (e->key() == Qt::Key_Search || e == QKeySequence::Find ||
        (customUpDown_ && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down))) {
        e->ignore();
        return false;
    }
    return true;
}

void InputBox::innerFocusIn() {
    if (!inFocus_) {
        inFocus_ = true;
        placeholderColor_.start(colorOf(look_.placeholderFgActive));
        animationStart(&placeholderColorAnimation_);
        highlightInputError();
    }
}

void InputBox::innerFocusOut() {
    if (inFocus_) {
        inFocus_ = false;
        placeholderColor_.start(colorOf(look_.placeholderFg));
        animationStart(&placeholderColorAnimation_);
        highlightInputError();
    }
}

void InputBox::highlightInputError() {
    const StyleColor &target = error_ ? look_.borderFgError : (inFocus_ ? look_.borderFgActive : look_.borderFg);
    borderColor_.start(colorOf(target));
    borderOpacity_.start((inFocus_ || error_) ? 1. : 0.);
    animationStart(&borderAnimation_);
}

void InputBox::showError() {
    error_ = true;
    if (inner_.hasFocus()) {
        highlightInputError();
    } else {
        inner_.setFocus(Qt::OtherFocusReason);
    }
}

void InputBox::onDocumentContentsChange(int position, int charsRemoved, int charsAdded) {
    if (inCorrection_) {
        return;
    }
    QTextDocument *document = inner_.document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    if (position == 0 && charsAdded > end.position()) {
        const int surplus = charsAdded - end.position();
        if (charsRemoved >= surplus) {
            charsAdded -= surplus;
        }
    }
    TypedRangeRules rules;
    rules.fontHeight = fontHeight();
    rules.tildeFix = tildeFixFor(look_.font);
    rules.lineBreaksToSpaces = lines_ == Lines::One;
    // Corrections join the user's own undo step, only when there is
    // something to correct: a joined step is laid out again whole.
    const bool clip = exceedsLength(document, maxLength);
    if (clip) {
        QTextCursor edit(document);
        edit.joinPreviousEditBlock();
        inCorrection_ = true;
        clipDocumentLength(document, maxLength, position, charsAdded);
        edit.endEditBlock();
        inCorrection_ = false;
    }
    if (!needsConversionAfterEdit(document, position, charsAdded, rules)) {
        return;
    }
    inCorrection_ = true;
    QTextCursor block(inner_.textCursor());
    block.joinPreviousEditBlock();
    convertAfterEdit(document, position, charsAdded, rules);
    block.endEditBlock();
    inCorrection_ = false;
}

void InputBox::onDocumentContentsChanged() {
    if (inCorrection_) {
        return;
    }
    if (error_) {
        error_ = false;
        highlightInputError();
    }
    const QString current = composedText();
    if (current != lastText_) {
        lastText_ = current;
        emit changed();
        if (fitHeightToText()) {
            emit resized();
        }
    }
    refreshPlaceholderVisibility();
}

void InputBox::refreshPlaceholderVisibility() {
    const bool visible = lastText_.isEmpty();
    if (visible == placeholderVisible_) {
        return;
    }
    placeholderVisible_ = visible;
    placeholderLeft_.start(visible ? 0 : int(look_.placeholderShift));
    placeholderOpacity_.start(visible ? 1. : 0.);
    animationStart(&placeholderShiftAnimation_);
}

void InputBox::setPlaceholderText(const QString &text) {
    placeholder_ = text;
    elidePlaceholder();
    update();
}

void InputBox::elidePlaceholder() {
    const QMargins &t = look_.textMargins, &m = look_.placeholderMargins;
    const int room = width() - 1 - t.left() - t.right() - m.left() - m.right();
    placeholderElided_ =
        look_.font.isNull() ? placeholder_ : look_.font->metrics.elidedText(placeholder_, Qt::ElideRight, room);
}

bool InputBox::stepPlaceholderColor(double ms) {
    const bool running = stepValues(ms, look_.duration, easeLinear, placeholderColor_);
    update();
    return running;
}

bool InputBox::stepPlaceholderShift(double ms) {
    const bool running = stepValues(ms, look_.duration, easeLinear, placeholderLeft_, placeholderOpacity_);
    update();
    return running;
}

bool InputBox::stepBorder(double ms) {
    const bool running = stepValues(ms, look_.duration, easeLinear, borderColor_, borderOpacity_);
    update();
    return running;
}

void InputBox::mousePressEvent(QMouseEvent *) {
    inner_.setFocus(Qt::OtherFocusReason);
}

void InputBox::focusInEvent(QFocusEvent *) {
    inner_.setFocus(Qt::OtherFocusReason);
}

void InputBox::contextMenuEvent(QContextMenuEvent *e) {
    popupStandardMenu(inner_.createStandardContextMenu(), e);
}

void InputBox::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    const QRect r = rect().intersected(e->rect());
    p.fillRect(r, whiteColor.isNull() ? QColor(Qt::white) : whiteColor.color());
    const double w = width(), h = height();
    if (look_.border != 0 && !look_.borderFg.isNull()) {
        p.fillRect(0, int(h - look_.border), int(w), int(look_.border), look_.borderFg.color());
    }
    if (look_.borderActive != 0 && borderOpacity_.current > 0) {
        p.setOpacity(borderOpacity_.current);
        p.fillRect(0, int(h - look_.borderActive), int(w), int(look_.borderActive), borderColor_.current());
        p.setOpacity(1.);
    }
    paintIcon(p);
    const bool running = placeholderShiftAnimation_.animating();
    if (running || placeholderVisible_) {
        if (running) {
            p.setOpacity(placeholderOpacity_.current);
        }
        p.save();
        p.setClipRect(r);
        if (!look_.font.isNull()) {
            p.setFont(look_.font->font);
        }
        p.setPen(placeholderColor_.current());
        const QMargins &t = look_.textMargins, &m = look_.placeholderMargins;
        const int shift = placeholderLeft_.current;
        const QRect place(QPoint(t.left() + m.left() + shift, t.top() + m.top()),
                          QPoint(width() - 1 - t.right() - m.right() + shift, height() - 1 - t.bottom() - m.bottom()));
        p.drawText(place, placeholderElided_, QTextOption(Qt::Alignment(look_.placeholderAlign)));
        p.restore();
    }
}

void InputBox::resizeEvent(QResizeEvent *e) {
    KWidget::resizeEvent(e);
    elidePlaceholder();
    placeInner();
}

void InputBox::placeInner() {
    inner_.setGeometry(rect().marginsRemoved(look_.textMargins));
}

InputArea::InputArea(QWidget *parent, const InputAreaStyle &st, const QString &placeholder, const QString &text)
    : InputBox(parent, areaLook(st), Lines::Many, placeholder, text), st_(st) {
    resize(int(st_.width), int(st_.heightMin));
    setInitialText(text);
}

bool InputArea::fitHeightToText() {
    if (st_.heightMin < 0 || st_.heightMax < 0 || inHeightCheck_) {
        return false;
    }
    inHeightCheck_ = true;
    if (testAttribute(Qt::WA_PendingResizeEvent) || !testAttribute(Qt::WA_WState_Created)) {
        sendSyntheticResize(this);
    }
    int newHeight = int(std::ceil(inner_.document()->size().height())) + st_.textMargins.top() +
                    st_.textMargins.bottom();
    if (newHeight > st_.heightMax) {
        newHeight = int(st_.heightMax);
    } else if (newHeight < st_.heightMin) {
        newHeight = int(st_.heightMin);
    }
    const bool changed = newHeight != height();
    if (changed) {
        resize(width(), newHeight);
        // A hidden widget gets its resize event only when shown.
        placeInner();
    }
    inHeightCheck_ = false;
    return changed;
}

void InputArea::resizeEvent(QResizeEvent *e) {
    InputBox::resizeEvent(e);
    if (fitHeightToText()) {
        emit resized();
    }
}

InputField::InputField(QWidget *parent, const InputFieldStyle &st, const QString &placeholder, const QString &text)
    : InputBox(parent, fieldLook(st), Lines::One, placeholder, text), st_(st) {
    resize(int(st_.width), int(st_.height));
    inner_.setWordWrapMode(QTextOption::NoWrap);
    inner_.setLineWrapMode(QTextEdit::NoWrap);
    inner_.setAlignment(Qt::Alignment(st_.textAlign));
    setInitialText(text);
}

void InputField::setText(const QString &text) {
    inner_.setText(text);
    refreshPlaceholderVisibility();
}

void InputField::selectAll() {
    QTextCursor c(inner_.textCursor());
    c.setPosition(0);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    inner_.setTextCursor(c);
}

void InputField::paintIcon(QPainter &p) {
    if (st_.iconSprite.width() / intRetinaFactor) {
        placePixmapFromLeft(p, st_.iconPosition.x(), st_.iconPosition.y(), width(), guiMedia().sprite,
                            st_.iconSprite);
    }
}
