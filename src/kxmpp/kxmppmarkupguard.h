#pragma once

#include <QByteArray>

// Looks at the raw stream bytes, however they are split, before the XML
// reader sees them, for two things the reader handles badly:
// - the attributes of each start tag: the reader checks them for duplicates
//   pairwise, so a single tag with hundreds of thousands of attributes would
//   stall it for minutes; counting here first keeps such a tag linear;
// - references to entities other than the five predefined ones and
//   character references, which a stream must not carry and which the reader
//   reports only as a generic well-formedness error.
// Comments and CDATA sections are skipped; an attribute is counted by its
// "=" outside quotes.
class KXmppMarkupGuard
{
public:
    enum Verdict {
        Fine,
        TooManyAttributes,
        EntityReference,
    };

    explicit KXmppMarkupGuard(int maxAttributes)
        : m_maxAttributes(maxAttributes) {}

    void reset();
    // The first problem found in the bytes, or Fine; *end is the offset of
    // the byte that showed it (the bytes before it are sound), or the size.
    // Call reset() after a problem.
    Verdict scan(const QByteArray &bytes, int *end);

private:
    enum State {
        Text,
        TagOpen,    // after "<"
        StartTag,   // inside a start tag, outside quotes
        Quoted,     // inside an attribute value
        OtherTag,   // end tag, declaration or processing instruction, up to ">"
        Bang,       // after "<!", deciding between comment and CDATA
        Comment,    // up to "-->"
        CData,      // up to "]]>"
    };

    Verdict checkReference(char c);

    const int m_maxAttributes;
    State m_state = Text;
    char m_quote = 0;
    int m_attributes = 0;
    // Bytes of a "<!" opener seen so far.
    QByteArray m_bang;
    // The last two bytes of a comment or CDATA section, to find their ends.
    char m_last[2] = {0, 0};
    // Inside a reference ("&" seen, ";" not yet), its name so far.
    bool m_inReference = false;
    QByteArray m_reference;
};
