/*
 * Hosts the multi-line input on top of QTextEdit and routes each edit through the document's two
 * signals. A change first reaches onDocumentContentsChange(), which clips the length, moves or
 * drops link ranges and turns typed text into images. onDocumentContentsChanged() then composes
 * the plain text, compares it with lastText_, and drives changed(), the height and the
 * placeholder. Since those steps can edit or resize the area themselves, inCorrection_ and
 * inHeightCheck_ turn the nested calls away. Placeholder position, opacity and colour share one
 * animation, advanced by step().
 */
#include "gui/flat_textarea.h"

#include "core/text_measure.h"
#include "gui/emoji_line_pictures.h"
#include "gui/gui_hooks.h"
#include "gui/kwidget.h"
#include "style/style_aliases.h"
#include "style/style_screen.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>

#include <cmath>

namespace {

int extraMarginFor(int scale) {
    switch (scale) {
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 4;
    default:
        return 0;
    }
}

} // namespace

FlatTextarea::FlatTextarea(QWidget *parent, const FlatTextareaStyle &st, const QString &placeholder,
                           const QString &text)
    : QTextEdit(parent), placeholder_(placeholder), lastText_(text), placeholderVisible_(text.isEmpty()),
      placeholderLeft_(text.isEmpty() ? 0 : int(st.placeholderShift)),
      placeholderOpacity_(text.isEmpty() ? 1. : 0.), placeholderColor_(st.placeholderColor), st_(st),
      touch_(viewport(), [this](QContextMenuEvent *e) { contextMenuEvent(e); }) {
    // Pasted and dropped formatting is left out; the images in the document are put there by code.
    setAcceptRichText(false);
    const int fontHeight = st_.font.isNull() ? 0 : st_.font->height;
    resize(int(st_.width), fontHeight);
    if (!st_.font.isNull()) {
        setFont(st_.font->font);
    }
    setAlignment(Qt::Alignment(st_.textAlign));
    setPlaceholderText(placeholder);
    QPalette p(palette());
    if (!st_.textColor.isNull()) {
        p.setColor(QPalette::Text, st_.textColor.color());
    }
    setPalette(p);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    viewport()->setAutoFillBackground(false);
    setContentsMargins(0, 0, 0, 0);
    // The margin lies outside the viewport on every side, so fitHeightToText() adds it twice to
    // the text's height and paintEvent() takes it once from the placeholder's origin.
    extraMargin_ = extraMarginFor(interfaceScale());
    setStyleSheet(QStringLiteral("QTextEdit { margin: %1px; }").arg(extraMargin_));
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);

    // Connected before the initial text is set, so that text is converted like any typed text.
    // lastText_ and placeholderVisible_ already match it, so text that composes to itself emits no
    // changed() and starts no slide.
    connect(document(), &QTextDocument::contentsChange, this, &FlatTextarea::onDocumentContentsChange);
    connect(document(), &QTextDocument::contentsChanged, this, &FlatTextarea::onDocumentContentsChanged);
    connect(this, &QTextEdit::undoAvailable, this, &FlatTextarea::onUndoAvailable);
    connect(this, &QTextEdit::redoAvailable, this, &FlatTextarea::onRedoAvailable);
    connect(this, &QTextEdit::selectionChanged, this, [] { updateGlobalMenu(); });
    if (!text.isEmpty()) {
        setTextWithoutAnimation(text);
    }
}

// Ends an animation still running, so that step() is not called on an area that is gone.
FlatTextarea::~FlatTextarea() {
    animationStop(this);
}

// A subclass rewrites `now` in place; the result is what gets compared with lastText_ and stored
// there. It runs with inCorrection_ set, so edits it makes to the document do not come back
// through the handlers.
void FlatTextarea::adjustChangedText(const QString &, QString &) {}

void FlatTextarea::elidePlaceholder() {
    const QMargins &m = st_.textMargins;
    // With a width of 200, side margins of 5 each and a placeholder offset of 2, the room is 200 -
    // 1 - 5 - 5 - 2 = 187. It depends on the width, so resizeEvent() elides again.
    const int room = width() - 1 - m.left() - m.right() - st_.placeholderPos.x();
    placeholderElided_ =
        st_.font.isNull() ? placeholder_ : st_.font->metrics.elidedText(placeholder_, Qt::ElideRight, room);
}

void FlatTextarea::setPlaceholderText(const QString &text) {
    placeholder_ = text;
    elidePlaceholder();
    if (placeholderVisible_) {
        update();
    }
}

