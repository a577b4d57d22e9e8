/*
 * Carries a text field's selection and vertical scroll across a change of its contents, so offsets
 * taken from one text are clamped to the text they are put back into.
 */
#include "history/message_cursor.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

void MessageCursor::capture(const QTextEdit* field) {
    if (!field) {
        return;
    }
    const QTextCursor cursor = field->textCursor();
    position = cursor.position();
    anchor = cursor.anchor();
    const QScrollBar* bar = field->verticalScrollBar();
    const int value = bar ? bar->value() : -1;
    scroll = (bar && value >= 0 && bar->maximum() > 0) ? value : ScrollToEnd;
}

void MessageCursor::applyTo(QTextEdit* field, bool* lock) const {
    if (!field) {
        return;
    }
    if (lock) {
        *lock = true;
    }
    QTextCursor cursor = field->textCursor();
    // characterCount() includes the final paragraph separator, so an empty document gives 0 here.
    const int end = cursor.document()->characterCount() - 1;
    cursor.setPosition(qBound(0, anchor, end));
    cursor.setPosition(qBound(0, position, end), QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
    // The scroll comes last because setTextCursor() may itself scroll to show the cursor.
    if (QScrollBar* bar = field->verticalScrollBar(); bar && scroll >= 0) {
        bar->setValue(scroll);
    }
    if (lock) {
        *lock = false;
    }
}
