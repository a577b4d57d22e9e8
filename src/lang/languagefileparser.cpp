/*
 * Walks the bytes of a language file with one forward-moving position_ and hands finished texts to
 * the target. parse repeats readKeyValue, which reads the name and leaves the value to readValue;
 * that calls readTag for a brace, and readTag calls readCountedTag when a colon follows. A false
 * result means a fatal error with error_ set, except in skipWhitespaces and skipComment, where it
 * can also mean the data ended. Problems that cost only one value become warnings: the reading
 * flag goes false and the rest of the entry is still scanned.
 */
#include "lang/languagefileparser.h"

#include "lang/exception.h"
#include "lang/languagefiletarget.h"
#include "lang/textcommand.h"

#include <cstring>

namespace {

bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Names consist of isNameByte characters, which are plain ASCII, so Latin-1 converts them exactly.
QString latin(const QByteArray &name) {
    return QString::fromLatin1(name);
}

// All of the bytes: the QByteArray overload of fromUtf8 stops at a zero byte,
// which would cut a value short without a word.
QString utf8Text(const QByteArray &bytes) {
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

// Writes the four-character form that placeholderTag in langfill.cpp and langTextNotation
// recognise; a change here has to be made there too.
void appendPlaceholder(QByteArray &text, LanguageTag tag) {
    text.append(char(TextCommand::kOpen));
    text.append(char(TextCommand::kTagCode));
    text.append(char(TextCommand::kTagCode + tag));
    text.append(char(TextCommand::kOpen));
}

// A raw command opener from a file would let the file forge placeholders and
// rich-text commands; values keep every other byte as it stands.
void appendLiteral(QByteArray &text, char c) {
    if (c != char(TextCommand::kOpen)) {
        text.append(c);
    }
}

}  // namespace

void LanguageFileParser::readEscape(QByteArray &text, const char *plainEscapes) {
    // strchr also finds the zero that ends plainEscapes, so a zero byte after the backslash has to
    // be excluded by hand.
    const char second = position_[1];
    if (second == 'n') {
        text.append('\n');
        position_ += 2;
    } else if (std::strchr(plainEscapes, second) && second != '\0') {
        text.append(second);
        position_ += 2;
    } else {
        // The backslash stays; the byte after it is read as usual.
        text.append('\\');
        ++position_;
    }
}

LanguageFileParser::LanguageFileParser(const QByteArray &data, LanguageFileTarget &target)
    : position_(data.constData()), end_(data.constData() + data.size()), target_(target) {}

bool LanguageFileParser::parse() {
    for (;;) {
        switch (readKeyValue()) {
        case Entry::Read:
            break;
        case Entry::NoneLeft:
            return true;
        case Entry::Failed:
            return false;
        }
    }
}

QString LanguageFileParser::error() const {
    return error_;
}

// Returns false so that a caller can set the error and leave in one statement. A non-empty error_
// is also how callers tell a failure from a plain end of data.
bool LanguageFileParser::fail(const QString &text) {
    error_ = Exception(text).message();
    return false;
}

bool LanguageFileParser::skipComment() {
    const char *p = position_ + 2;
    if (position_[1] == '*') {
        while (p + 1 < end_ && !(p[0] == '*' && p[1] == '/')) {
            ++p;
        }
        if (p + 1 >= end_) {
            position_ = end_;
            return false;
        }
        position_ = p + 2;
        return position_ < end_;
    }
    while (p < end_ && *p != '\r' && *p != '\n') {
        ++p;
    }
    // The line break itself stays, and the blank loop in skipWhitespaces takes it.
    position_ = p;
    return position_ < end_;
}

// True means position_ stands on a byte that is neither blank nor the start of a comment. False
// means the data ended, or a comment failed and error_ is set, so callers must look at error_ to
// tell the two apart.
bool LanguageFileParser::skipWhitespaces() {
    for (;;) {
        while (position_ < end_ && isBlank(*position_)) {
            ++position_;
        }
        if (position_ == end_) {
            return false;
        }
        // A slash with neither a star nor a second slash after it is left in place, and the caller
        // reports it as an unexpected byte.
        const bool comment = *position_ == '/' && position_ + 1 < end_ &&
                             (position_[1] == '*' || position_[1] == '/');
        if (!comment) {
            return true;
        }
        if (!skipComment()) {
            return fail(QStringLiteral("Unexpected end of comment!"));
        }
    }
}

bool LanguageFileParser::stepOver(char wanted, const QString &endOfFile, const QString &mismatch) {
    if (!skipWhitespaces()) {
        // A comment error is already in error_ and must not be overwritten by the end-of-file
        // text.
        return error_.isEmpty() ? fail(endOfFile) : false;
    }
    if (*position_ != wanted) {
        return fail(mismatch);
    }
    ++position_;
    return true;
}

LanguageFileParser::Entry LanguageFileParser::readKeyValue() {
    if (!skipWhitespaces()) {
        // Running out of data between entries is the normal end of the file; from the opening
        // quote on it is an error.
        return error_.isEmpty() ? Entry::NoneLeft : Entry::Failed;
    }
    if (*position_ != '"') {
        fail(QStringLiteral("Expected quote before key name!"));
        return Entry::Failed;
    }
    const char *nameStart = ++position_;
    while (position_ < end_ && isNameByte(*position_)) {
        ++position_;
    }
    const QByteArray name(nameStart, int(position_ - nameStart));
    const QString keyName = latin(name);
    const QString endOfFile = QStringLiteral("Unexpected end of file in key '%1'!").arg(keyName);
    if (position_ == end_ || *position_ != '"') {
        fail(QStringLiteral("Expected quote after key name '%1'!").arg(keyName));
        return Entry::Failed;
    }
    ++position_;
    if (!stepOver('=', endOfFile, QStringLiteral("'=' expected in key '%1'!").arg(keyName)) ||
        !stepOver('"', endOfFile, QStringLiteral("Expected string after '=' in key '%1'!").arg(keyName))) {
        return Entry::Failed;
    }

    // From here lngkeys_cnt means that the value is not wanted, be the key unknown or just not
    // requested. The value is still parsed, because only that finds where the next entry starts.
    // Unknown keys are reported only in feeding mode.
    LanguageKey key = langKeyByName(name);
    if (key == lngkeys_cnt && !target_.requestMode()) {
        target_.warn(QStringLiteral("Unknown key '%1'!").arg(keyName));
    } else if (key != lngkeys_cnt && !target_.wants(key)) {
        key = lngkeys_cnt;
    }
    return readValue(name, key, key != lngkeys_cnt) ? Entry::Read : Entry::Failed;
}

// Reads from behind the opening quote through the semicolon and the blanks after it. With reading
// false the syntax is still checked, but braces count as ordinary bytes and no text reaches the
// target.
bool LanguageFileParser::readValue(const QByteArray &name, LanguageKey key, bool reading) {
    const QString keyName = latin(name);
    const QString endOfFile = QStringLiteral("Unexpected end of file in key '%1'!").arg(keyName);
    QByteArray text;
    std::bitset<lngtags_cnt> usedTags;
    for (;;) {
        if (position_ == end_) {
            return fail(endOfFile);
        }
        const char c = *position_;
        if (c == '"') {
            ++position_;
            break;
        }
        // A value cannot span lines in the file, so a forgotten closing quote is caught on its own
        // line; a break inside a text is written as \n.
        if (c == '\n') {
            return fail(QStringLiteral("Unexpected end of string in key '%1'!").arg(keyName));
        }
        if (c == '\\') {
            if (position_ + 1 == end_) {
                return fail(endOfFile);
            }
            readEscape(text, "\"\\{");
            continue;
        }
        if (c == '{' && reading) {
            if (!readTag(name, key, reading, text, usedTags)) {
                return false;
            }
            continue;
        }
        appendLiteral(text, c);
        ++position_;
    }
    if (!stepOver(';', endOfFile, QStringLiteral("';' expected after \"value\" in key '%1'!").arg(keyName))) {
        return false;
    }
    // The return value is of no use here, since false is also the normal end after the last entry.
    // A broken comment behind the semicolon fails before takeValue, so this entry's text is not
    // stored.
    skipWhitespaces();
    if (!error_.isEmpty()) {
        return false;
    }
    if (reading && !target_.takeValue(key, utf8Text(text))) {
        return fail(QStringLiteral("Could not write value in key '%1'!").arg(keyName));
    }
    return true;
}

// Called with position_ on the opening brace. True with reading set to false gives up this value
// but not the file; position_ then stands on the '}' or ':', and readValue passes over the
// remainder as plain text up to the closing quote.
bool LanguageFileParser::readTag(const QByteArray &name, LanguageKey key, bool &reading,
                                 QByteArray &text, std::bitset<lngtags_cnt> &usedTags) {
    const QString keyName = latin(name);
    const char *tagStart = ++position_;
    while (position_ < end_ && isNameByte(*position_)) {
        ++position_;
    }
    const QByteArray tagName(tagStart, int(position_ - tagStart));
    if (tagName.isEmpty()) {
        return fail(QStringLiteral("Expected tag name in key '%1'!").arg(keyName));
    }
    if (position_ == end_ || (*position_ != '}' && *position_ != ':')) {
        return fail(QStringLiteral("Expected '}' or ':' after tag name in key '%1'!").arg(keyName));
    }
    const LanguageTag tag = langTagByName(tagName);
    if (tag == lngtags_cnt) {
        target_.warn(QStringLiteral("Tag '%1' not found in key '%2', not using value.")
                         .arg(latin(tagName), keyName));
        reading = false;
        return true;
    }
    if (!langKeyTakesTag(key, tag)) {
        target_.warn(QStringLiteral("Unexpected tag '%1' in key '%2', not using value.")
                         .arg(latin(tagName), keyName));
        reading = false;
        return true;
    }
    // langFillTag and langFillTags fill one placeholder per listed value, so a second one for the
    // same tag would stay unfilled in the shown text.
    if (usedTags.test(tag)) {
        return fail(QStringLiteral("Tag '%1' double used in key '%2'!").arg(latin(tagName), keyName));
    }
    usedTags.set(tag);
    // A counted tag leaves this same placeholder in the main text; its forms are stored under keys
    // of their own.
    appendPlaceholder(text, tag);
    const bool counted = *position_ == ':';
    ++position_;
    return counted ? readCountedTag(name, key, tag, tagName, reading) : true;
}

// Each '|' or '}' closes a form and sends it off at once. For {count:none|# item|# items} the
// target gets "none", "# item" and "# items" with index 0, 1 and 2, each '#' having become a
// placeholder of the tag. Fewer than three forms are accepted, and forms already delivered stay
// with the target if a later one fails.
bool LanguageFileParser::readCountedTag(const QByteArray &name, LanguageKey key, LanguageTag tag,
                                        const QByteArray &tagName, bool &reading) {
    const QString keyName = latin(name);
    const QString where = QStringLiteral(" inside counted tag '%1' in '%2' key!").arg(latin(tagName), keyName);
    unsigned short index = 0;
    QByteArray form;
    bool numberPlaced = false;
    for (;;) {
        if (position_ == end_) {
            return fail(QStringLiteral("Unexpected end of file") + where);
        }
        const char c = *position_;
        // An unescaped quote would end the whole value, so meeting one here means the closing
        // brace is missing.
        if (c == '\n' || c == '"') {
            return fail(QStringLiteral("Unexpected end of string") + where);
        }
        if (c == '{') {
            return fail(QStringLiteral("Unexpected tag") + where);
        }
        if (c == '\\') {
            if (position_ + 1 == end_) {
                return fail(QStringLiteral("Unexpected end of file") + where);
            }
            // '#' joins the plain escapes only inside a form, where \# is the way to write a
            // literal number sign.
            readEscape(form, "\"\\{#");
            continue;
        }
        if (c == '#') {
            // The limit holds for one form: numberPlaced is cleared after each separator, so every
            // form may have its own '#'.
            if (numberPlaced) {
                return fail(QStringLiteral("Replacement '#' double used") + where);
            }
            appendPlaceholder(form, tag);
            numberPlaced = true;
            ++position_;
            continue;
        }
        if (c != '|' && c != '}') {
            appendLiteral(form, c);
            ++position_;
            continue;
        }
        // Tested when a form closes. In a|b|c|d the first three are delivered with index 0 to 2,
        // and the '}' after d finds index 3 and fails.
        if (index >= 3) {
            return fail(QStringLiteral("Too many values") + where);
        }
        ++position_;
        const LanguageKey formKey = langPluralSubKey(key, tag, index);
        // The key has no plural form for this tag and index. The value is dropped with a warning,
        // and position_ is already behind the separator, so readValue goes on from there.
        if (formKey == lngkeys_cnt) {
            target_.warn(QStringLiteral("Unexpected counted tag '%1' in key '%2', not using value.")
                             .arg(latin(tagName), keyName));
            reading = false;
            return true;
        }
        if (!target_.takeForm(formKey, utf8Text(form))) {
            return fail(QStringLiteral("Tag '%1' is not counted in key '%2'!").arg(latin(tagName), keyName));
        }
        ++index;
        // The next form starts empty; otherwise it would begin with the text of the one before.
        form.clear();
        numberPlaced = false;
        if (c == '}') {
            return true;
        }
    }
}