void FlatTextarea::setTextWithoutAnimation(const QString &text) {
    setPlainText(text);
    // setPlainText() has run the document handlers by now, so a slide caused by this text is
    // already under way and can be jumped to its end.
    if (animating()) {
        placeholderLeft_.finish();
        placeholderOpacity_.finish();
        animationStop(this);
        update();
    }
}

// The height is fitted only once both bounds are set. The result is dropped here, so the call
// itself emits no resized().
void FlatTextarea::setMinHeight(int height) {
    minHeight_ = height;
    fitHeightToText();
}

void FlatTextarea::setMaxHeight(int height) {
    maxHeight_ = height;
    fitHeightToText();
}

bool FlatTextarea::fitHeightToText() {
    if (minHeight_ < 0 || maxHeight_ < 0 || inHeightCheck_) {
        return false;
    }
    // resize() below leads back through resizeEvent() to this method; the nested call returns
    // false, and the outer caller alone reports the change.
    inHeightCheck_ = true;
    // A widget not yet created, or with a resize pending, may still have its text laid out for an
    // old width, and the height measured below would be wrong.
    if (testAttribute(Qt::WA_PendingResizeEvent) || !testAttribute(Qt::WA_WState_Created)) {
        sendSyntheticResize(this);
    }
    // A document 37.2 high with an extra margin of 2 needs 38 + 4 = 42; bounds of 30 and 40 cut
    // that to 40.
    int newHeight = int(std::ceil(document()->size().height())) + 2 * extraMargin_;
    newHeight = qBound(minHeight_, newHeight, maxHeight_);
    const bool changed = newHeight != height();
    if (changed) {
        resize(width(), newHeight);
    }
    inHeightCheck_ = false;
    return changed;
}

QString FlatTextarea::composedText(int start, int end) const {
    return composedDocumentText(document(), start, end, true);
}

int FlatTextarea::composedPosition(int position) const {
    return composedDocumentPosition(document(), position);
}

int FlatTextarea::fontHeight() const {
    return st_.font.isNull() ? 0 : st_.font->height;
}

// Ranges count document positions, where an image is one character, so they are applied to
// toPlainText() and not to composedText(). A range of start 3 and length 12 holds a link of 10
// characters from position 4.
QStringList FlatTextarea::linkTexts() const {
    const QString text = toPlainText();
    QStringList result;
    for (const LinkRange &link : links_) {
        result.push_back(text.mid(link.start + 1, link.length - 2));
    }
    return result;
}

void FlatTextarea::insertEmojiImage(EmojiPtr emoji, QTextCursor cursor) {
    ::insertEmojiImage(cursor, emoji, fontHeight());
}

// Gives the document the picture for an emoji's image name. Mention chips do not depend on this:
// their pictures are added to the document as resources when the chip is inserted.
QVariant FlatTextarea::loadResource(int type, const QUrl &name) {
    Q_UNUSED(type);
    if (EmojiPtr emoji = emojiFromImageName(name.toDisplayString())) {
        return QVariant(App::emojiLinePicture(emoji, fontHeight()));
    }
    return QVariant();
}

void FlatTextarea::onDocumentContentsChange(int position, int charsRemoved, int charsAdded) {
    // Clipping and converting change the document and so emit this signal again; without the flag
    // they would recurse.
    if (inCorrection_) {
        return;
    }
    TypedRangeRules rules;
    rules.fontHeight = fontHeight();
    rules.tildeFix = tildeFixFor(st_.font);
    // Corrections join the user's own undo step. A joined step is laid out
    // again whole at its end, so it is joined only when there is something
    // to correct: joining on every key would make typing quadratic.
    const bool correcting = exceedsLength(document(), maxLength_) ||
                            needsConversionAfterEdit(document(), position, charsAdded, rules);
    QTextCursor edit(document());
    if (correcting) {
        edit.joinPreviousEditBlock();
    }
    inCorrection_ = true;
    // The links below follow the change as the document reported it.
    int clippedPosition = position, clippedAdded = charsAdded;
    clipDocumentLength(document(), maxLength_, clippedPosition, clippedAdded);
    inCorrection_ = false;

    bool linksRemoved = false;
    // Ranges before the change stay, those after it shift, and those it touches go. Take start 10
    // and length 8, a link at 11 to 16: inserting 3 characters at 10 moves it to 13, inserting at
    // 18 leaves it, and inserting at 17, right behind its last character, drops it. The extra
    // character on each side is what makes typing against a link drop it, until rescanLinks()
    // looks again.
    for (auto it = links_.begin(); it != links_.end();) {
        if (it->start + it->length <= position) {
            ++it;
        } else if (it->start >= position + charsRemoved) {
            it->start += charsAdded - charsRemoved;
            ++it;
        } else {
            it = links_.erase(it);
            linksRemoved = true;
        }
    }
    // Links that merely moved keep their texts, so only a dropped one is reported.
    if (linksRemoved) {
        emit linksChanged();
    }
    if (correcting) {
        inCorrection_ = true;
        convertAfterEdit(document(), position, charsAdded, rules);
        // Ending the block reports the joined range as changed again.
        edit.endEditBlock();
        inCorrection_ = false;
    }
}

