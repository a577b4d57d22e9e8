#include "kxmpp/kxmppstanzanamespaces.h"
#include "kxmpp/kxmppstreamparser.h"
#include "xml_test_helpers.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// The stream read by QXmlStreamReader, its elements built as the parser
// builds them: what the parser's own reader must agree with.
class ReferenceReader
{
    static constexpr int lookAhead = 2;

    static bool isName(const QString &name)
    {
        QXmlStreamReader reader(QLatin1Char('<') + name + QLatin1String("/>"));
        reader.setNamespaceProcessing(false);
        while (!reader.atEnd())
            reader.readNext();
        return !reader.hasError();
    }

public:
    ReferenceReader()
        : m_document(QDomImplementation().createDocument(QString(), QString(), QDomDocumentType()))
    {
        m_reader.setNamespaceProcessing(true);
    }

    // False once the bytes are refused.
    bool feed(const QByteArray &bytes)
    {
        if (m_refused)
            return false;
        m_reader.addData(bytes);
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            // Its offset may include a character or two it looked ahead at.
            if (token != QXmlStreamReader::Invalid && token != QXmlStreamReader::StartDocument)
                m_tokensEnd = m_reader.characterOffset() - lookAhead;
            switch (token) {
            case QXmlStreamReader::StartElement:
                if (!startElement())
                    return refuse();
                break;
            case QXmlStreamReader::EndElement:
                if (--m_depth == 1)
                    m_written.append(XmlTest::written(m_open.takeLast()));
                else if (m_depth > 1)
                    m_open.removeLast();
                break;
            case QXmlStreamReader::Characters:
                if (m_depth >= 2)
                    m_open.last().appendChild(m_document.createTextNode(m_reader.text().toString()));
                break;
            // The reader decodes other encodings; a stream is UTF-8 only.
            case QXmlStreamReader::StartDocument:
                if (!m_reader.documentEncoding().isEmpty()
                    && m_reader.documentEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
                    return refuse();
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
            case QXmlStreamReader::ProcessingInstruction:
                return refuse();
            default:
                break;
            }
        }
        if (m_reader.hasError() && m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return refuse();
        return true;
    }

    bool refused() const { return m_refused; }
    bool refusedName() const
    {
        return m_refusedName || m_reader.errorString() == QLatin1String("Invalid XML name.");
    }
    // The bytes of the input up to the end of the last token read.
    int readBytes(const QByteArray &input) const
    {
        return QString::fromUtf8(input).left(int(std::max<qint64>(m_tokensEnd, 0))).toUtf8().size();
    }
    // The header and each complete top-level element, written back.
    const QStringList &written() const { return m_written; }

private:
    bool refuse()
    {
        m_refused = true;
        return false;
    }

    bool startElement()
    {
        ++m_depth;
        // The reader checks element names but not attribute names, nor the
        // prefixes namespace declarations bind.
        const QXmlStreamAttributes attributes = m_reader.attributes();
        const QXmlStreamNamespaceDeclarations declarations = m_reader.namespaceDeclarations();
        if (!std::all_of(attributes.begin(), attributes.end(),
                         [](const QXmlStreamAttribute &a) { return isName(a.qualifiedName().toString()); })
            || !std::all_of(declarations.begin(), declarations.end(), [](const QXmlStreamNamespaceDeclaration &d) {
                   return d.prefix().isEmpty() || isName(d.prefix().toString());
               })) {
            m_refusedName = true;
            return false;
        }
        // Nor does it refuse a prefix declared twice in one tag.
        for (int i = 1; i < declarations.size(); ++i) {
            for (int j = 0; j < i; ++j) {
                if (declarations[i].prefix() == declarations[j].prefix())
                    return false;
            }
        }
        if (m_depth == 1) {
            if (m_reader.namespaceUri() != QLatin1String(ns_stream) || m_reader.name() != QLatin1String("stream"))
                return false;
            m_written.append(XmlTest::written(createElement()));
            return true;
        }
        QDomElement element = createElement();
        if (m_depth == 2) {
            QDomElement root = m_document.createElementNS(QString::fromLatin1(ns_stream), "stream:stream");
            root.appendChild(element);
        } else {
            m_open.last().appendChild(element);
        }
        m_open.append(element);
        return true;
    }

    QDomElement createElement()
    {
        const QString ns = m_reader.namespaceUri().isEmpty() ? QLatin1String("") : m_reader.namespaceUri().toString();
        QDomElement element = m_document.createElementNS(ns, m_reader.qualifiedName().toString());
        const QXmlStreamAttributes attributes = m_reader.attributes();
        const bool allPlain = std::all_of(attributes.begin(), attributes.end(),
                                          [](const QXmlStreamAttribute &a) { return a.namespaceUri().isEmpty(); });
        for (const QXmlStreamAttribute &a : attributes) {
            if (allPlain)
                element.setAttribute(a.qualifiedName().toString(), a.value().toString());
            else
                element.setAttributeNS(a.namespaceUri().isEmpty() ? QString() : a.namespaceUri().toString(),
                                       a.qualifiedName().toString(), a.value().toString());
        }
        return element;
    }

    QXmlStreamReader m_reader;
    QDomDocument m_document;
    QVector<QDomElement> m_open;
    QStringList m_written;
    qint64 m_tokensEnd = 0;
    int m_depth = 0;
    bool m_refused = false;
    bool m_refusedName = false;
};

QStringList writtenItems(const QVector<KXmppStreamParser::Item> &items)
{
    QStringList written;
    for (const KXmppStreamParser::Item &item : items) {
        if (item.kind == KXmppStreamParser::Item::Header || item.kind == KXmppStreamParser::Item::Element)
            written.append(XmlTest::written(item.element));
    }
    return written;
}

// Where the parser refused, from its error; past the end where the error
// is about an element as a whole (the stream's root).
int refusedAt(const KXmppStreamParser &parser)
{
    const QRegularExpressionMatch match = QRegularExpression("at byte (\\d+)$").match(parser.errorString());
    return match.hasMatch() ? match.captured(1).toInt() : std::numeric_limits<int>::max();
}

[[noreturn]] void disagree(const char *what, const QByteArray &bytes, const QString &detail)
{
    std::fprintf(stderr, "%s\ninput: %s\n%s\n", what, bytes.toPercentEncoding(" <>/='\"!?:[]-").constData(),
                 qPrintable(detail));
    __builtin_trap();
}

const QByteArray streamHeader = "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";

} // namespace

