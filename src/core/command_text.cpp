/*
 * Escapes and restores text one UTF-16 unit at a time, so a character made of a surrogate pair
 * travels as two escapes and is whole again after decoding.
 */
#include "core/command_text.h"

namespace {

// Value of four lowercase hex digits from position, or -1.
int hexUnitAt(const QString& text, int position) {
    // The caller guarantees four characters from position. "003b" builds up 0, 0, 3, 59, the unit
    // of ";".
    int value = 0;
    for (int i = position; i < position + 4; ++i) {
        const ushort c = text.at(i).unicode();
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

QString encodeCommandText(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        const ushort unit = ch.unicode();
        if (unit < 32 || unit >= 128 || ch == QLatin1Char('%') || ch == QLatin1Char(';')) {
            // The first "%" is literal and "%1" is the placeholder, zero-padded to four digits:
            // ";" becomes "%003b".
            result += QStringLiteral("%%1").arg(unit, 4, 16, QLatin1Char('0'));
        } else {
            result += ch;
        }
    }
    return result;
}

QString decodeCommandText(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // The last digit sits at i + 4, so that index must exist. A decoded escape skips four
        // characters here and one in the loop header; uppercase or other digits leave the "%" as
        // plain text.
        if (text.at(i) == QLatin1Char('%') && i + 4 < text.size()) {
            const int unit = hexUnitAt(text, i + 1);
            if (unit >= 0) {
                result += QChar(static_cast<ushort>(unit));
                i += 4;
                continue;
            }
        }
        result += text.at(i);
    }
    return result;
}
