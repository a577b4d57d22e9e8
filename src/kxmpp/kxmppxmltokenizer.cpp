/*
 * Splits a stream that arrives in pieces into start tags, end tags and text. addData() hands over
 * bytes, next() runs the reader of the current state in a loop until one yields, and NeedMore
 * leaves state and position so that the next piece goes on from there. Readers return ReadOn after
 * progress or a change of state, and Yield once m_token is set, failures included. Names stay in
 * m_buffer as offsets from m_markupStart, while values are collected in m_values and text in
 * m_text. finishStartTag() and closeElement() keep the namespace scopes, the open names and
 * m_depth in step.
 */
#include "kxmpp/kxmppxmltokenizer.h"

#include "kxmpp/kxmppxmlchars.h"
#include "kxmpp/kxmppxmldeclaration.h"


using KXmppXmlChars::isSpace;

namespace {

// "&" then this many bytes without ";" is no predefined entity.
constexpr int longestPredefinedName = 4;
// Leading zeros aside, a character reference needs at most eight digits; a
// longer one would be read again on every later write until it ends.
constexpr int longestCharacterReference = 32;

// The bytes each kind of run passes without a closer look, so that text,
// values and names are read at the speed of a table look-up per byte; the
// others end the run or need a check of their own.
struct ByteClasses
{
    bool text[256] = {};
    bool singleQuoted[256] = {};
    bool doubleQuoted[256] = {};
    bool comment[256] = {};
    bool cdata[256] = {};
    bool nameStart[256] = {};
    bool name[256] = {};

