#include "kxmpp/kxmppsessioniq.h"

#include "kxmpp/kxmppstanzanamespaces.h"

#include <QXmlStreamWriter>

void KXmppSessionIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("session"));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_session));
    writer->writeEndElement();
}
