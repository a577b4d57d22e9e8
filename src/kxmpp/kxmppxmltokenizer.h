#pragma once

#include "kxmpp/kxmppxmlnamespaces.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

// Reads the restricted XML of a stream (RFC 6120 section 11) from its UTF-8
// bytes into start tags, end tags and text, however the bytes are split:
// a write is read on from where the last one stopped (only a reference, a
// line end or a "]]" cut by the split is read again, and the XML
// declaration, which is short), and only an unfinished tag is kept to be
// completed by later bytes. A bad byte is refused as soon as it arrives, so
// what came before it is still read. Names and namespaces are checked as XML 1.0 and
// XML Namespaces say, text and attribute values are decoded and normalised,
// and a stream refuses document type declarations, processing instructions
// (the XML declaration at its start aside) and entities other than the
// predefined ones. Comments are skipped.
class KXmppXmlTokenizer
{
public:
    enum Token {
        NeedMore,  // everything given is read; the rest waits for more bytes
        StartTag,
        EndTag,    // also after the start tag of an empty element
        Text,      // a run of text or a CDATA section
        Failed,
    };

    enum Failure {
        NoFailure,
        NotWellFormed,
        RestrictedXml,
        TooManyAttributes,
    };

    struct Attribute
    {
        std::string_view qualifiedName;
        // Empty for an attribute without a prefix: it is in no namespace.
        std::string_view namespaceUri;
        std::string_view value;
    };

    // The views stay valid until the next addData() or reset().
    struct Tag
    {
        std::string_view qualifiedName;
        std::string_view localName;
        // Empty when the element is in no namespace.
        std::string_view namespaceUri;
        // Without the namespace declarations.
        std::vector<Attribute> attributes;

        // The value of the attribute of that qualified name, empty if none.
        std::string_view attribute(std::string_view qualifiedName) const;
    };

    // Attributes past maxAttributes on one element, namespace declarations
    // included, fail as they arrive, so a tag cannot grow without bound.
    explicit KXmppXmlTokenizer(int maxAttributes);

    // The next bytes start a new stream.
    void reset();
    void addData(const QByteArray &bytes);
    Token next();

    // After StartTag.
    const Tag &tag() const { return m_tag; }
    // After Text: the decoded text.
    std::string_view text() const { return m_text; }
    // The elements open, the one just started included.
    int depth() const { return m_depth; }
    Failure failure() const { return m_failure; }
    // What was wrong and at which byte of the stream.
    QString errorString() const { return m_errorString; }

    // The decoded text as a string, a leading U+FEFF kept (QString::fromUtf8
    // takes it for a byte order mark and drops it).
    static QString toString(std::string_view utf8);

private:
    enum State {
        StreamStart,        // a byte order mark may come
        Content,            // text, up to the next "<"
        MarkupOpen,         // after "<"
        Declaration,        // the XML declaration, up to "?>"
        StartTagName,
        InStartTag,         // after the name or a value
        AttributeName,
        BeforeEquals,
        BeforeValue,
        Value,
        EmptyTagEnd,        // after "/" in a start tag
        EndTagName,
        EndTagEnd,          // after the end tag's name
        Comment,
        CData,
    };
    // Whether next() returns its token or reads on.
    enum Step {
        ReadOn,
        Yield,
    };

    enum Match {
        Matches,
        Differs,
        Undecided,  // the bytes so far begin the word
    };

    // A name in the tag being read, as offsets from its "<".
    struct Name
    {
        int start = 0;
        int end = 0;
        int colon = -1;
    };
    struct PendingAttribute
    {
        Name name;
        int valueStart;
        int valueEnd;
    };

    Step yield(Token token);
    Step fail(Failure failure, const char *what);
    Step readStreamStart();
    Step readContent();
    Step readContentAtTopLevel();
    Step readMarkupOpen();
    Step readDeclaration();
    Step readName(Step (KXmppXmlTokenizer::*named)());
    Step startTagNamed();
    Step readInStartTag();
    Step attributeNamed();
    Step readBeforeEquals();
    Step readBeforeValue();
    Step readValue();
    Step readEmptyTagEnd();
    Step endTagNamed();
    // The qualified name of the innermost open element.
    std::string_view openName() const;
    Step readEndTagEnd();
    Step readComment();
    Step readCData();
    Step finishStartTag(bool empty);
    Step closeElement();
    // Decodes the reference at m_pos into out: Yield for NeedMore or a
    // failure, ReadOn once it is read.
    Step readReference(std::string *out);
    // The character at m_pos, checked to be a Char and appended to out:
    // Yield for NeedMore or a failure, ReadOn once it is read.
    Step readCharacter(std::string *out);
    // Moves past white space; false at the end of the bytes.
    bool skipSpace();
    // Past white space, the byte that must come next, passed: Yield for
    // NeedMore or the failure what names, ReadOn once it is passed.
    Step passAfterSpace(char expected, const char *what);
    // Moves past the bytes the table passes, appending them to out unless
    // it is null; false at the end of the bytes.
    bool passRun(const bool *plain, std::string *out);
    // The CR at m_pos, with the LF after it if there is one, appended as the
    // one character it stands for.
    Step readLineEnd(std::string *out, char normalised);
    // Whether the bytes at m_pos are the word.
    Match matchHere(std::string_view word) const;
    std::string_view nameView(const Name &name) const;
    // Whether the attribute declares a namespace, and for which prefix
    // (empty: the default namespace).
    bool declaredPrefix(const PendingAttribute &attribute, std::string_view *prefix) const;
    std::string_view valueView(const PendingAttribute &attribute) const;
    bool isStreamStart() const;

    const int m_maxAttributes;
    QByteArray m_buffer;
    // The stream offset of the buffer's first byte, and where its content
    // starts (after a byte order mark).
    qint64 m_base = 0;
    qint64 m_contentStart = 0;
    int m_pos = 0;
    // The "<" of the markup being read, kept in the buffer until it ends.
    int m_markupStart = 0;
    State m_state = StreamStart;
    Token m_token = NeedMore;
    char m_quote = 0;
    bool m_spaceBefore = false;
    Name m_name;
    Name m_elementName;
    std::vector<PendingAttribute> m_pendingAttributes;
    std::string m_values;
    std::string m_text;
    bool m_textTaken = false;
    bool m_emptyElementOpen = false;
    Tag m_tag;
    KXmppXmlNamespaces m_namespaces;
    // The qualified names of the open elements, one after the other.
    std::string m_openNames;
    std::vector<std::size_t> m_openNameStarts;
    int m_depth = 0;
    bool m_rootSeen = false;
    Failure m_failure = NoFailure;
    QString m_errorString;
};
