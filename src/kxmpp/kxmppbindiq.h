#pragma once

#include "kxmpp/kxmppiq.h"

// Resource binding (RFC 6120 section 7): the request carries the wanted
// resource, the result the bound JID.
class KXmppBindIq : public KXmppIq
{
public:
    using KXmppIq::KXmppIq;

    // The first "bind" child is in the bind namespace.
    static bool isBindIq(const QDomElement &element);

    QString jid() const { return m_jid; }
    void setJid(const QString &jid) { m_jid = jid; }
    QString resource() const { return m_resource; }
    void setResource(const QString &resource) { m_resource = resource; }

protected:
    void parseElementFromChild(const QDomElement &element) override;
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    QString m_jid;
    QString m_resource;
};
