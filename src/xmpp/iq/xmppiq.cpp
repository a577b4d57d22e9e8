#include "xmpp/iq/xmppiq.h"

#include "core/logs.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace Xmpp {

namespace {

// The text of "result", a megabyte for a long page: the DOM's text() copies
// even a lone text node's data into a new string, so that one is shared.
QString resultOf(const QDomElement &result)
{
    const QDomNode only = result.firstChild();
    if (only.isText() && only.nextSibling().isNull())
        return only.toText().data();
    return result.text();
}

}  // namespace

void ProtoBufBaseIQ::parseElementFromChild(const QDomElement &element)
{
    XmppIq::parseElementFromChild(element);
    m_result.clear();
    if (type() != Result)
        return;
    // The payload is the first child that is not the stanza error; a reply
    // may name it differently from the request, so only "result" counts.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("error"))
            continue;
        m_result = resultOf(child.firstChildElement(QStringLiteral("result"))).trimmed();
        break;
    }
    // The result slot reads the empty text as a missing answer; say which.
    if (m_result.isEmpty() && m_resultRead)
        LOG_WARNING(QStringLiteral("answer %1 of %2 carries no result text").arg(id(), m_elementName));
}

void ProtoBufBaseIQ::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    if (m_elementName.isEmpty())
        return;
    writer->writeStartElement(m_elementName);
    if (!m_namespace.isEmpty())
        writer->writeDefaultNamespace(m_namespace);
    writer->writeTextElement(QStringLiteral("req"), m_request);
    writer->writeEndElement();
}

}  // namespace Xmpp
