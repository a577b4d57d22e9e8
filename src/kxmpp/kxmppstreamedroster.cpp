/*
 * Turns the tag, text and end events inside a roster query into a list of item values. start()
 * must come first, since it creates the list the events fill; take() hands that list over and
 * leaves the reader without one until the next start(). In between, an item's attributes are set
 * at its start tag, its group texts gather in one string, and its end tag turns that string into a
 * set.
 */
#include "kxmpp/kxmppstreamedroster.h"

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

void KXmppStreamedRoster::startElement(int depth, const KXmppXmlTokenizer::Tag &tag)
{
    if (depth == 1) {
        // The first "item" latches m_itemsBegun: children named x, item, y give two items.
        m_inItem = m_itemsBegun || tag.qualifiedName == "item";
        m_itemsBegun = m_inItem;
        if (!m_inItem)
            return;
        // Filled where it is kept: an item is not copied.
        m_items->append(KXmppRosterIq::Item());
        KXmppRosterIq::Item &item = m_items->last();
        std::string_view subscription;
        for (const KXmppXmlTokenizer::Attribute &attribute : tag.attributes) {
            const std::string_view name = attribute.qualifiedName;
            if (name == "jid")
                item.setBareJid(KXmppXmlTokenizer::toString(attribute.value));
            else if (name == "name")
                item.setName(KXmppXmlTokenizer::toString(attribute.value));
            else if (name == "subscription")
                subscription = attribute.value;
            else if (name == "ask")
                item.setSubscriptionStatus(KXmppXmlTokenizer::toString(attribute.value));
        }
        // An item without the attribute is judged as one with it empty.
        item.setTypeFromStr(KXmppXmlTokenizer::toString(subscription));
        m_groupTexts.resize(0);
    } else if (depth == 2 && m_inItem && tag.qualifiedName == "group") {
        // Only an end tag at depth 2 clears this, so text in elements nested inside the group is
        // gathered too.
        m_inGroup = true;
    }
}

void KXmppStreamedRoster::characters(std::string_view text)
{
    // A group's text is all the text inside it, as an element's text() is.
    if (m_inGroup)
        m_groupTexts += KXmppXmlTokenizer::toString(text);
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
    // Groups A and B arrive as A NUL B NUL and split into two entries. One empty group is a single
    // NUL and gives a set holding the empty text; no group at all gives an empty set. The key
    // keeps the order, so B before A is stored separately.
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