void FlatTextarea::onDocumentContentsChanged() {
    if (inCorrection_) {
        return;
    }
    QString current = composedText();
    inCorrection_ = true;
    adjustChangedText(lastText_, current);
    inCorrection_ = false;
    // The document also signals changes that leave the composed text as it was, such as
    // formatting; those stop here. lastText_ is set before changed(), so slots reading lastText()
    // get the new text.
    if (current != lastText_) {
        lastText_ = current;
        emit changed();
        if (fitHeightToText()) {
            emit resized();
        }
    }
    refreshPlaceholderVisibility();
}

void FlatTextarea::refreshPlaceholderVisibility() {
    const bool visible = lastText_.isEmpty();
    // Without this return every key would restart the slide. The flag flips as the slide starts,
    // which is why paintEvent() also asks whether an animation is running.
    if (visible == placeholderVisible_) {
        return;
    }
    placeholderLeft_.start(visible ? 0 : int(st_.placeholderShift));
    placeholderOpacity_.start(visible ? 1. : 0.);
    animationStart(this);
    placeholderVisible_ = visible;
}

bool FlatTextarea::step(double ms) {
    // With a duration of 200, 50 ms gives 0.25; from 200 ms on, all three values are put exactly
    // on their targets.
    const double dt = ms / st_.placeholderDuration;
    if (dt >= 1) {
        placeholderLeft_.finish();
        placeholderOpacity_.finish();
        placeholderColor_.finish();
        update();
        return false;
    }
    placeholderLeft_.update(dt, st_.placeholderShiftEase);
    placeholderOpacity_.update(dt, st_.placeholderOpacityEase);
    placeholderColor_.update(dt, st_.colorEase);
    update();
    return true;
}

void FlatTextarea::keyPressEvent(QKeyEvent *e) {
    const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool enter = e->key() == Qt::Key_Enter || e->key() == Qt::Key_Return;
    // Plain Enter submits with false, Ctrl+Shift+Enter with true. Shift+Enter and Ctrl+Enter go on
    // to the editor as line breaks; Meta counts as Ctrl.
    if (enter && ((ctrl && shift) || (!ctrl && !shift))) {
        emit submitted(ctrl && shift);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        emit cancelled();
        return;
    }
    // Tab never enters the text: with Ctrl it is left to the parent, alone it becomes tabbed(),
    // and Backtab alone is swallowed.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        if (ctrl) {
            e->ignore();
        } else if (e->key() == Qt::Key_Tab) {
            emit tabbed();
        }
        return;
    }
    if (e->key() == Qt::Key_Search || e == QKeySequence::Find) {
        e->ignore();
        return;
    }
    const QTextCursor was = textCursor();
    if (enter && ctrl) {
        // The base class does not take Ctrl+Enter as a line break, so it is shown a plain Enter.
        e->setModifiers(e->modifiers() & ~(Qt::ControlModifier | Qt::MetaModifier));
    }
    const QString typed = e->text();
    const bool spaced =
        (typed.size() == 1 || typed.size() == 2) &&
        (typed[0] == QLatin1Char('\n') || typed[0] == QLatin1Char('\r') || typed[0].isSpace() ||
         typed[0] == QChar(0x2028));
    QTextEdit::keyPressEvent(e);
    // Up on the first line or Down on the last does not move the cursor, so it jumps to the text's
    // start or end: from position 3, Up goes to 0, and a second Up is ignored and left to the
    // parent. `was` follows edits as any QTextCursor does, so it can equal the cursor after typing
    // too; hence the test for the keys.
    if (textCursor() == was) {
        const bool up = e->key() == Qt::Key_Up || e->key() == Qt::Key_PageUp;
        const bool down = e->key() == Qt::Key_Down || e->key() == Qt::Key_PageDown;
        if (up || down) {
            QTextCursor c(textCursor());
            c.movePosition(up ? QTextCursor::Start : QTextCursor::End,
                           shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            if (c == was) {
                e->ignore();
            } else {
                setTextCursor(c);
            }
        }
    }
    if (spaced) {
        emit spacedReturnedPasted();
    }
}

