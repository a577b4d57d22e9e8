/*
 * Holds one property twice over: as an element with its name and value children, and as two plain
 * strings that the getters return. setNameValue() builds the children and parse() adopts those of
 * a received element; both set the strings along with the elements, so the two forms agree.
 */
#include "xmpp/model/messageproperty.h"

namespace Xmpp {

namespace {
const QString kPropertyTag = QStringLiteral("property");
const QString kNameTag = QStringLiteral("name");
const QString kValueTag = QStringLiteral("value");
}  // namespace

// A message holds every property it may have, most of them never set: the
// element is made when one is.
MessageProperty::MessageProperty() = default;

void MessageProperty::setNameValue(const QString &name, const QString &value)
{
    if (m_element.isNull())
        m_element.setTagName(kPropertyTag);
    // An element just made has no children, so there is nothing to remove on the first call.
    if (m_element.firstChildElement().tagName() == kNameTag) {
        m_element.removeChild(m_nameElement);
        m_element.removeChild(m_valueElement);
    }
    m_name = name;
    m_value = value;
    m_nameElement = KXmppElement();
    m_nameElement.setTagName(kNameTag);
    m_nameElement.setValue(name);
    m_valueElement = KXmppElement();
    m_valueElement.setTagName(kValueTag);
    m_valueElement.setAttribute(QStringLiteral("type"), QStringLiteral("string"));
    m_valueElement.setValue(value);
    m_element.appendChild(m_nameElement);
    m_element.appendChild(m_valueElement);
}

bool MessageProperty::parse(const KXmppElement &element)
{
    if (element.tagName() != kPropertyTag)
        return false;
    // Both tags are checked through locals before a member changes, which is what keeps a failed
    // parse without effect. A value element placed before the name element fails here.
    const KXmppElement nameElement = element.firstChildElement();
    if (nameElement.tagName() != kNameTag)
        return false;
    const KXmppElement valueElement = nameElement.nextSiblingElement();
    if (valueElement.tagName() != kValueTag)
        return false;
    m_element = element;
    m_nameElement = nameElement;
    m_valueElement = valueElement;
    m_name = nameElement.value();
    m_value = valueElement.value();
    return true;
}

}  // namespace Xmpp
