#include "kxmpp/kxmppstreamparser.h"

#include "kxmpp/kxmppstanzanamespaces.h"

#include <algorithm>

namespace {

bool isWhiteSpaceOnly(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return !bytes.isEmpty();
}

// The stand-in parent of each stanza, named once for all of them.
QDomElement createStandInRoot(QDomDocument &document)
{
    static const QString ns = QString::fromLatin1(ns_stream);
    static const QString name = QStringLiteral("stream:stream");
    return document.createElementNS(ns, name);
}

} // namespace

KXmppStreamParser::KXmppStreamParser(qint64 maxPendingBytes)
    : m_maxPendingBytes(maxPendingBytes)
{
    reset();
}

void KXmppStreamParser::reset()
{
    m_markupGuard.reset();
    m_reader.clear();
    m_reader.setNamespaceProcessing(true);
    m_document = QDomImplementation().createDocument(QString(), QString(), QDomDocumentType());
    m_root = QDomElement();
    m_open.clear();
    m_names.fill(QString());
    m_nameCount = 0;
    m_depth = 0;
    m_stanzaElements = 0;
    m_isRosterSender = nullptr;
    m_rosterSenderStanza = false;
    m_inRoster = false;
    m_rosterItems = 0;
    m_readingRoster = false;
    m_streamedRoster = KXmppStreamedRoster();
    m_lastSignificantByte = 0;
    m_pendingBytes = 0;
    m_failure = NoFailure;
    m_errorString.clear();
}

void KXmppStreamParser::allowRosters(const std::function<bool(const QString &)> &isRosterSender)
{
    m_isRosterSender = isRosterSender;
}

QString KXmppStreamParser::failureCondition() const
{
    switch (m_failure) {
    case NoFailure:
        break;
    case NotWellFormed:
        return QStringLiteral("not-well-formed");
    case RestrictedXml:
        return QStringLiteral("restricted-xml");
    case PolicyViolation:
    case OversizedRoster:
        return QStringLiteral("policy-violation");
    }
    return QString();
}

bool KXmppStreamParser::fail(Failure failure, const QString &reason)
{
    m_failure = failure;
    m_errorString = reason;
    m_root = QDomElement();
    m_open.clear();
    return false;
}

bool KXmppStreamParser::countElement()
{
    if (m_depth == 2) {
        m_stanzaElements = 0;
        m_inRoster = false;
        m_readingRoster = false;
        m_rosterItems = 0;
        m_rosterSenderStanza = m_isRosterSender && m_reader.namespaceUri() == QLatin1String(ns_client)
            && m_reader.name() == QLatin1String("iq")
            && m_isRosterSender(m_reader.attributes().value(QLatin1String("from")).toString());
    } else if (m_depth == 3 && m_stanzaElements == 1 && m_rosterSenderStanza) {
        m_inRoster = m_reader.namespaceUri() == QLatin1String(ns_roster) && m_reader.name() == QLatin1String("query");
        m_readingRoster = m_inRoster;
        if (m_readingRoster)
            m_streamedRoster.start();
    } else if (m_depth == 4 && m_readingRoster && ++m_rosterItems > maxRosterItems) {
        return fail(OversizedRoster, QStringLiteral("the roster has more than %1 items").arg(maxRosterItems));
    }
    ++m_stanzaElements;
    if (m_inRoster && m_stanzaElements > maxRosterElements)
        return fail(OversizedRoster, QStringLiteral("the roster has more than %1 elements").arg(maxRosterElements));
    if (!m_inRoster && m_stanzaElements > maxElementsPerStanza)
        return fail(PolicyViolation, QStringLiteral("a stanza has more than %1 elements").arg(maxElementsPerStanza));
    return true;
}

QString KXmppStreamParser::sharedName(const QStringRef &text)
{
    if (text.isEmpty())
        return QString();
    const std::size_t mask = m_names.size() - 1;
    for (std::size_t slot = qHash(text) & mask;; slot = (slot + 1) & mask) {
        QString &name = m_names[slot];
        if (name.isNull()) {
            if (m_nameCount == maxNames)
                return text.toString();
            ++m_nameCount;
            name = text.toString();
            return name;
        }
        if (text == name)
            return name;
    }
}

QDomElement KXmppStreamParser::createElement()
{
    // An element taken out of every namespace keeps the empty one rather
    // than none, so that writers undeclare its parent's for it.
    static const QString noNamespace = QLatin1String("");
    // Children mostly stay in their parent's namespace: its string serves
    // without a look-up.
    const QStringRef ns = m_reader.namespaceUri();
    QString elementNs = noNamespace;
    if (!ns.isEmpty()) {
        if (!m_open.isEmpty())
            elementNs = m_open.constLast().namespaceURI();
        if (ns != elementNs)
            elementNs = sharedName(ns);
    }
    QDomElement element = m_document.createElementNS(elementNs, sharedName(m_reader.qualifiedName()));
    const QXmlStreamAttributes attributes = m_reader.attributes();
    // Attributes in no namespace are set by the plain call: it skips
    // splitting the name and a scan of the attributes set so far, and leaves
    // them without a prefix, so the DOM writes them back by their name alone.
    // Beside a prefixed attribute of the same local name it would overwrite
    // that one, so such an element takes the namespace-aware call throughout.
    const bool allPlain = std::all_of(attributes.begin(), attributes.end(), [](const QXmlStreamAttribute &attribute) {
        return attribute.namespaceUri().isEmpty();
    });
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (allPlain)
            element.setAttribute(sharedName(attribute.qualifiedName()), attribute.value().toString());
        else
            element.setAttributeNS(sharedName(attribute.namespaceUri()), sharedName(attribute.qualifiedName()),
                                   attribute.value().toString());
    }
    return element;
}

