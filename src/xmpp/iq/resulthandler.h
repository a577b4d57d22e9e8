#pragma once

#include "xmpp/iq/xmppiqmanager.h"
#include "xmpp/iq/xmppresult.h"

#include "kxmpp/kxmppiq.h"

class KXmppStanza;

namespace Xmpp {

// The shape of every result slot: the outcome's kind and the request, into
// which the answer was parsed when one came. The request belongs to the IQ
// tracker and lives until the slot returns.
template <typename Owner>
using ResultSlot = void (Owner::*)(XmppResult, KXmppStanza *);

// Calls an owner's result slot while the owner exists.
template <typename Owner>
class XmppIqSlotReceiver : public XmppResultReceiver<int, const KXmppIq &>
{
public:
    XmppIqSlotReceiver(Owner *owner, ResultSlot<Owner> slot) : m_bound(owner, slot) {}

    bool operator()(int kind, const KXmppIq &iq) const override
    {
        // The tracker hands its own request object on; result slots read and
        // cast it, as a pointer.
        return m_bound(XmppResult(kind), const_cast<KXmppIq *>(&iq));
    }

private:
    XmppResultHandlerOwnedReq<Owner, XmppResult, KXmppStanza *> m_bound;
};

// The receiver a request passes to the IQ tracker for its result slot.
template <typename Owner>
XmppIqReceiver makeResultHandler(Owner *owner, ResultSlot<Owner> slot)
{
    return XmppIqReceiver(new XmppIqSlotReceiver<Owner>(owner, slot));
}

// The receiver that hands a request's outcome to a handler a caller passed
// in; null for a null handler (the request then reports nothing).
XmppIqReceiver iqReceiverFor(const QSharedPointer<XmppAbstractResultHandler> &handler);

}  // namespace Xmpp
