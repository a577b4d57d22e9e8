#pragma once

#include "kxmpp/kxmppiq.h"

// Session establishment (RFC 3921): one empty "session" element. Reading
// keeps the children as extensions, like any IQ.
class KXmppSessionIq : public KXmppIq
{
public:
    using KXmppIq::KXmppIq;

protected:
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;
};
