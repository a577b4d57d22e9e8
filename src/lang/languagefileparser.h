#pragma once

#include "lang/langkeys.h"

#include <QByteArray>
#include <QString>

#include <bitset>

class LanguageFileTarget;

// Reads the entries of a language file in one forward pass over its UTF-8
// bytes:
//     "key_name" = "value";
// with blanks and /* */ or // comments between the parts. A value may hold
// the escapes \" \\ \{ \n, tags {name}, and counted tags {name:zero|one|many}
// in which # stands for the number. A malformed entry ends reading with an
// error; entries read before it stay with the target.
class LanguageFileParser {
public:
    // Both data and target must outlive the parser.
    LanguageFileParser(const QByteArray &data, LanguageFileTarget &target);

    // Reads every entry; false when an error ended reading (see error()).
    bool parse();

    // The text of the error that ended reading; empty after success.
    QString error() const;

private:
    enum class Entry { Read, NoneLeft, Failed };

    Entry readKeyValue();
    bool readValue(const QByteArray &name, LanguageKey key, bool reading);
    bool readTag(const QByteArray &name, LanguageKey key, bool &reading, QByteArray &text,
                 std::bitset<lngtags_cnt> &usedTags);
    bool readCountedTag(const QByteArray &name, LanguageKey key, LanguageTag tag,
                        const QByteArray &tagName, bool &reading);
    // Skips separators and steps over the wanted byte; fails with endOfFile
    // when the data ends first, with mismatch when another byte stands there.
    bool stepOver(char wanted, const QString &endOfFile, const QString &mismatch);
    bool skipWhitespaces();
    // Reads the escape at the current backslash, which is not the last byte:
    // \n and a backslash before one of plainEscapes stand for one character,
    // any other backslash stays in the text.
    void readEscape(QByteArray &text, const char *plainEscapes);
    bool skipComment();
    bool fail(const QString &text);

    const char *position_;
    const char *end_;
    LanguageFileTarget &target_;
    QString error_;
};
