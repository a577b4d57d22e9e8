/*
 * Recognizes, reads and writes server receipts. The two directions differ: parse also takes a
 * timestamp, which toXml does not write, and toXml works out the recipient from the server's
 * domain.
 */
#include "xmpp/model/ackmessage.h"

#include "xmpp/model/addressing.h"

#include "core/uuid_text.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace Xmpp {

bool AckMessage::isServerReceipt(const QDomElement &element)
{
    return !element.firstChildElement(QStringLiteral("received")).isNull();
}

void AckMessage::parse(const QDomElement &element)
{
    KXmppStanza::parse(element);
    // Without such a child this is a null element whose attributes read as empty, so both fields
    // are cleared.
    const QDomElement received = element.firstChildElement(QStringLiteral("received"));
    m_receiptId = received.attribute(QStringLiteral("id"));
    m_receiptTimestamp = received.attribute(QStringLiteral("timestamp"));
}

void AckMessage::toXml(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("message"));
    const QString stanzaId = id().isEmpty() ? newQuickUuidString() : id();
    writer->writeAttribute(QStringLiteral("id"), stanzaId);
    const QString to = serviceAddress(QStringLiteral("serverreceipts"));
    // With no domain known the address would be just "serverreceipts.", so the attribute is left
    // out.
    if (!serverDomain().isEmpty())
        writer->writeAttribute(QStringLiteral("to"), to);
    writer->writeStartElement(QStringLiteral("received"));
    writer->writeDefaultNamespace(customNamespace(QStringLiteral("/protocol/xmpp/extend/server-receipts")));
    writer->writeAttribute(QStringLiteral("id"), m_receiptId);
    writer->writeEndElement();
    writer->writeEndElement();
}

}  // namespace Xmpp
