#pragma once

#include "kxmpp/kxmppiq.h"

// The XEP-0199 ping: an IQ whose payload is one empty "ping" element.
class KXmppPingIq : public KXmppIq
{
public:
    KXmppPingIq();

    // True for a get whose first "ping" child has the ping namespace.
    static bool isPingIq(const QDomElement &element);

protected:
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;
};
