/*
 * Turns one element's text into a DOM tree by pulling tokens from the tokenizer until it asks for
 * more input. Start tags create nodes through the builder and push them on a stack of open
 * elements, end tags pop that stack, and text goes into the innermost open element. The tokenizer
 * and the builder outlive a call, so read() resets them first; the stack, the count and the root
 * belong to one call. A failed token or an exceeded cap ends the read at once.
 */
#include "kxmpp/kxmppelementreader.h"

#include "kxmpp/kxmppstreamparser.h"
#include "kxmpp/kxmppxmlchars.h"

#include <QVector>

// The tokenizer enforces the attribute cap itself; read() only words the refusal when it reports
// TooManyAttributes.
KXmppElementReader::KXmppElementReader()
    : m_tokenizer(KXmppStreamParser::maxAttributes)
{
}

QDomElement KXmppElementReader::refuse(const QString &reason)
{
    m_errorString = reason;
    return QDomElement();
}

QDomElement KXmppElementReader::read(const QByteArray &utf8)
{
    m_errorString.clear();
    m_tokenizer.reset();
    m_tokenizer.addData(utf8);
    m_builder.startDocument(false);
    QDomElement root;
    QVector<QDomElement> open;
    int elements = 0;
    for (KXmppXmlTokenizer::Token token; (token = m_tokenizer.next()) != KXmppXmlTokenizer::NeedMore;) {
        switch (token) {
        case KXmppXmlTokenizer::NeedMore:
            break;
        case KXmppXmlTokenizer::Failed:
            if (m_tokenizer.failure() == KXmppXmlTokenizer::TooManyAttributes)
                return refuse(QStringLiteral("an element has more than %1 attributes").arg(KXmppStreamParser::maxAttributes));
            return refuse(m_tokenizer.errorString());
        case KXmppXmlTokenizer::StartTag: {
            // Checked before the push, so maxDepth open elements are allowed and the next start
            // tag is refused.
            if (open.size() == KXmppStreamParser::maxDepth)
                return refuse(QStringLiteral("elements are nested deeper than %1 levels").arg(KXmppStreamParser::maxDepth));
            // The root counts too, and closed elements stay counted.
            if (++elements > KXmppStreamParser::maxElementsPerStanza)
                return refuse(QStringLiteral("the element holds more than %1 elements")
                                  .arg(KXmppStreamParser::maxElementsPerStanza));
            const QDomElement parent = open.isEmpty() ? QDomElement() : open.last();
            QDomElement element = m_builder.createElement(m_tokenizer.tag(), parent);
            if (parent.isNull()) {
                m_builder.document().appendChild(element);
                root = element;
            } else {
                open.last().appendChild(element);
            }
            open.append(element);
            break;
        }
        case KXmppXmlTokenizer::EndTag:
            open.removeLast();
            break;
        case KXmppXmlTokenizer::Text:
            if (!KXmppXmlChars::isSpaceOnly(m_tokenizer.text()))
                open.last().appendChild(m_builder.createText(m_tokenizer.text()));
            break;
        }
    }
    // As on the stream, the element is read once its end tag is: what
    // follows it is refused only for what arrived of it.
    if (root.isNull())
        return refuse(QStringLiteral("no element"));
    // For "<a><b>" the tokens run out with a and b still on the stack, so the text is refused
    // although root is set.
    if (!open.isEmpty())
        return refuse(QStringLiteral("the element is not complete"));
    return root;
}
