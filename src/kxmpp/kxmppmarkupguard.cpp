#include "kxmpp/kxmppmarkupguard.h"

namespace {

// Longer than any predefined entity name: "&" then this many bytes without
// ";" is not one of them.
constexpr int longestPredefinedName = 4;

bool isPredefined(const QByteArray &name)
{
    return name == "amp" || name == "lt" || name == "gt" || name == "apos" || name == "quot"
        || name.startsWith('#');
}

// The bytes that can change the guard's state in one of its states; the
// others pass without a state step each, so that character data, attribute
// values (a page of history is one text of a megabyte) and the run of a tag
// between its quotes and signs are scanned at the speed of a byte search.
class Stops
{
public:
    constexpr explicit Stops(const char *bytes)
    {
        for (; *bytes; ++bytes)
            m_stop[static_cast<unsigned char>(*bytes)] = true;
    }

    // The offset of the first stop at or after from, or end.
    int next(const char *bytes, int from, int end) const
    {
        while (from < end && !m_stop[static_cast<unsigned char>(bytes[from])])
            ++from;
        return from;
    }

private:
    bool m_stop[256] = {};
};

constexpr Stops textStops("<&");
constexpr Stops singleQuotedStops("'&");
constexpr Stops doubleQuotedStops("\"&");
constexpr Stops startTagStops("'\"=>");
constexpr Stops otherTagStops(">");

} // namespace

void KXmppMarkupGuard::reset()
{
    m_state = Text;
    m_quote = 0;
    m_attributes = 0;
    m_bang.clear();
    m_last[0] = m_last[1] = 0;
    m_inReference = false;
    m_reference.clear();
}

KXmppMarkupGuard::Verdict KXmppMarkupGuard::checkReference(char c)
{
    if (!m_inReference) {
        if (c == '&') {
            m_inReference = true;
            m_reference.clear();
        }
        return Fine;
    }
    if (c == ';') {
        m_inReference = false;
        return isPredefined(m_reference) ? Fine : EntityReference;
    }
    m_reference.append(c);
    // A character reference may be long ("&#x0000000041;"); the reader checks it.
    if (m_reference.size() > longestPredefinedName && !m_reference.startsWith('#'))
        return EntityReference;
    return Fine;
}

KXmppMarkupGuard::Verdict KXmppMarkupGuard::scan(const QByteArray &bytes, int *end)
{
    const char *data = bytes.constData();
    const int size = bytes.size();
    const auto stopsNow = [this]() -> const Stops * {
        switch (m_state) {
        // Inside a reference every byte is a part of its name.
        case Text:
            return m_inReference ? nullptr : &textStops;
        case Quoted:
            return m_inReference ? nullptr : m_quote == '\'' ? &singleQuotedStops : &doubleQuotedStops;
        case StartTag:
            return &startTagStops;
        case OtherTag:
            return &otherTagStops;
        default:
            return nullptr;
        }
    };
    for (*end = 0; *end < size; ++*end) {
        if (const Stops *stops = stopsNow()) {
            *end = stops->next(data, *end, size);
            if (*end == size)
                break;
        }
        const char c = data[*end];
        switch (m_state) {
        case Text:
            if (c == '<')
                m_state = TagOpen;
            else if (checkReference(c) != Fine)
                return EntityReference;
            break;
        case TagOpen:
            if (c == '!') {
                m_state = Bang;
                m_bang.clear();
            } else if (c == '/' || c == '?') {
                m_state = OtherTag;
            } else {
                m_state = c == '>' ? Text : StartTag;
                m_attributes = 0;
            }
            break;
        case StartTag:
            if (c == '\'' || c == '"') {
                m_quote = c;
                m_state = Quoted;
            } else if (c == '=') {
                if (++m_attributes > m_maxAttributes)
                    return TooManyAttributes;
            } else if (c == '>') {
                m_state = Text;
            }
            break;
        case Quoted:
            if (c == m_quote)
                m_state = StartTag;
            else if (checkReference(c) != Fine)
                return EntityReference;
            break;
        case OtherTag:
            if (c == '>')
                m_state = Text;
            break;
        case Bang:
            m_bang.append(c);
            if (m_bang == "--" || m_bang == "[CDATA[") {
                m_state = m_bang == "--" ? Comment : CData;
                m_last[0] = m_last[1] = 0;
            } else if (!QByteArray("--").startsWith(m_bang) && !QByteArray("[CDATA[").startsWith(m_bang)) {
                // A document type declaration; the reader refuses it.
                m_state = c == '>' ? Text : OtherTag;
            }
            break;
        case Comment:
        case CData: {
            const char closing = m_state == Comment ? '-' : ']';
            if (c == '>' && m_last[0] == closing && m_last[1] == closing)
                m_state = Text;
            m_last[0] = m_last[1];
            m_last[1] = c;
            break;
        }
        }
    }
    return Fine;
}