bool KXmppStreamParser::feed(const QByteArray &bytes, QVector<Item> *items)
{
    if (hasFailed())
        return false;
    // Only white space between top-level elements is a keep-alive; the same
    // bytes inside a tag are just a split of it.
    if (isWhiteSpaceOnly(bytes)) {
        if (m_depth == 1 && m_lastSignificantByte == '>')
            items->append({Item::KeepAlive, QDomElement(), QDomElement(), {}});
    } else {
        for (int i = bytes.size() - 1; i >= 0; --i) {
            if (!isWhiteSpaceOnly(bytes.mid(i, 1))) {
                m_lastSignificantByte = bytes.at(i);
                break;
            }
        }
    }

    m_pendingBytes += bytes.size();
    // What comes before a refused byte is still read, so the stanzas that
    // arrived with it are not lost.
    int sound = 0;
    const KXmppMarkupGuard::Verdict verdict = m_markupGuard.scan(bytes, &sound);
    m_reader.addData(verdict == KXmppMarkupGuard::Fine ? bytes : bytes.left(sound));
    while (!m_reader.atEnd()) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++m_depth;
            if (m_depth > maxDepth + 1)
                return fail(PolicyViolation, QStringLiteral("elements are nested deeper than %1 levels").arg(maxDepth));
            if (m_depth >= 2 && !countElement())
                return false;
            if (m_readingRoster && m_depth >= 4) {
                m_streamedRoster.startElement(m_depth - 3, m_reader);
                break;
            }
            if (m_depth == 1) {
                if (m_reader.namespaceUri() != QLatin1String(ns_stream)
                    || m_reader.name() != QLatin1String("stream"))
                    return fail(NotWellFormed, QStringLiteral("the stream does not start with stream:stream"));
                items->append({Item::Header, createElement(), QDomElement(), {}});
                m_pendingBytes = 0;
            } else {
                QDomElement element = createElement();
                if (m_depth == 2) {
                    m_root = createStandInRoot(m_document);
                    m_root.appendChild(element);
                } else {
                    m_open.last().appendChild(element);
                }
                m_open.append(element);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (m_readingRoster && m_depth >= 4) {
                m_streamedRoster.endElement(m_depth - 3);
                --m_depth;
                break;
            }
            // The query ends; the stanza's other children are elements again.
            if (m_depth == 3)
                m_readingRoster = false;
            --m_depth;
            if (m_depth == 0) {
                items->append({Item::StreamEnd, QDomElement(), QDomElement(), {}});
            } else if (m_depth == 1) {
                items->append({Item::Element, m_open.takeLast(), m_root,
                               m_inRoster ? m_streamedRoster.take() : QSharedPointer<const KXmppStreamedRoster::Items>()});
                m_root = QDomElement();
                m_pendingBytes = 0;
                m_inRoster = false;
            } else {
                m_open.removeLast();
            }
            break;
        case QXmlStreamReader::Characters:
            if (m_readingRoster && m_depth >= 4)
                m_streamedRoster.characters(m_reader.text());
            else if (m_depth >= 2)
                m_open.last().appendChild(m_document.createTextNode(m_reader.text().toString()));
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return fail(RestrictedXml, QStringLiteral("document type declarations and entities are not allowed"));
        case QXmlStreamReader::ProcessingInstruction:
            return fail(RestrictedXml, QStringLiteral("processing instructions are not allowed"));
        default:
            break;
        }
    }
    if (m_reader.hasError() && m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return fail(NotWellFormed, m_reader.errorString());
    switch (verdict) {
    case KXmppMarkupGuard::Fine:
        break;
    case KXmppMarkupGuard::TooManyAttributes:
        return fail(PolicyViolation, QStringLiteral("an element has more than %1 attributes").arg(maxAttributes));
    case KXmppMarkupGuard::EntityReference:
        return fail(RestrictedXml, QStringLiteral("document type declarations and entities are not allowed"));
    }
    if (m_inRoster && m_pendingBytes > maxRosterBytes)
        return fail(OversizedRoster, QStringLiteral("the roster exceeds %1 bytes").arg(maxRosterBytes));
    if (!m_inRoster && m_pendingBytes > m_maxPendingBytes)
        return fail(PolicyViolation, QStringLiteral("an element exceeds %1 bytes").arg(m_maxPendingBytes));
    return true;
}
