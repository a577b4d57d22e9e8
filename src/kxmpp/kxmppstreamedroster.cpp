#include "kxmpp/kxmppstreamedroster.h"

#include <QXmlStreamReader>

namespace {

constexpr QChar groupEnd(0);

} // namespace

void KXmppStreamedRoster::start()
{
    m_items = QSharedPointer<Items>::create();
    m_groupSets.clear();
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
        // Filled where it is kept: an item is not copied.
        m_items->append(KXmppRosterIq::Item());
        KXmppRosterIq::Item &item = m_items->last();
        QStringRef subscription;
        const QXmlStreamAttributes attributes = reader.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            const QStringRef name = attribute.qualifiedName();
            if (name == QLatin1String("jid"))
                item.setBareJid(attribute.value().toString());
            else if (name == QLatin1String("name"))
                item.setName(attribute.value().toString());
            else if (name == QLatin1String("subscription"))
                subscription = attribute.value();
            else if (name == QLatin1String("ask"))
                item.setSubscriptionStatus(attribute.value().toString());
        }
        // An item without the attribute is judged as one with it empty.
        item.setTypeFromStr(subscription);
        m_groupTexts.resize(0);
    } else if (depth == 2 && m_inItem && reader.qualifiedName() == QLatin1String("group")) {
        m_inGroup = true;
    }
}

void KXmppStreamedRoster::characters(const QStringRef &text)
{
    // A group's text is all the text inside it, as an element's text() is.
    if (m_inGroup)
        m_groupTexts += text;
}

void KXmppStreamedRoster::endElement(int depth)
{
    if (depth == 2 && m_inGroup) {
        m_groupTexts += groupEnd;
        m_inGroup = false;
    } else if (depth == 1 && m_inItem) {
        m_items->last().setGroups(groupsOfItem());
        m_inItem = false;
    }
}

const QSet<QString> &KXmppStreamedRoster::groupsOfItem()
{
    auto known = m_groupSets.constFind(m_groupTexts);
    if (known != m_groupSets.constEnd())
        return *known;
    QSet<QString> groups;
    for (int from = 0; from < m_groupTexts.size();) {
        const int end = m_groupTexts.indexOf(groupEnd, from);
        groups.insert(m_groupTexts.mid(from, end - from));
        from = end + 1;
    }
    return *m_groupSets.insert(m_groupTexts, groups);
}

QSharedPointer<const KXmppStreamedRoster::Items> KXmppStreamedRoster::take()
{
    QSharedPointer<const Items> items = m_items;
    m_items.reset();
    m_groupSets.clear();
    return items;
}