    // Bytes from 0x80 up, and the control characters not named below, stay false in every table,
    // so no run passes them unchecked.
    ByteClasses()
    {
        for (int c = 0x20; c < 0x80; ++c) {
            text[c] = c != '<' && c != '&' && c != ']';
            singleQuoted[c] = c != '<' && c != '&' && c != '\'';
            doubleQuoted[c] = c != '<' && c != '&' && c != '"';
            comment[c] = c != '-';
            cdata[c] = c != ']';
            nameStart[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
            name[c] = nameStart[c] || c == '-' || c == '.' || (c >= '0' && c <= '9');
        }
        // Tab and LF are left out of the quoted tables because a value turns them into spaces.
        for (int c : {'\t', '\n'})
            text[c] = comment[c] = cdata[c] = true;
        // A comment's text is dropped, so its line ends need no normalising; in text, values and
        // CDATA a CR has to reach readLineEnd().
        comment[int('\r')] = true;
    }
};

const ByteClasses classes;

// The caller has already put c through isChar, so no surrogate gets here. 0x20AC becomes E2 82 AC.
void appendUtf8(std::string *out, unsigned c)
{
    if (c < 0x80) {
        *out += char(c);
    } else if (c < 0x800) {
        *out += char(0xC0 | (c >> 6));
        *out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += char(0xE0 | (c >> 12));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    } else {
        *out += char(0xF0 | (c >> 18));
        *out += char(0x80 | ((c >> 12) & 0x3F));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    }
}

int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Gives 0 for a name that is none of the five; no predefined entity stands for NUL, so the result
// can serve as a condition.
char predefinedEntity(std::string_view name)
{
    if (name == "amp")
        return '&';
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "apos")
        return '\'';
    if (name == "quot")
        return '"';
    return 0;
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Whether text begins with word, and whether it is too short to tell.
bool startsWith(std::string_view text, std::string_view word)
{
    return text.substr(0, word.size()) == word;
}

// Only a proper prefix counts, the empty text included; a text equal to the word is left to
// startsWith.
bool couldBecome(std::string_view text, std::string_view word)
{
    return text.size() < word.size() && word.substr(0, text.size()) == text;
}

// readName() lets at most one colon through, so the first one found is the only one.
std::string_view prefixOf(std::string_view qualifiedName)
{
    const std::size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

std::string_view localNameOf(std::string_view qualifiedName)
{
    const std::size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

} // namespace

// QString::fromUtf8 drops a leading byte order mark, but here U+FEFF is a character of the text,
// so it is put back and the rest is converted the same way.
QString KXmppXmlTokenizer::toString(std::string_view utf8)
{
    if (startsWith(utf8, byteOrderMark))
        return QChar(0xFEFF) + toString(utf8.substr(byteOrderMark.size()));
    return QString::fromUtf8(utf8.data(), int(utf8.size()));
}

// Matches the name as written, prefix included. An absent attribute and an empty value compare
// equal; only the absent one has a null data().
std::string_view KXmppXmlTokenizer::Tag::attribute(std::string_view qualifiedName) const
{
    for (const Attribute &a : attributes) {
        if (a.qualifiedName == qualifiedName)
            return a.value;
    }
    return std::string_view();
}

KXmppXmlTokenizer::KXmppXmlTokenizer(int maxAttributes)
    : m_maxAttributes(maxAttributes)
{
}

// m_maxAttributes stays, and so do m_name, m_quote and m_spaceBefore, which are set anew on the
// way to the states that read them.
void KXmppXmlTokenizer::reset()
{
    m_buffer.clear();
    m_base = 0;
    m_contentStart = 0;
    m_pos = 0;
    m_markupStart = 0;
    m_state = StreamStart;
    m_token = NeedMore;
    m_pendingAttributes.clear();
    m_values.clear();
    m_text.clear();
    m_textTaken = false;
    m_emptyElementOpen = false;
    m_namespaces.clear();
    m_openNames.clear();
    m_openNameStarts.clear();
    m_depth = 0;
    m_rootSeen = false;
    m_failure = NoFailure;
    m_errorString.clear();
}

// Ends the name views the last start tag gave out, as they point into m_buffer. With 100 bytes
// held and m_pos at 90 in content, 10 bytes are kept, m_base grows by 90 and m_pos falls to 0, so
// m_base + m_pos is still the same stream offset.
void KXmppXmlTokenizer::addData(const QByteArray &bytes)
{
    // Read bytes are dropped; those of an unfinished tag or declaration stay
    // for its names. Comments and CDATA sections are read as they come.
    const bool inMarkup = m_state != Content && m_state != StreamStart && m_state != Comment && m_state != CData;
    const int keep = inMarkup ? m_markupStart : m_pos;
    // With nothing to keep, the new array is shared instead of copied.
    if (keep == m_buffer.size()) {
        m_buffer = bytes;
    } else {
        m_buffer.remove(0, keep);
        m_buffer.append(bytes);
    }
    m_base += keep;
    m_pos -= keep;
    // This may go negative outside markup; isStreamStart() adds m_base back, and the next "<" sets
    // it afresh.
    m_markupStart -= keep;
}

// A failure is final until reset(): each later call returns Failed again.
KXmppXmlTokenizer::Token KXmppXmlTokenizer::next()
{
    if (m_failure != NoFailure)
        return Failed;
    // The text handed out by the last call is cleared only now, so it can be read in between. Text
    // still growing over a NeedMore has m_textTaken false and is kept.
    if (m_textTaken) {
        m_text.clear();
        m_textTaken = false;
    }
    // An element written <a/> gives its StartTag first and then, on this following call, an EndTag
    // for which no bytes are read.
    if (m_emptyElementOpen) {
        m_emptyElementOpen = false;
        closeElement();
        return m_token;
    }
    for (;;) {
        Step step = ReadOn;
        switch (m_state) {
        case StreamStart:
            step = readStreamStart();
            break;
        case Content:
            step = m_depth == 0 ? readContentAtTopLevel() : readContent();
            break;
        case MarkupOpen:
            step = readMarkupOpen();
            break;
        case Declaration:
            step = readDeclaration();
            break;
        case StartTagName:
            step = readName(&KXmppXmlTokenizer::startTagNamed);
            break;
        case InStartTag:
            step = readInStartTag();
            break;
        case AttributeName:
            step = readName(&KXmppXmlTokenizer::attributeNamed);
            break;
        case BeforeEquals:
            step = readBeforeEquals();
            break;
        case BeforeValue:
            step = readBeforeValue();
            break;
        case Value:
            step = readValue();
            break;
        case EmptyTagEnd:
            step = readEmptyTagEnd();
            break;
        case EndTagName:
            step = readName(&KXmppXmlTokenizer::endTagNamed);
            break;
        case EndTagEnd:
            step = readEndTagEnd();
            break;
        case Comment:
            step = readComment();
            break;
        case CData:
            step = readCData();
            break;
        }
        if (step == Yield)
            return m_token;
    }
}

KXmppXmlTokenizer::Step KXmppXmlTokenizer::yield(Token token)
{
    m_token = token;
    return Yield;
}

// Reports the place as a zero-based offset from the stream's first byte, a byte order mark
// counted, so a reader that wants another place named must move m_pos first.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::fail(Failure failure, const char *what)
{
    m_failure = failure;
    m_errorString = QStringLiteral("%1 at byte %2").arg(QString::fromUtf8(what)).arg(m_base + m_pos);
    return yield(Failed);
}

// Whether the current "<" is the first byte after an optional byte order mark; a single space
// before it makes this false.
bool KXmppXmlTokenizer::isStreamStart() const
{
    return m_base + m_markupStart == m_contentStart;
}

// False means the buffer ended, whether or not space was passed; true promises a readable byte at
// m_pos.
bool KXmppXmlTokenizer::skipSpace()
{
    const char *bytes = m_buffer.constData();
    const int size = m_buffer.size();
    while (m_pos < size && isSpace(bytes[m_pos]))
        ++m_pos;
    return m_pos < size;
}

// Appends the run even if it reaches the buffer's end, so those bytes are not read again after
// NeedMore. True promises a byte at m_pos that the table does not pass.
bool KXmppXmlTokenizer::passRun(const bool *plain, std::string *out)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_buffer.constData());
    const int size = m_buffer.size();
    const int run = m_pos;
    // A long text (a page's megabyte of base64) is plain nearly throughout:
    // eight bytes are tested at a time, and the walk keeps its place in a
    // local, which the read bytes cannot alias, before the last few are
    // tested one by one.
    int pos = m_pos;
    // The flags are joined with & rather than &&, so one test decides a block of eight; the size
    // check keeps all eight reads inside the buffer.
    while (size - pos >= 8
           && (plain[bytes[pos]] & plain[bytes[pos + 1]] & plain[bytes[pos + 2]] & plain[bytes[pos + 3]]
               & plain[bytes[pos + 4]] & plain[bytes[pos + 5]] & plain[bytes[pos + 6]] & plain[bytes[pos + 7]]))
        pos += 8;
    while (pos < size && plain[bytes[pos]])
        ++pos;
    m_pos = pos;
    if (out)
        out->append(reinterpret_cast<const char *>(bytes) + run, std::size_t(m_pos - run));
    return m_pos < size;
}

// Needs m_pos on a CR. One at the buffer's end stays unread until the next byte shows whether an
// LF belongs to it.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readLineEnd(std::string *out, char normalised)
{
    // CRLF and a lone CR are both one line end.
    if (m_pos + 1 == m_buffer.size())
        return yield(NeedMore);
    *out += normalised;
    m_pos += m_buffer.at(m_pos + 1) == '\n' ? 2 : 1;
    return ReadOn;
}

// Undecided asks for more bytes: with "]]" at the buffer's end "]]>" is still possible, while "]a"
// already differs.
KXmppXmlTokenizer::Match KXmppXmlTokenizer::matchHere(std::string_view word) const
{
    const std::string_view here(m_buffer.constData() + m_pos, std::size_t(m_buffer.size() - m_pos));
    if (startsWith(here, word))
        return Matches;
    return couldBecome(here, word) ? Undecided : Differs;
}

// The view is good only while m_buffer and m_markupStart stay as they are; names are kept as
// offsets because addData() moves the bytes.
std::string_view KXmppXmlTokenizer::nameView(const Name &name) const
{
    return std::string_view(m_buffer.constData() + m_markupStart + name.start, std::size_t(name.end - name.start));
}

// An empty buffer waits too, as does a lone EF or EF BB, which may still become the mark.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readStreamStart()
{
    const std::string_view start(m_buffer.constData() + m_pos, std::size_t(m_buffer.size() - m_pos));
    if (couldBecome(start, byteOrderMark))
        return yield(NeedMore);
    if (startsWith(start, byteOrderMark)) {
        m_pos += int(byteOrderMark.size());
        // With the start moved past the mark, a declaration at offset 3 still counts as the first
        // thing in the stream.
        m_contentStart = m_base + m_pos;
    }
    m_state = Content;
    return ReadOn;
}

KXmppXmlTokenizer::Step KXmppXmlTokenizer::readContentAtTopLevel()
{
    // White space at the top level is dropped, not yielded as text. On success m_pos is already
    // past the "<".
    if (passAfterSpace('<', m_rootSeen ? "text after the root element" : "text before the root element") == Yield)
        return Yield;
    m_markupStart = m_pos - 1;
    m_state = MarkupOpen;
    return ReadOn;
}

// Text gathers in m_text over any number of addData() calls and is yielded only at the next "<". A
// comment therefore splits it: a<!--x-->b gives "a" and then "b".
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readContent()
{
    const char *bytes = m_buffer.constData();
    for (;;) {
        if (!passRun(classes.text, &m_text))
            return yield(NeedMore);
        switch (bytes[m_pos]) {
        case '<':
            // The "<" is consumed before the text is yielded, so the following call goes on in
            // MarkupOpen.
            m_markupStart = m_pos++;
            m_state = MarkupOpen;
            if (m_text.empty())
                return ReadOn;
            m_textTaken = true;
            return yield(Text);
        case '&':
            if (readReference(&m_text) == Yield)
                return Yield;
            break;
        case '\r':
            if (readLineEnd(&m_text, '\n') == Yield)
                return Yield;
            break;
        case ']':
            switch (matchHere("]]>")) {
            case Undecided:
                return yield(NeedMore);
            case Matches:
                return fail(NotWellFormed, "\"]]>\" in text");
            case Differs:
                // Only one "]" is taken, so in "]]]>" the second one starts the match that is
                // refused.
                m_text += ']';
                ++m_pos;
            }
            break;
        default:
            if (readCharacter(&m_text) == Yield)
                return Yield;
        }
    }
}

// Handles a character the tables do not pass, a multi-byte one or a control. It needs a byte at
// m_pos, which passRun() promises by returning true. A sequence cut off at the buffer's end stays
// unread until the rest arrives; a null out checks without keeping.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readCharacter(std::string *out)
{
    const char *at = m_buffer.constData() + m_pos;
    unsigned c = 0;
    const int length = KXmppXmlChars::decodeUtf8(at, m_buffer.constData() + m_buffer.size(), &c);
    if (length == 0)
        return yield(NeedMore);
    if (length < 0)
        return fail(NotWellFormed, "bytes that are not UTF-8");
    if (!KXmppXmlChars::isChar(c))
        return fail(NotWellFormed, "a character XML does not allow");
    if (out)
        out->append(at, std::size_t(length));
    m_pos += length;
    return ReadOn;
}

// Needs m_pos on the "&" and moves it only past a whole reference. After NeedMore it is read again
// from the "&", which is why both kinds are limited in length. The result goes straight to out,
// past any normalising: &#10; in a value stays an LF.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readReference(std::string *out)
{
    const char *bytes = m_buffer.constData();
    const int size = m_buffer.size();
    int at = m_pos + 1;
    if (at == size)
        return yield(NeedMore);
    if (bytes[at] == '#') {
        ++at;
        if (at == size)
            return yield(NeedMore);
        const bool hex = bytes[at] == 'x';
        if (hex)
            ++at;
        unsigned value = 0;
        int digits = 0;
        for (;; ++at) {
            if (at - m_pos > longestCharacterReference)
                return fail(NotWellFormed, "a character reference too long to be one");
            if (at == size)
                return yield(NeedMore);
            if (bytes[at] == ';')
                break;
            const int digit = digitValue(bytes[at], hex);
            if (digit < 0)
                return fail(NotWellFormed, "a character reference with a character that is not a digit");
            value = value * (hex ? 16 : 10) + unsigned(digit);
            ++digits;
            // Stopping here keeps the value from overflowing, as 0x10FFFF * 16 + 15 still fits in
            // 32 bits. bytes[at] is then a digit and not ";", so the check below refuses the
            // reference.
            if (value > 0x10FFFF)
                break;
        }
        // "&#;" fails for want of digits, "&#0;" because NUL is no XML character.
        if (digits == 0 || bytes[at] != ';' || !KXmppXmlChars::isChar(value))
            return fail(NotWellFormed, "a reference to a character XML does not allow");
        appendUtf8(out, value);
        m_pos = at + 1;
        return ReadOn;
    }
    const int nameStart = at;
    // The bound lets a fifth byte through, which is what tooLong looks for: "&quot;" stops at the
    // ";" after four, while "&quote" is refused without waiting for its end.
    while (at < size && at - nameStart <= longestPredefinedName) {
        const unsigned char c = static_cast<unsigned char>(bytes[at]);
        const bool first = at == nameStart;
        if (c < 0x80) {
            if (!(first ? classes.nameStart : classes.name)[c])
                break;
            ++at;
            continue;
        }
        unsigned code = 0;
        const int length = KXmppXmlChars::decodeUtf8(bytes + at, bytes + size, &code);
        if (length == 0)
            return yield(NeedMore);
        if (length < 0)
            return fail(NotWellFormed, "bytes that are not UTF-8");
        if (!(first ? KXmppXmlChars::isNameStartChar(code) : KXmppXmlChars::isNameChar(code)))
            break;
        at += length;
    }
    const bool tooLong = at - nameStart > longestPredefinedName;
    if (at == size && !tooLong)
        return yield(NeedMore);
    const std::string_view name(bytes + nameStart, std::size_t(at - nameStart));
    // When the name is too long, at may equal size, so bytes[at] is read only otherwise.
    const bool ended = !tooLong && bytes[at] == ';';
    if (ended) {
        if (const char c = predefinedEntity(name)) {
            *out += c;
            m_pos = at + 1;
            return ReadOn;
        }
    }
    // The name is a name, of no predefined entity.
    if ((ended || tooLong) && !name.empty())
        return fail(RestrictedXml, "a reference to an entity other than the predefined ones");
    // "&;", "& " and "&foo " end here, having no name or no ";" after it.
    return fail(NotWellFormed, "an \"&\" that starts no reference");
}

// Starts just after the "<". A NeedMore consumes nothing here, so the choice is made again from
// the same byte once more have arrived.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readMarkupOpen()
{
    const char *bytes = m_buffer.constData();
    const int size = m_buffer.size();
    if (m_pos == size)
        return yield(NeedMore);
    const std::string_view rest(bytes + m_pos, std::size_t(size - m_pos));
    switch (rest[0]) {
    case '/':
        if (m_depth == 0)
            return fail(NotWellFormed, "an end tag without its start tag");
        ++m_pos;
        // The start counts from the "<", readName() fills in the end, and -1 means that no colon
        // has been seen.
        m_name = Name{m_pos - m_markupStart, 0, -1};
        m_state = EndTagName;
        return ReadOn;
    case '!': {
        constexpr std::string_view comment = "!--";
        constexpr std::string_view cdata = "![CDATA[";
        if (startsWith(rest, comment)) {
            m_pos += int(comment.size());
            m_state = Comment;
            return ReadOn;
        }
        if (startsWith(rest, cdata)) {
            if (m_depth == 0)
                return fail(NotWellFormed, "a CDATA section outside the root element");
            m_pos += int(cdata.size());
            m_state = CData;
            return ReadOn;
        }
        // After "<!", "<!-" or "<![CD" one of the two forms is still possible, so nothing is
        // refused yet.
        if (couldBecome(rest, comment) || couldBecome(rest, cdata))
            return yield(NeedMore);
        if (startsWith(rest, "!D"))
            return fail(RestrictedXml, "a document type declaration");
        return fail(NotWellFormed, "markup that starts with \"<!\"");
    }
    case '?': {
        // "<?xml" and white space: the XML declaration, only at the start.
        constexpr std::string_view declaration = "?xml";
        if (isStreamStart()) {
            // Even a full "?xml" waits for one byte more: white space makes it the declaration,
            // while "<?xml-stylesheet" is a processing instruction.
            if (rest.size() <= declaration.size() && (couldBecome(rest, declaration) || rest == declaration))
                return yield(NeedMore);
            if (startsWith(rest, declaration) && isSpace(rest[declaration.size()])) {
                m_pos += int(declaration.size());
                m_state = Declaration;
                return ReadOn;
            }
        }
        return fail(RestrictedXml, "a processing instruction");
    }
    default:
        if (m_rootSeen && m_depth == 0)
            return fail(NotWellFormed, "a second root element");
        m_name = Name{m_pos - m_markupStart, 0, -1};
        m_pendingAttributes.clear();
        // The attribute values of the previous tag are views into m_values, so they end here at
        // the latest.
        m_values.clear();
        m_state = StartTagName;
        return ReadOn;
    }
}

// Reads the declaration again from its "<" on each call, which is why addData() keeps those bytes.
// It yields no token; a complete one just leads on to the content after it.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readDeclaration()
{
    KXmppXmlDeclaration declaration;
    const std::string_view text(m_buffer.constData() + m_markupStart, std::size_t(m_buffer.size() - m_markupStart));
    switch (declaration.read(text)) {
    case KXmppXmlDeclaration::Incomplete:
        m_pos = m_buffer.size();
        return yield(NeedMore);
    case KXmppXmlDeclaration::Malformed:
        m_pos = m_markupStart + declaration.length();
        return fail(NotWellFormed, declaration.error());
    case KXmppXmlDeclaration::Complete:
        break;
    }
    m_pos = m_markupStart + declaration.length();
    m_state = Content;
    return ReadOn;
}

// Reads a name that may arrive in pieces: m_pos and m_name.colon carry the progress over a
// NeedMore. The byte after the name must be there before the name counts as ended; then the member
// function passed in decides the next state.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readName(Step (KXmppXmlTokenizer::*named)())
{
    const char *bytes = m_buffer.constData();
    const int size = m_buffer.size();
    const int start = m_markupStart + m_name.start;
    for (;;) {
        if (m_pos == size)
            return yield(NeedMore);
        // The name and, after a colon, its local part start with a
        // character names may start with.
        const bool first = m_pos == start || (m_name.colon >= 0 && m_pos == m_markupStart + m_name.colon + 1);
        const unsigned char c = static_cast<unsigned char>(bytes[m_pos]);
        if (c < 0x80) {
            if (c == ':') {
                if (first || m_name.colon >= 0)
                    return fail(NotWellFormed, "a name with an empty prefix or local part, or with two colons");
                m_name.colon = m_pos - m_markupStart;
            } else if (!classes.name[c]) {
                break;
            } else if (first && !classes.nameStart[c]) {
                return fail(NotWellFormed, "a name that starts with a character names cannot start with");
            }
            ++m_pos;
            continue;
        }
        unsigned code = 0;
        const int length = KXmppXmlChars::decodeUtf8(bytes + m_pos, bytes + size, &code);
        if (length == 0)
            return yield(NeedMore);
        if (length < 0)
            return fail(NotWellFormed, "bytes that are not UTF-8");
        if (!KXmppXmlChars::isNameChar(code))
            break;
        if (first && !KXmppXmlChars::isNameStartChar(code))
            return fail(NotWellFormed, "a name that starts with a character names cannot start with");
        m_pos += length;
    }
    m_name.end = m_pos - m_markupStart;
    if (m_name.end == m_name.start)
        return fail(NotWellFormed, "markup without a name");
    // In "<a:>" the name starts at 1, the colon is at 2 and the end at 3, so the local part is
    // empty. Without a colon the -1 cannot equal end - 1, as the name starts at 1 or later.
    if (m_name.colon == m_name.end - 1)
        return fail(NotWellFormed, "a name with an empty local part");
    return (this->*named)();
}

// m_name is used again for each attribute, so the element's name is put aside.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::startTagNamed()
{
    m_elementName = m_name;
    m_spaceBefore = false;
    m_state = InStartTag;
    return ReadOn;
}

KXmppXmlTokenizer::Step KXmppXmlTokenizer::readInStartTag()
{
    const char *bytes = m_buffer.constData();
    const int from = m_pos;
    const bool more = skipSpace();
    // The space may have come with an earlier piece: if the buffer ended after "<a ", a "b" that
    // opens the next one still counts as separated.
    m_spaceBefore = m_spaceBefore || m_pos > from;
    if (!more)
        return yield(NeedMore);
    switch (bytes[m_pos]) {
    case '>':
        ++m_pos;
        return finishStartTag(false);
    case '/':
        ++m_pos;
        m_state = EmptyTagEnd;
        return ReadOn;
    default:
        // The flag is false right after a value, so a='1'b='2' fails here.
        if (!m_spaceBefore)
            return fail(NotWellFormed, "a start tag with a character it cannot hold there");
        // Namespace declarations count too. Testing before the name is read bounds the list, and
        // with it the pairwise comparisons in finishStartTag().
        if (int(m_pendingAttributes.size()) == m_maxAttributes)
            return fail(TooManyAttributes, "an element with too many attributes");
        m_name = Name{m_pos - m_markupStart, 0, -1};
        m_state = AttributeName;
        return ReadOn;
    }
}

KXmppXmlTokenizer::Step KXmppXmlTokenizer::attributeNamed()
{
    m_pendingAttributes.push_back({m_name, 0, 0});
    m_state = BeforeEquals;
    return ReadOn;
}

// Space already passed stays passed over a NeedMore, and the caller changes state only after
// ReadOn, so the same call is simply repeated with more bytes.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::passAfterSpace(char expected, const char *what)
{
    if (!skipSpace())
        return yield(NeedMore);
    if (m_buffer.at(m_pos) != expected)
        return fail(NotWellFormed, what);
    ++m_pos;
    return ReadOn;
}

KXmppXmlTokenizer::Step KXmppXmlTokenizer::readBeforeEquals()
{
    if (passAfterSpace('=', "an attribute without a value") == Yield)
        return Yield;
    m_state = BeforeValue;
    return ReadOn;
}

KXmppXmlTokenizer::Step KXmppXmlTokenizer::readBeforeValue()
{
    const char *bytes = m_buffer.constData();
    if (!skipSpace())
        return yield(NeedMore);
    if (bytes[m_pos] != '\'' && bytes[m_pos] != '"')
        return fail(NotWellFormed, "an attribute value without quotes");
    m_quote = bytes[m_pos++];
    // Values stand end to end in m_values and are kept as offsets, since the string may move as it
    // grows: a='x' b='yz' gives "xyz" with the ranges 0 to 1 and 1 to 3.
    m_pendingAttributes.back().valueStart = int(m_values.size());
    m_state = Value;
    return ReadOn;
}

// The other kind of quote is plain here. References are resolved into m_values and not read again,
// so a quote written as &quot; does not end the value.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readValue()
{
    const char *bytes = m_buffer.constData();
    const bool *plain = m_quote == '\'' ? classes.singleQuoted : classes.doubleQuoted;
    for (;;) {
        if (!passRun(plain, &m_values))
            return yield(NeedMore);
        const char c = bytes[m_pos];
        if (c == m_quote) {
            ++m_pos;
            PendingAttribute &attribute = m_pendingAttributes.back();
            attribute.valueEnd = int(m_values.size());
            // A declaration XML Namespaces forbids is refused on sight, as
            // other readers do, not only once its tag is complete.
            std::string_view prefix;
            const char *error = nullptr;
            if (declaredPrefix(attribute, &prefix) && !KXmppXmlNamespaces::allowed(prefix, valueView(attribute), &error))
                return fail(NotWellFormed, error);
            m_spaceBefore = false;
            m_state = InStartTag;
            return ReadOn;
        }
        switch (c) {
        case '<':
            return fail(NotWellFormed, "a \"<\" in an attribute value");
        case '&':
            if (readReference(&m_values) == Yield)
                return Yield;
            break;
        // Line ends are normalised first: CRLF is one space, as a lone CR,
        // LF and tab are.
        case '\r':
            if (readLineEnd(&m_values, ' ') == Yield)
                return Yield;
            break;
        case '\n':
        case '\t':
            m_values += ' ';
            ++m_pos;
            break;
        default:
            if (readCharacter(&m_values) == Yield)
                return Yield;
        }
    }
}

// The "/" and the ">" may arrive in different pieces, so the wait between them is a state of its
// own.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readEmptyTagEnd()
{
    if (m_pos == m_buffer.size())
        return yield(NeedMore);
    if (m_buffer.at(m_pos) != '>')
        return fail(NotWellFormed, "a \"/\" in a start tag that does not end it");
    ++m_pos;
    return finishStartTag(true);
}

// The name xmlns gives the empty prefix and xmlns:a gives "a"; for an ordinary attribute *prefix
// is left untouched.
bool KXmppXmlTokenizer::declaredPrefix(const PendingAttribute &attribute, std::string_view *prefix) const
{
    const std::string_view name = nameView(attribute.name);
    if (name == "xmlns") {
        *prefix = std::string_view();
        return true;
    }
    if (prefixOf(name) != "xmlns")
        return false;
    *prefix = localNameOf(name);
    return true;
}

std::string_view KXmppXmlTokenizer::valueView(const PendingAttribute &attribute) const
{
    return std::string_view(m_values.data() + attribute.valueStart,
                            std::size_t(attribute.valueEnd - attribute.valueStart));
}

// All declarations are bound before anything is resolved, so in <p:a p:b='1' xmlns:p='u'/> the
// prefix is known although its declaration comes last. This order also keeps the namespace views
// from resolve() good, since a later declare() could move the strings they point into.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::finishStartTag(bool empty)
{
    const auto nameOf = [this](const PendingAttribute &a) { return nameView(a.name); };
    // Names are compared as written, which also stops one prefix from being declared twice on an
    // element.
    for (std::size_t i = 1; i < m_pendingAttributes.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (nameOf(m_pendingAttributes[i]) == nameOf(m_pendingAttributes[j]))
                return fail(NotWellFormed, "an attribute given twice");
        }
    }
    // A scope is opened even without declarations, because closeElement() closes one for each
    // element.
    m_namespaces.open();
    const char *error = nullptr;
    for (const PendingAttribute &a : m_pendingAttributes) {
        std::string_view prefix;
        if (declaredPrefix(a, &prefix) && !m_namespaces.declare(prefix, valueView(a), &error))
            return fail(NotWellFormed, error);
    }
    m_tag.qualifiedName = nameView(m_elementName);
    m_tag.localName = localNameOf(m_tag.qualifiedName);
    if (!m_namespaces.resolve(prefixOf(m_tag.qualifiedName), &m_tag.namespaceUri))
        return fail(NotWellFormed, "an element whose prefix is not bound");
    m_tag.attributes.clear();
    for (const PendingAttribute &a : m_pendingAttributes) {
        const std::string_view name = nameOf(a);
        const std::string_view prefix = prefixOf(name);
        if (name == "xmlns" || prefix == "xmlns")
            continue;
        Attribute attribute{name, std::string_view(), valueView(a)};
        // An attribute without a prefix keeps an empty namespace; the default namespace applies to
        // elements only.
        if (!prefix.empty() && !m_namespaces.resolve(prefix, &attribute.namespaceUri))
            return fail(NotWellFormed, "an attribute whose prefix is not bound");
        m_tag.attributes.push_back(attribute);
    }
    // Two prefixes bound to one namespace do not make two attributes of one
    // local name different.
    for (std::size_t i = 1; i < m_tag.attributes.size(); ++i) {
        const Attribute &a = m_tag.attributes[i];
        // Attributes without a namespace are passed over, as the comparison of written names has
        // already covered them.
        for (std::size_t j = 0; j < i && !a.namespaceUri.empty(); ++j) {
            const Attribute &b = m_tag.attributes[j];
            if (b.namespaceUri == a.namespaceUri && localNameOf(b.qualifiedName) == localNameOf(a.qualifiedName))
                return fail(NotWellFormed, "an attribute given twice in one namespace");
        }
    }
    // The open names stand end to end in one string: stream:stream, message and body start at 0,
    // 13 and 20. They are copied because the tag's bytes leave m_buffer before its end tag may
    // arrive.
    m_openNameStarts.push_back(m_openNames.size());
    m_openNames.append(m_tag.qualifiedName);
    ++m_depth;
    m_rootSeen = true;
    m_emptyElementOpen = empty;
    m_state = Content;
    return yield(StartTag);
}

