#pragma once

#include "xmpp/model/messageproperty.h"

#include <QMap>

namespace Xmpp {

// The message-properties extension element (the Jive Software properties
// format): <properties xmlns="..."> with one "property" child per name.
class MessageProperties
{
public:
    static const QString kNamespace;

    MessageProperties();

    // Stores the property under its name and appends its element. A name
    // added twice would appear twice on the wire; the stanza never does so.
    void add(const MessageProperty &property);
    // A copy of the stored property; a default one (empty name and value)
    // when the name is absent.
    MessageProperty property(const QString &name) const;
    // Reads a "properties" element (exact tag, any namespace): every child
    // that parses as a property is kept. A name given twice keeps its first
    // copy, with a log line: the organisation's server stamps the first copy
    // of what it writes (the sequence number, the time), and a sender's
    // later copy must not stand in for it.
    // The element itself is kept, not copied, so the received tree stays
    // whole. False, leaving the container empty, for another tag.
    bool parse(const KXmppElement &element);

    KXmppElement element() const { return m_element; }
    // Every property kept, by name.
    const QMap<QString, MessageProperty> &properties() const { return m_properties; }

private:
    KXmppElement m_element;
    QMap<QString, MessageProperty> m_properties;
};

}  // namespace Xmpp
