#include "kxmpp/kxmppstreamparser.h"

#include "kxmpp/kxmppstanzanamespaces.h"
#include "kxmpp/kxmppxmlchars.h"

namespace {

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
    m_tokenizer.reset();
    m_builder.startDocument(true);
    m_root = QDomElement();
    m_open.clear();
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
    // Consulted at the start of a stanza, so one already open keeps its earlier verdict.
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
    // Items already appended stay with the caller; only the unfinished stanza is dropped. The
    // result is false so that callers can return it directly.
    m_failure = failure;
    m_errorString = reason;
    m_root = QDomElement();
    m_open.clear();
    return false;
}

bool KXmppStreamParser::failOnTokenizer()
{
    switch (m_tokenizer.failure()) {
    case KXmppXmlTokenizer::TooManyAttributes:
        return fail(PolicyViolation, QStringLiteral("an element has more than %1 attributes").arg(maxAttributes));
    case KXmppXmlTokenizer::RestrictedXml:
        return fail(RestrictedXml, m_tokenizer.errorString());
    case KXmppXmlTokenizer::NotWellFormed:
    case KXmppXmlTokenizer::NoFailure:
        break;
    }
    return fail(NotWellFormed, m_tokenizer.errorString());
}

bool KXmppStreamParser::countElement(const KXmppXmlTokenizer::Tag &tag)
{
    if (m_depth == 2) {
        m_stanzaElements = 0;
        m_inRoster = false;
        m_readingRoster = false;
        m_rosterItems = 0;
        // The cheap tests come first, so the check runs at most once per stanza, and only for an
        // iq in the client namespace.
        m_rosterSenderStanza = m_isRosterSender && tag.namespaceUri == ns_client && tag.localName == "iq"
            && m_isRosterSender(KXmppXmlTokenizer::toString(tag.attribute("from")));
    } else if (m_depth == 3 && m_stanzaElements == 1 && m_rosterSenderStanza) {
        // A count of 1 means only the iq itself has been counted, so the query must be its first
        // child element.
        m_inRoster = tag.namespaceUri == ns_roster && tag.localName == "query";
        m_readingRoster = m_inRoster;
        if (m_readingRoster)
            m_streamedRoster.start();
    } else if (m_depth == 4 && m_readingRoster && ++m_rosterItems > maxRosterItems) {
        return fail(OversizedRoster, QStringLiteral("the roster has more than %1 items").arg(maxRosterItems));
    }
    // The stanza and the query count too: 100000 items with nine groups each make 2 + 100000 +
    // 900000 = 1000002 elements, past maxRosterElements although the items are within their own
    // cap.
    ++m_stanzaElements;
    if (m_inRoster && m_stanzaElements > maxRosterElements)
        return fail(OversizedRoster, QStringLiteral("the roster has more than %1 elements").arg(maxRosterElements));
    if (!m_inRoster && m_stanzaElements > maxElementsPerStanza)
        return fail(PolicyViolation, QStringLiteral("a stanza has more than %1 elements").arg(maxElementsPerStanza));
    return true;
}

bool KXmppStreamParser::feed(const QByteArray &bytes, QVector<Item> *items)
{
    if (hasFailed())
        return false;
    // Only white space between top-level elements is a keep-alive; the same
    // bytes inside a tag are just a split of it.
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    if (!text.empty() && KXmppXmlChars::isSpaceOnly(text)) {
        // When a tag is cut right after its name, m_depth is still 1 but the last significant byte
        // is not '>', so white space arriving next is no keep-alive.
        if (m_depth == 1 && m_lastSignificantByte == '>')
            items->append({Item::KeepAlive, QDomElement(), QDomElement(), {}});
    } else {
        for (int i = bytes.size() - 1; i >= 0; --i) {
            if (!KXmppXmlChars::isSpace(bytes.at(i))) {
                m_lastSignificantByte = bytes.at(i);
                break;
            }
        }
    }

    m_pendingBytes += bytes.size();
    // What comes before a refused byte is still read, so the stanzas that
    // arrived with it are not lost.
    m_tokenizer.addData(bytes);
    for (KXmppXmlTokenizer::Token token; (token = m_tokenizer.next()) != KXmppXmlTokenizer::NeedMore;) {
        switch (token) {
        case KXmppXmlTokenizer::NeedMore:
            break;
        case KXmppXmlTokenizer::Failed:
            return failOnTokenizer();
        case KXmppXmlTokenizer::StartTag: {
            const KXmppXmlTokenizer::Tag &tag = m_tokenizer.tag();
            ++m_depth;
            // The root takes level 1, hence the + 1: an m_depth of 257 is accepted and 258
            // refused.
            if (m_depth > maxDepth + 1)
                return fail(PolicyViolation, QStringLiteral("elements are nested deeper than %1 levels").arg(maxDepth));
            if (m_depth >= 2 && !countElement(tag))
                return false;
            if (m_readingRoster && m_depth >= 4) {
                // An item at m_depth 4 is depth 1 to the reader. The query itself, at 3, is still
                // built as an element, but without its items.
                m_streamedRoster.startElement(m_depth - 3, tag);
                break;
            }
            if (m_depth == 1) {
                if (tag.namespaceUri != ns_stream || tag.localName != "stream")
                    return fail(NotWellFormed, QStringLiteral("the stream does not start with stream:stream"));
                items->append({Item::Header, m_builder.createElement(tag, QDomElement()), QDomElement(), {}});
                m_pendingBytes = 0;
            } else {
                if (m_depth == 2)
                    m_root = createStandInRoot(m_builder.document());
                // QDomElement copies share one node, so appending through this copy changes the
                // tree that m_open refers to.
                QDomElement parent = m_depth == 2 ? m_root : m_open.last();
                QDomElement element = m_builder.createElement(tag, parent);
                parent.appendChild(element);
                m_open.append(element);
            }
            break;
        }
        case KXmppXmlTokenizer::EndTag:
            if (m_readingRoster && m_depth >= 4) {
                // m_depth is lowered after the call, so the reader sees the same depth at an
                // item's end as at its start.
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
                // The items wait for the stanza's end, though the query closed earlier. An empty
                // roster gives an empty list, any other stanza a null pointer.
                items->append({Item::Element, m_open.takeLast(), m_root,
                               m_inRoster ? m_streamedRoster.take() : QSharedPointer<const KXmppStreamedRoster::Items>()});
                m_root = QDomElement();
                m_pendingBytes = 0;
                m_inRoster = false;
            } else {
                m_open.removeLast();
            }
            break;
        // Text directly under the stream root, such as white space between stanzas, is dropped.
        case KXmppXmlTokenizer::Text:
            if (m_readingRoster && m_depth >= 4)
                m_streamedRoster.characters(m_tokenizer.text());
            else if (m_depth >= 2)
                m_open.last().appendChild(m_builder.createText(m_tokenizer.text()));
            break;
        }
    }
    // Measured after the loop: completing a stanza has already set the count to zero, so a large
    // chunk that finishes its stanza is not refused for its size.
    if (m_inRoster && m_pendingBytes > maxRosterBytes)
        return fail(OversizedRoster, QStringLiteral("the roster exceeds %1 bytes").arg(maxRosterBytes));
    if (!m_inRoster && m_pendingBytes > m_maxPendingBytes)
        return fail(PolicyViolation, QStringLiteral("an element exceeds %1 bytes").arg(m_maxPendingBytes));
    return true;
}
