#include "xmpp/iq/xmppiq.h"

#include "core/logs.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace Xmpp {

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
        m_result = child.firstChildElement(QStringLiteral("result")).text().trimmed();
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
