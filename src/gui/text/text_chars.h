#pragma once

#include "gui/text/text_commands.h"

#include <QChar>

// Character classes of parsing, entity recognition and the text area.

inline bool isNewline(QChar ch) { return ch.unicode() == 0x0A || ch.unicode() == 0x9C; }

// White space of every kind; in rich text also the control codes but the
// command character.
inline bool isSpace(QChar ch, bool rich) {
    const ushort u = ch.unicode();
    return ch.isSpace() || (u < 0x20 && !(rich && u == TextCommand)) || u == 0xAD || u == 0x2028 || u == 0x2029 ||
           u == 0xFFFC;
}

// Characters that are never shown; the variation selector U+FE0F is kept for
// emoji.
inline bool isBad(QChar ch) {
    const ushort u = ch.unicode();
    return u == 0 || (u >= 0x7F && u <= 0x9F && u != 0x9C) || (u >= 0x2028 && u <= 0x202C) ||
           (u >= 0xFE00 && u <= 0xFE0E);
}

inline bool isTrimmed(QChar ch, bool rich) {
    return !(rich && ch.unicode() == TextCommand) && (isSpace(ch, false) || isBad(ch));
}

inline bool isDiacritic(QChar ch) {
    return ch.category() == QChar::Mark_NonSpacing || ch.unicode() == 0x0674;
}