// The first byte chooses whether a stream header comes first, the next two
// where the parser's input is split; the rest is the stream. Inputs past the
// parser's caps are not compared: the reference has none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data) + 3, int(size - 3));
    if (data[0] & 1)
        bytes.prepend(streamHeader);
    const int first = data[1] % (bytes.size() + 1);
    const int second = first + data[2] % (bytes.size() - first + 1);
    const QByteArray chunks[] = {bytes.left(first), bytes.mid(first, second - first), bytes.mid(second)};

    KXmppStreamParser parser(1 << 20);
    ReferenceReader reference;
    QVector<KXmppStreamParser::Item> items;
    bool accepted = true;
    for (const QByteArray &chunk : chunks)
        accepted = accepted && parser.feed(chunk, &items);
    // The reference takes the bytes whole: split, it misses a "]]>" in text
    // whose parts arrive apart.
    const bool referenceAccepted = reference.feed(bytes);
    if (parser.failure() == KXmppStreamParser::PolicyViolation)
        return 0;
    const QStringList written = writtenItems(items);
    // The reader knows names by the older edition's letters and digits;
    // the parser by the current NameStartChar and NameChar, which allow more
    // characters past ASCII.
    const bool oldNameRules = reference.refusedName() && std::any_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80;
    });
    if (accepted && !referenceAccepted && !oldNameRules)
        disagree("the parser accepts what the reference refuses", bytes, QString());
    // Restricted markup and bytes that are not UTF-8 are refused on sight;
    // the reference reads the first only once it is complete, and decodes
    // ahead of what it reads, so that it finds the second only later. In a
    // token it has not finished it may wait for more where the parser has
    // seen enough to refuse.
    const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
    if (!accepted && referenceAccepted && parser.failure() != KXmppStreamParser::RestrictedXml && utf8
        && refusedAt(parser) < reference.readBytes(bytes))
        disagree("the parser refuses what the reference accepts", bytes, parser.errorString());
    // After a refusal the reference may have dropped the elements that came
    // just before it with the same bytes.
    const int compared = accepted && referenceAccepted ? std::max(written.size(), reference.written().size())
                                                       : std::min(written.size(), reference.written().size());
    for (int i = 0; i < compared; ++i) {
        if (written.value(i) != reference.written().value(i))
            disagree("an element differs", bytes, written.value(i) + "\n" + reference.written().value(i));
    }
    return 0;
}
