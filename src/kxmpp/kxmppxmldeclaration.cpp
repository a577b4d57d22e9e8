/*
 * Checks an XML declaration from its first byte on every read, in the fixed order version,
 * encoding, standalone, the last two optional. The helpers move m_at over what they accept and
 * return false both for a wrong byte and for the end of the text; m_ranOut, set by atEnd(), tells
 * the two apart, and end() turns it into the verdict. A value is judged after each character, so a
 * wrong one fails before its closing quote arrives.
 */
#include "kxmpp/kxmppxmldeclaration.h"

#include "kxmpp/kxmppxmlchars.h"

#include <cctype>

namespace {

// Real declarations are a few dozen bytes; one that grows past this is read
// again on every write until it ends.
constexpr std::size_t longestDeclaration = 1024;

// Only the one version there is; a later 1.x could hold what this reader
// does not know.
bool isVersion(std::string_view value, bool complete)
{
    constexpr std::string_view version = "1.0";
    return complete ? value == version : version.substr(0, value.size()) == value;
}

// Letter case is ignored. "utf-16" is refused at its "1", without waiting for the quote.
bool isUtf8(std::string_view value, bool complete)
{
    constexpr std::string_view utf8 = "utf-8";
    if (value.size() > utf8.size() || (complete && value.size() != utf8.size()))
        return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) != utf8[i])
            return false;
    }
    return true;
}

bool isStandalone(std::string_view value, bool complete)
{
    for (std::string_view word : {std::string_view("yes"), std::string_view("no")}) {
        if (complete ? value == word : word.substr(0, value.size()) == value)
            return true;
    }
    return false;
}

} // namespace

KXmppXmlDeclaration::Verdict KXmppXmlDeclaration::read(std::string_view text)
{
    m_text = text.substr(0, longestDeclaration);
    m_at = 0;
    m_ranOut = false;
    m_error = "a malformed XML declaration";
    if (!literal("<?xml") || !space() || !pseudoAttribute("version", isVersion))
        return end();
    // The space is optional, but without it only "?>" may follow.
    bool spaced = space();
    if (spaced && !atEnd() && m_text[m_at] == 'e') {
        if (!pseudoAttribute("encoding", isUtf8)) {
            if (!m_ranOut)
                m_error = "an XML declaration of an encoding other than UTF-8";
            return end();
        }
        spaced = space();
    }
    if (spaced && !atEnd() && m_text[m_at] == 's') {
        if (!pseudoAttribute("standalone", isStandalone))
            return end();
        space();
    }
    if (!literal("?>"))
        return end();
    return Complete;
}

KXmppXmlDeclaration::Verdict KXmppXmlDeclaration::end()
{
    // More bytes could not change the outcome for a text that ran out at the limit, so it is
    // refused instead of waited for.
    if (m_ranOut && m_text.size() == longestDeclaration) {
        m_error = "an XML declaration too long to be one";
        return Malformed;
    }
    return m_ranOut ? Incomplete : Malformed;
}

// Sets m_ranOut only when a byte is really wanted, so a "?>" that ends exactly where the text ends
// still gives Complete.
bool KXmppXmlDeclaration::atEnd()
{
    if (m_at < m_text.size())
        return false;
    m_ranOut = true;
    return true;
}

bool KXmppXmlDeclaration::space()
{
    const std::size_t from = m_at;
    while (!atEnd() && KXmppXmlChars::isSpace(m_text[m_at]))
        ++m_at;
    return m_at > from;
}

bool KXmppXmlDeclaration::literal(std::string_view word)
{
    for (char c : word) {
        if (atEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
    }
    return true;
}

bool KXmppXmlDeclaration::quoted(Check check)
{
    if (atEnd() || (m_text[m_at] != '\'' && m_text[m_at] != '"'))
        return false;
    const char quote = m_text[m_at++];
    const std::size_t start = m_at;
    while (!atEnd() && m_text[m_at] != quote) {
        ++m_at;
        if (!check(m_text.substr(start, m_at - start), false))
            return false;
    }
    // The value is complete only if the loop stopped at the quote. An empty value meets the check
    // only here, and all three checks refuse it.
    if (m_ranOut || !check(m_text.substr(start, m_at - start), true))
        return false;
    ++m_at;
    return true;
}

bool KXmppXmlDeclaration::pseudoAttribute(std::string_view name, Check check)
{
    if (!literal(name))
        return false;
    space();
    if (!literal("="))
        return false;
    space();
    return quoted(check);
}
