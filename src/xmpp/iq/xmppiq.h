#pragma once

#include "kxmpp/kxmppiq.h"

#include <QString>

namespace Xmpp {

// Base of the organisation's custom IQs.
class XmppIq : public KXmppIq
{
public:
    explicit XmppIq(Type type = Get) : KXmppIq(type) {}
};

// A custom IQ whose payload is one element (name and namespace set by the
// sender) holding "req", the base64 text of a serialized request. A reply
// parsed into it keeps the base64 text of its payload's "result" child.
class ProtoBufBaseIQ : public XmppIq
{
public:
    explicit ProtoBufBaseIQ(Type type = Get) : XmppIq(type) {}

    QString elementName() const { return m_elementName; }
    void setElementName(const QString &name) { m_elementName = name; }
    QString elementNamespace() const { return m_namespace; }
    void setElementNamespace(const QString &ns) { m_namespace = ns; }
    QString requestText() const { return m_request; }
    void setRequestText(const QString &text) { m_request = text; }
    // Empty unless the parsed stanza was a result carrying one.
    QString resultText() const { return m_result; }
    // A reply its sender does not read may carry no result text: it is
    // not reported missing.
    void setResultRead(bool read) { m_resultRead = read; }

protected:
    void parseElementFromChild(const QDomElement &element) override;
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    QString m_elementName;
    QString m_namespace;
    QString m_request;
    QString m_result;
    bool m_resultRead = true;
};

}  // namespace Xmpp
