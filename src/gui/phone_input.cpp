/*
 * Ties a text field to groupPhoneNumber: onChooseCode sets the group lengths and the mask, and
 * correctValue regroups the text with them. paintEvent then completes the typed digits with the
 * rest of the mask.
 */
#include "gui/phone_input.h"

#include "core/text_measure.h"
#include "gui/gui_hooks.h"
#include "gui/phone_grouping.h"
#include "lang/langtext.h"

#include <QKeyEvent>
#include <QPainter>

PhonePartInput::PhonePartInput(QWidget *parent, const FlatInputStyle &st)
    : FlatInput(parent, st, langText(lng_phone_ph)) {}

void PhonePartInput::onChooseCode(const QString &code) {
    pattern_ = phoneGroupLengths(code);
    // The first group has to be the calling code itself: "44" with lengths 2, 4 and 6 leaves 4 and
    // 6; otherwise the number stays ungrouped.
    if (!pattern_.isEmpty() && pattern_.front() == code.size()) {
        pattern_.removeFirst();
    } else {
        pattern_.clear();
    }
    setPlaceholder(pattern_.isEmpty() ? langText(lng_phone_ph) : phoneNumberMask(pattern_));
    QString now = oldText();
    correctValue(oldText(), now);
    setPlaceholderFast(!pattern_.isEmpty());
    updatePlaceholder();
}

void PhonePartInput::correctValue(const QString &, QString &now) {
    const PhoneGrouping grouped = groupPhoneNumber(now, cursorPosition(), pattern_);
    // Text that is already grouped is left alone. setText moves the cursor to the end, so the
    // cursor is placed after it.
    if (grouped.text != now) {
        now = grouped.text;
        setText(now);
        updatePlaceholder();
        setCursorPosition(grouped.cursor);
    }
}

void PhonePartInput::addedToNumber(const QString &added) {
    setFocus(Qt::OtherFocusReason);
    const QString was = oldText();
    QString now = added + was;
    setText(now);
    // correctValue reads the cursor from the field, so it must stand behind the added text by
    // then.
    setCursorPosition(added.size());
    correctValue(was, now);
    updatePlaceholder();
}

void PhonePartInput::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Backspace && text().isEmpty()) {
        emit voidBackspace(e);
        return;
    }
    FlatInput::keyPressEvent(e);
}

void PhonePartInput::paintEvent(QPaintEvent *e) {
    FlatInput::paintEvent(e);
    const QString current = text();
    if (pattern_.isEmpty() || current.isEmpty() || style().font.isNull()) {
        return;
    }
    // Text and mask run in parallel: the 4 characters of " 123" use up the first 4 of the mask.
    const QString rest = placeholder().mid(current.size());
    if (rest.isEmpty()) {
        return;
    }
    QPainter p(this);
    p.setClipRect(rect());
    const QRect r = placeholderRect();
    const int tw = App::textWidth(current, style().font->font);
    if (tw < r.width()) {
        p.setFont(style().font->font);
        p.setPen(placeholderPen());
        p.drawText(QRect(r.left() + tw, r.top(), r.width() - tw, r.height()), Qt::AlignLeft | Qt::AlignVCenter, rest);
    }
}
