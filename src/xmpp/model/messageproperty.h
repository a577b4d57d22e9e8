#pragma once

#include "kxmpp/kxmppelement.h"

#include <QString>

namespace Xmpp {

// One named text property of the message-properties extension:
//   <property><name>N</name><value type="string">V</value></property>
// A value type; copies share their elements. Once set, the property element
// has exactly two children, the name element and then the value element.
class MessageProperty
{
public:
    MessageProperty();

    void setNameValue(const QString &name, const QString &value);
    // Reads a "property" element whose first two child elements are "name"
    // and "value" (exact tags); anything after them and every attribute are
    // ignored. False, leaving the property as it was, otherwise.
    bool parse(const KXmppElement &element);

    QString name() const { return m_name; }
    QString value() const { return m_value; }
    // A null element until the property is set or read.
    KXmppElement element() const { return m_element; }

private:
    KXmppElement m_element;
    KXmppElement m_nameElement;
    KXmppElement m_valueElement;
    QString m_name;
    QString m_value;
};

}  // namespace Xmpp