std::string_view KXmppXmlTokenizer::openName() const
{
    return std::string_view(m_openNames).substr(m_openNameStarts.back());
}

// Names are compared byte for byte, so an end tag with another prefix for the same namespace does
// not match.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::endTagNamed()
{
    if (nameView(m_name) != openName())
        return fail(NotWellFormed, "an end tag that does not match its start tag");
    m_state = EndTagEnd;
    return ReadOn;
}

KXmppXmlTokenizer::Step KXmppXmlTokenizer::readEndTagEnd()
{
    if (passAfterSpace('>', "an end tag with more than its name") == Yield)
        return Yield;
    m_state = Content;
    return closeElement();
}

// Serves both </a> and the second half of <a/>. It needs an open element, which readMarkupOpen()
// ensures by refusing "</" at depth 0. The last start is read before it is popped, as it is the
// length to cut m_openNames back to.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::closeElement()
{
    m_namespaces.close();
    m_openNames.resize(m_openNameStarts.back());
    m_openNameStarts.pop_back();
    --m_depth;
    return yield(EndTag);
}

// Yields no token for a comment, but still checks its characters.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readComment()
{
    const char *bytes = m_buffer.constData();
    for (;;) {
        if (!passRun(classes.comment, nullptr))
            return yield(NeedMore);
        if (bytes[m_pos] != '-') {
            if (readCharacter(nullptr) == Yield)
                return Yield;
            continue;
        }
        // A lone "-" is passed, while "--" may only begin "-->"; hence two questions, each of
        // which may have to wait for more bytes.
        switch (matchHere("--")) {
        case Undecided:
            return yield(NeedMore);
        case Differs:
            ++m_pos;
            continue;
        case Matches:
            break;
        }
        switch (matchHere("-->")) {
        case Undecided:
            return yield(NeedMore);
        case Differs:
            return fail(NotWellFormed, "\"--\" inside a comment");
        case Matches:
            m_pos += 3;
            m_state = Content;
            return ReadOn;
        }
    }
}

// m_text is empty when a section begins, as any text before it was yielded at its "<". Here "&"
// and "<" are plain characters.
KXmppXmlTokenizer::Step KXmppXmlTokenizer::readCData()
{
    const char *bytes = m_buffer.constData();
    for (;;) {
        if (!passRun(classes.cdata, &m_text))
            return yield(NeedMore);
        switch (bytes[m_pos]) {
        case ']':
            switch (matchHere("]]>")) {
            case Undecided:
                return yield(NeedMore);
            case Matches:
                m_pos += 3;
                m_state = Content;
                // The section is yielded as a Text of its own, even when it is empty.
                m_textTaken = true;
                return yield(Text);
            case Differs:
                // In "]]]>" the first "]" is text and the other two belong to the end of the
                // section.
                m_text += ']';
                ++m_pos;
            }
            break;
        case '\r':
            if (readLineEnd(&m_text, '\n') == Yield)
                return Yield;
            break;
        default:
            if (readCharacter(&m_text) == Yield)
                return Yield;
        }
    }
}
