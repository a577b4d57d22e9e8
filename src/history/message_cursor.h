#pragma once

class QTextEdit;

// Where the message field's cursor stood: its position, the selection's
// anchor and the field's scroll; 8388607 scrolls to the end.
struct MessageCursor {
    static constexpr int ScrollToEnd = 8388607;

    int position = 0;
    int anchor = 0;
    int scroll = ScrollToEnd;

    // Reads the field's cursor and vertical scroll; no scroll bar, or a
    // negative value, gives ScrollToEnd. A null field changes nothing.
    void capture(const QTextEdit* field);
    // Restores the selection and the scroll (kept inside the bar's range);
    // *lock is true while it does, so the field's change handlers can tell
    // a restore from an edit. A null field does nothing.
    void applyTo(QTextEdit* field, bool* lock) const;
};
