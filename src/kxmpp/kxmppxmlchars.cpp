/*
 * Tells which code points may start or continue an XML name and decodes UTF-8 one sequence at a
 * time, so that a caller decodes a multi-byte character first and then asks about its code point;
 * nothing is kept between calls.
 */
#include "kxmpp/kxmppxmlchars.h"

namespace KXmppXmlChars {

bool isNameStartChar(unsigned c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(unsigned c)
{
    if (c < 0x80)
        return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9');
    return isNameStartChar(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Needs p < end, since the lead byte is read unchecked. *c is written only when a length is
// returned. For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC, and 3 is returned.
int decodeUtf8(const char *p, const char *end, unsigned *c)
{
    const unsigned char lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) {
        *c = lead;
        return 1;
    }
    int length;
    unsigned value;
    unsigned least;
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return -1;
    }
    // A wrong continuation byte is refused as soon as it arrives, even if
    // the sequence is not complete yet.
    for (int i = 1; i < length; ++i) {
        if (p + i == end)
            return 0;
        const unsigned char next = static_cast<unsigned char>(p[i]);
        if ((next & 0xC0) != 0x80)
            return -1;
        // After the first continuation byte the value lacks only its low 6 bits (three-byte form)
        // or 12 bits (four-byte form), so 0xD800 shows as 0x360 and 0x10000 as 0x10.
        value = (value << 6) | (next & 0x3F);
        // The first continuation byte shows an overlong form, a surrogate
        // or a value past U+10FFFF.
        if (i == 1 && ((length == 3 && value < 0x20) || (length == 3 && value >= 0x360 && value <= 0x37F)
                       || (length == 4 && (value < 0x10 || value > 0x10F))))
            return -1;
    }
    if (value < least)
        return -1;
    *c = value;
    return length;
}

} // namespace KXmppXmlChars
