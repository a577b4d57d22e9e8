/*
 * Keeps a properties element and a map by name side by side: the element is the XML form, the map
 * answers look-ups. The constructor starts an empty element for add() to fill, while parse()
 * adopts a received one and rebuilds the map from its children. After parse() the tree can hold
 * more than the map, since repeated names and children that are no property stay in the tree only.
 */
#include "xmpp/model/messageproperties.h"

#include "core/log_text.h"
#include "core/logs.h"

#include <QSet>
#include <QStringList>

namespace Xmpp {

namespace {
const QString kPropertiesTag = QStringLiteral("properties");

// Compares nodes, not names or text, and looks at direct children only.
bool isChildOf(const KXmppElement &child, const KXmppElement &parent)
{
    for (KXmppElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.sharesNodeWith(child))
            return true;
    }
    return false;
}
}  // namespace

const QString MessageProperties::kNamespace =
    QStringLiteral("http://www.jivesoftware.com/xmlns/xmpp/properties");

MessageProperties::MessageProperties()
{
    m_element.setTagName(kPropertiesTag);
    m_element.setAttribute(QStringLiteral("xmlns"), kNamespace);
}

void MessageProperties::add(const MessageProperty &property)
{
    // The map keeps a copy under the name held at this moment, so name and value are set before
    // adding.
    m_properties.insert(property.name(), property);
    if (!isChildOf(property.element(), m_element))
        m_element.appendChild(property.element());
}

MessageProperty MessageProperties::property(const QString &name) const
{
    return m_properties.value(name);
}

bool MessageProperties::parse(const KXmppElement &element)
{
    if (element.tagName() != kPropertiesTag)
        return false;
    m_element = element;
    m_properties.clear();
    // A peer picks how many names repeat: each is looked up once, not
    // searched for in the list of those found so far.
    QStringList repeated;
    QSet<QString> repeatedNames;
    for (KXmppElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        MessageProperty property;
        if (!property.parse(child))
            continue;
        // Names a, b, a, a, b keep the first a and the first b, and the log line lists "a, b".
        if (!m_properties.contains(property.name()))
            m_properties.insert(property.name(), property);
        else if (!repeatedNames.contains(property.name())) {
            repeatedNames.insert(property.name());
            repeated << property.name();
        }
    }
    if (!repeated.isEmpty())
        LOG_WARNING(QStringLiteral("message properties name %1 more than once; the first copy is kept")
                        .arg(Logs::peerText(repeated.join(QStringLiteral(", ")))));
    return true;
}

}  // namespace Xmpp
