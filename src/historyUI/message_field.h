#pragma once

#include "gui/flat_textarea.h"
#include "gui/text/message_text.h"

// The chat's message editor. It takes plain text only: pictures and files
// dragged or pasted onto it are left to the chat page (a paste through
// mediaPasted), and
// control characters other than line feed and tab are dropped (they are
// the rich-text engine's in-band markers and cannot be typed).
class MessageField : public FlatTextarea {
    Q_OBJECT

public:
    // Sixteen messages' worth: a longer text is cut, with a log line.
    static constexpr int kMaxLength = 16 * MessagePartLength;

    MessageField(QWidget* parent, const QString& placeholder);

    // The text without control characters; *dropped counts what went.
    static QString withoutControls(const QString& text, int* dropped = nullptr);
    // The text as an empty field would take it: without control characters
    // and cut to kMaxLength, never inside a surrogate pair; *dropped counts
    // the control characters, *cut the characters past the length.
    static QString asFieldTakes(const QString& text, int* dropped, int* cut);

signals:
    void focused();
    // Files or a picture were pasted: the chat page sends them.
    void mediaPasted(const QMimeData* data);

protected:
    void focusInEvent(QFocusEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
