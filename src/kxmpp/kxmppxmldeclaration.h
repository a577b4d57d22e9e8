#pragma once

#include <string_view>

// Reads the XML declaration at a stream's start, from "<?xml" to "?>", as
// far as it has arrived, so that a wrong one is refused as soon as its
// bytes show it. Only UTF-8 is accepted: the one encoding a stream may use.
class KXmppXmlDeclaration
{
public:
    enum Verdict {
        Incomplete,  // a declaration so far; more bytes decide
        Complete,
        Malformed,
    };

    // Reads the text, which starts with "<?xml"; after Complete, length()
    // is the declaration's, after Malformed, error() says what is wrong.
    Verdict read(std::string_view text);
    int length() const { return int(m_at); }
    const char *error() const { return m_error; }

private:
    using Check = bool (*)(std::string_view value, bool complete);

    bool atEnd();
    bool space();
    bool literal(std::string_view word);
    bool quoted(Check check);
    // The name, S? "=" S? and the quoted value, which the check accepts so
    // far and once complete.
    bool pseudoAttribute(std::string_view name, Check check);
    Verdict end();

    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_ranOut = false;
    const char *m_error = nullptr;
};
