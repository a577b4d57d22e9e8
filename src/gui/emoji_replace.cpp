/*
 * Copies a text from left to right, asking the emoji table at each position and putting the
 * replacement in for the whole length it matches.
 */
#include "gui/emoji_replace.h"

#include "gui/text/emoji.h"

QString replaceEmoji(const QString &text, const QString &replacement) {
    QString result;
    result.reserve(text.size());
    const QChar *const end = text.constData() + text.size();
    for (const QChar *ch = text.constData(); ch != end;) {
        int length = 0;
        if (emojiAtText(ch, end, &length) && length > 0) {
            result += replacement;
            ch += length;
        } else {
            result += *ch++;
        }
    }
    return result;
}
