/*
 * Walks a stored text once and writes placeholders, line breaks and special characters in file
 * notation.
 */
#include "lang/langnotation.h"

#include "lang/langkeys.h"
#include "lang/textcommand.h"

QString langTextNotation(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == TextCommand::kOpen && i + 3 < text.size() &&
            text.at(i + 1).unicode() == TextCommand::kTagCode &&
            text.at(i + 3).unicode() == TextCommand::kOpen) {
            // A tag number without a name falls through, and its opener is copied like an ordinary
            // character.
            const char *name = langTagName(text.at(i + 2).unicode() - TextCommand::kTagCode);
            if (name) {
                result += QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}');
                // With the loop's own step this passes all four characters of the placeholder.
                i += 3;
                continue;
            }
        }
        if (c == QLatin1Char('\n')) {
            result += QLatin1String("\\n");
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('{')) {
            // A closing brace needs no backslash, since the parser takes it as plain text outside
            // a tag.
            result += QLatin1Char('\\');
            result += c;
        } else {
            result += c;
        }
    }
    return result;
}
