/*
 * Reads and writes the "query" child of the two room-management IQs, one carrying a list of items
 * and the other a data form. The static checks and the parsers find that child through the same
 * namespace-aware lookup, so an element that passes a check has the payload its parser looks for.
 */
#include "kxmpp/kxmppmuciqs.h"

#include "kxmpp/kxmpputils.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

const char ns_muc_admin[] = "http://jabber.org/protocol/muc#admin";
const char ns_muc_owner[] = "http://jabber.org/protocol/muc#owner";

// Gives a null element if no such child exists. Lookups on a null element give null again, so
// callers can chain them.
QDomElement query(const QDomElement &element, const char *ns)
{
    return KXmppUtils::childElement(element, QStringLiteral("query"), ns);
}

} // namespace

bool KXmppMucAdminIq::isMucAdminIq(const QDomElement &element)
{
    return !query(element, ns_muc_admin).isNull();
}

// Takes the IQ element itself, not the query. Items are appended to those already held, in
// document order; without a query the loop does not run.
void KXmppMucAdminIq::parseElementFromChild(const QDomElement &element)
{
    const QDomElement admin = query(element, ns_muc_admin);
    for (QDomElement itemElement = admin.firstChildElement(QStringLiteral("item")); !itemElement.isNull();
         itemElement = itemElement.nextSiblingElement(QStringLiteral("item"))) {
        KXmppMucItem item;
        item.parse(itemElement);
        m_items.append(item);
    }
}

// An empty list still writes the query element, with nothing in it.
void KXmppMucAdminIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("query"));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_muc_admin));
    for (const KXmppMucItem &item : m_items)
        item.toXml(writer);
    writer->writeEndElement();
}

bool KXmppMucOwnerIq::isMucOwnerIq(const QDomElement &element)
{
    return !query(element, ns_muc_owner).isNull();
}

void KXmppMucOwnerIq::parseElementFromChild(const QDomElement &element)
{
    // The form is found by its tag alone, without a namespace check.
    m_form.parse(query(element, ns_muc_owner).firstChildElement(QStringLiteral("x")));
}

void KXmppMucOwnerIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("query"));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_muc_owner));
    m_form.toXml(writer);
    writer->writeEndElement();
}
