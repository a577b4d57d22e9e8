/*
 * Reads and writes the payload of an entity-time IQ, leaving the text forms of the offset and the
 * time to KXmppUtils.
 */
#include "kxmpp/kxmppentitytimeiq.h"

#include "kxmpp/kxmpputils.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace {
const char ns_time[] = "urn:xmpp:time";
}

bool KXmppEntityTimeIq::isEntityTimeIq(const QDomElement &element)
{
    return !KXmppUtils::childElement(element, QStringLiteral("time"), ns_time).isNull();
}

void KXmppEntityTimeIq::parseElementFromChild(const QDomElement &element)
{
    // Without a matching child this is a null element whose lookups give empty texts, so both
    // conversions then run on empty strings.
    const QDomElement time = KXmppUtils::childElement(element, QStringLiteral("time"), ns_time);
    m_tzo = KXmppUtils::timezoneOffsetFromString(time.firstChildElement(QStringLiteral("tzo")).text());
    m_utc = KXmppUtils::datetimeFromString(time.firstChildElement(QStringLiteral("utc")).text());
}

void KXmppEntityTimeIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("time"));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_time));
    // The UTC time decides for both children: after setTzo(3600) alone the offset is not written
    // and "time" goes out empty, as in a request.
    if (m_utc.isValid()) {
        writer->writeTextElement(QStringLiteral("tzo"), KXmppUtils::timezoneOffsetToString(m_tzo));
        writer->writeTextElement(QStringLiteral("utc"), KXmppUtils::datetimeToString(m_utc));
    }
    writer->writeEndElement();
}
