/*
 * Reads and writes roster queries, item by item. The IQ methods handle the "query" element and
 * hand each contact to Item, which maps its attributes and groups to fields. One table translates
 * the subscription state in both directions, so a state added there is both read and written.
 */
#include "kxmpp/kxmpprosteriq.h"

#include "kxmpp/kxmppstanzanamespaces.h"
#include "kxmpp/kxmpputils.h"

#include "kxmpp/kxmppxmlwriting.h"

#include <QDomElement>
#include <QXmlStreamWriter>
#include <QtDebug>

namespace {

struct SubscriptionText
{
    KXmppRosterIq::Item::SubscriptionType type;
    const char *text;
};

// Pairs are searched and not indexed, because the enum values have a gap between 4 and 8. The
// empty text stands for a missing attribute and is distinct from "none".
const SubscriptionText subscriptionTexts[] = {
    {KXmppRosterIq::Item::NotSet, ""},
    {KXmppRosterIq::Item::None, "none"},
    {KXmppRosterIq::Item::Both, "both"},
    {KXmppRosterIq::Item::From, "from"},
    {KXmppRosterIq::Item::To, "to"},
    {KXmppRosterIq::Item::Remove, "remove"},
};

} // namespace

QString KXmppRosterIq::Item::getTypeStr() const
{
    for (const SubscriptionText &entry : subscriptionTexts) {
        if (entry.type == m_type)
            return QLatin1String(entry.text);
    }
    // Reached only when the stored value is not in the table, for example after a cast from an
    // arbitrary integer.
    qWarning("KXmppRosterIq::Item::getTypeStr(): invalid type");
    return QString();
}

void KXmppRosterIq::Item::setTypeFromStr(QStringView text)
{
    for (const SubscriptionText &entry : subscriptionTexts) {
        if (text == QLatin1String(entry.text)) {
            m_type = entry.type;
            return;
        }
    }
    qWarning("KXmppRosterIq::Item::setTypeFromStr(): invalid type");
}

// Groups are added to those already present, so this expects a new Item, as
// parseElementFromChild() supplies.
void KXmppRosterIq::Item::parse(const QDomElement &element)
{
    m_name = element.attribute(QStringLiteral("name"));
    m_bareJid = element.attribute(QStringLiteral("jid"));
    // A missing attribute arrives as an empty string and sets NotSet without a warning.
    setTypeFromStr(element.attribute(QStringLiteral("subscription")));
    m_subscriptionStatus = element.attribute(QStringLiteral("ask"));
    for (QDomElement group = element.firstChildElement(QStringLiteral("group")); !group.isNull();
         group = group.nextSiblingElement(QStringLiteral("group")))
        m_groups.insert(group.text());
}

void KXmppRosterIq::Item::toXml(QXmlStreamWriter *writer) const
{
    using namespace KXmppXmlWriting;
    writer->writeStartElement(QStringLiteral("item"));
    writeOptionalAttribute(writer, QStringLiteral("jid"), m_bareJid);
    writeOptionalAttribute(writer, QStringLiteral("name"), m_name);
    // NotSet gives an empty text, so an item built locally is sent without a subscription state.
    writeOptionalAttribute(writer, QStringLiteral("subscription"), getTypeStr());
    writeOptionalAttribute(writer, QStringLiteral("ask"), m_subscriptionStatus);
    // The set has no defined order, so the sequence of groups may differ between two writes of the
    // same item.
    for (const QString &group : m_groups)
        writer->writeTextElement(QStringLiteral("group"), group);
    writer->writeEndElement();
}

bool KXmppRosterIq::isRosterIq(const QDomElement &element)
{
    return !KXmppUtils::childElement(element, QStringLiteral("query"), ns_roster).isNull();
}

void KXmppRosterIq::parseElementFromChild(const QDomElement &element)
{
    const QDomElement query = KXmppUtils::childElement(element, QStringLiteral("query"), ns_roster);
    // If there is no matching query, the null element has no children and the list stays as it
    // was.
    for (QDomElement itemElement = query.firstChildElement(QStringLiteral("item")); !itemElement.isNull();
         itemElement = itemElement.nextSiblingElement()) {
        // A new item on each pass keeps one contact's groups from leaking into the next.
        Item item;
        item.parse(itemElement);
        m_items.append(item);
    }
}

void KXmppRosterIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("query"));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_roster));
    // With no items the query is still written, empty; that is the form of a roster request.
    for (const Item &item : m_items)
        item.toXml(writer);
    writer->writeEndElement();
}
