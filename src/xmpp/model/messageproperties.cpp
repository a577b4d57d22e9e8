#include "xmpp/model/messageproperties.h"

namespace Xmpp {

namespace {
const QString kPropertiesTag = QStringLiteral("properties");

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
    for (KXmppElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        MessageProperty property;
        if (property.parse(child))
            m_properties.insert(property.name(), property);
    }
    return true;
}

}  // namespace Xmpp
