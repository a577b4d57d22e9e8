/*
 * Reads and writes the bind payload of an IQ, with the JID and the resource both optional so that
 * one class serves request and result.
 */
#include "kxmpp/kxmppbindiq.h"

#include "kxmpp/kxmpputils.h"

#include "kxmpp/kxmppstanzanamespaces.h"

#include <QDomElement>
#include <QXmlStreamWriter>

bool KXmppBindIq::isBindIq(const QDomElement &element)
{
    return !KXmppUtils::childElement(element, QStringLiteral("bind"), ns_bind).isNull();
}

void KXmppBindIq::parseElementFromChild(const QDomElement &element)
{
    const QDomElement bind = KXmppUtils::childElement(element, QStringLiteral("bind"), ns_bind);
    // A missing child gives an empty string, so parsing replaces earlier values.
    m_jid = bind.firstChildElement(QStringLiteral("jid")).text();
    m_resource = bind.firstChildElement(QStringLiteral("resource")).text();
}

void KXmppBindIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("bind"));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_bind));
    if (!m_jid.isEmpty())
        writer->writeTextElement(QStringLiteral("jid"), m_jid);
    // With neither value set, an empty bind goes out, which asks the server to choose the
    // resource.
    if (!m_resource.isEmpty())
        writer->writeTextElement(QStringLiteral("resource"), m_resource);
    writer->writeEndElement();
}
