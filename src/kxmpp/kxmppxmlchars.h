#pragma once

#include <string_view>

// The character classes of XML 1.0 over code points, and the UTF-8
// decoding the stream's reader checks them on.
namespace KXmppXmlChars {

// A character a document may hold: tab, LF, CR, and the ranges without the
// other controls, the surrogates and U+FFFE/U+FFFF.
inline bool isChar(unsigned c)
{
    return c >= 0x20 ? (c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF))
                     : (c == 0x9 || c == 0xA || c == 0xD);
}

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Nothing but white space, or nothing at all.
inline bool isSpaceOnly(std::string_view text)
{
    for (char c : text) {
        if (!isSpace(c))
            return false;
    }
    return true;
}

// Without the colon, which namespaces reserve as the prefix's end.
bool isNameStartChar(unsigned c);
bool isNameChar(unsigned c);

// The sequence at p, decoded: its length, 0 if it runs past end (more bytes
// may complete it), -1 if it is not UTF-8 (overlong, a surrogate, past
// U+10FFFF or a stray byte).
int decodeUtf8(const char *p, const char *end, unsigned *c);

} // namespace KXmppXmlChars
