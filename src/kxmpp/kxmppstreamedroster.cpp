#include "kxmpp/kxmppstreamedroster.h"

#include <QXmlStreamReader>

void KXmppStreamedRoster::start()
{
    m_items = QSharedPointer<Items>::create();
    m_itemsBegun = false;
    m_inItem = false;
    m_inGroup = false;
}

void KXmppStreamedRoster::startElement(int depth, const QXmlStreamReader &reader)
{
    if (depth == 1) {
        m_inItem = m_itemsBegun || reader.qualifiedName() == QLatin1String("item");
        m_itemsBegun = m_inItem;
        if (!m_inItem)
            return;
        const QXmlStreamAttributes attributes = reader.attributes();
        m_item = KXmppRosterIq::Item();
        m_item.setName(attributes.value(QLatin1String("name")).toString());
        m_item.setBareJid(attributes.value(QLatin1String("jid")).toString());
        m_item.setTypeFromStr(attributes.value(QLatin1String("subscription")).toString());
        m_item.setSubscriptionStatus(attributes.value(QLatin1String("ask")).toString());
        m_groups.clear();
    } else if (depth == 2 && m_inItem && reader.qualifiedName() == QLatin1String("group")) {
        m_inGroup = true;
        m_group.clear();
    }
}

void KXmppStreamedRoster::characters(const QStringRef &text)
{
    // A group's text is all the text inside it, as an element's text() is.
    if (m_inGroup)
        m_group += text;
}

void KXmppStreamedRoster::endElement(int depth)
{
    if (depth == 2 && m_inGroup) {
        m_groups.insert(m_group);
        m_inGroup = false;
    } else if (depth == 1 && m_inItem) {
        m_item.setGroups(m_groups);
        m_items->append(m_item);
        m_inItem = false;
    }
}

QSharedPointer<const KXmppStreamedRoster::Items> KXmppStreamedRoster::take()
{
    QSharedPointer<const Items> items = m_items;
    m_items.reset();
    return items;
}