// The colour fades even while the placeholder is hidden, so one that returns later already suits
// the focus.
void FlatTextarea::focusInEvent(QFocusEvent *e) {
    placeholderColor_.start(st_.placeholderFocusColor.color());
    animationStart(this);
    QTextEdit::focusInEvent(e);
}

void FlatTextarea::focusOutEvent(QFocusEvent *e) {
    placeholderColor_.start(st_.placeholderColor.color());
    animationStart(this);
    QTextEdit::focusOutEvent(e);
}

void FlatTextarea::enterEvent(QEvent *e) {
    if (auto *parent = qobject_cast<KWidget *>(parentWidget())) {
        parent->onLeaveToChild(e);
    }
    QTextEdit::enterEvent(e);
}

void FlatTextarea::leaveEvent(QEvent *e) {
    if (auto *parent = qobject_cast<KWidget *>(parentWidget())) {
        parent->onEnterFromChild(e);
    }
    QTextEdit::leaveEvent(e);
}

void FlatTextarea::paintEvent(QPaintEvent *e) {
    {
        QPainter p(viewport());
        const QRect r = rect().intersected(e->rect());
        if (!st_.bg.isNull()) {
            p.fillRect(r, st_.bg.color());
        }
        const bool running = animating();
        if (running || placeholderVisible_) {
            if (running) {
                p.setOpacity(placeholderOpacity_.current);
            }
            const QMargins &m = st_.textMargins;
            const QRect place(m.left() - extraMargin_ + st_.placeholderPos.x() + placeholderLeft_.current,
                              m.top() - extraMargin_ + st_.placeholderPos.y(), width() - m.left() - m.right(),
                              height() - m.top() - m.bottom());
            p.save();
            p.setClipRect(r);
            if (!st_.font.isNull()) {
                p.setFont(st_.font->font);
            }
            p.setPen(placeholderColor_.current());
            p.drawText(place, placeholderElided_, QTextOption(Qt::Alignment(st_.placeholderAlign)));
            p.restore();
            p.setOpacity(1.);
        }
    }
    QTextEdit::paintEvent(e);
}

void FlatTextarea::resizeEvent(QResizeEvent *e) {
    // The base class lays the text out for the new width first; only then can the height that
    // follows from the new line breaks be measured.
    elidePlaceholder();
    QTextEdit::resizeEvent(e);
    if (fitHeightToText()) {
        emit resized();
    }
}

void FlatTextarea::contextMenuEvent(QContextMenuEvent *e) {
    popupStandardMenu(createStandardContextMenu(), e);
}

void FlatTextarea::dropEvent(QDropEvent *e) {
    // The base class inserts dropped data through insertFromMimeData(), which stays silent while
    // the flag is set, so a drop emits the signal once.
    inDrop_ = true;
    QTextEdit::dropEvent(e);
    inDrop_ = false;
    emit spacedReturnedPasted();
}

bool FlatTextarea::viewportEvent(QEvent *e) {
    if (InputTouchGesture::isTouchEvent(e) && touch_.handle(e)) {
        QTextEdit::viewportEvent(e);
        // A touch must be accepted for its later events to arrive, whatever the base class made of
        // it.
        e->accept();
        return true;
    }
    return QTextEdit::viewportEvent(e);
}

// Copies and drags carry plain text only, with emoji images turned back into text. The caller owns
// the result.
QMimeData *FlatTextarea::createMimeDataFromSelection() const {
    auto *result = new QMimeData();
    const QTextCursor c = textCursor();
    const QString text = composedText(c.selectionStart(), c.selectionEnd());
    if (!text.isEmpty()) {
        result->setText(text);
    }
    return result;
}

void FlatTextarea::insertFromMimeData(const QMimeData *source) {
    QTextEdit::insertFromMimeData(source);
    if (!inDrop_) {
        emit spacedReturnedPasted();
    }
}
