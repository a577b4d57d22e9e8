#pragma once

#include "xmpp/iq/xmppresult.h"
#include "xmpp/iq/xmpptrackingextension.h"
#include "xmpp/store/resulthandlers.h"

#include <memory>

class KXmppIq;

namespace Xmpp {

// The receiver of an IQ request's outcome: the result kind and the request
// object, into which the answer was parsed when one came.
using XmppIqReceiver = XmppReceiverPtr<int, const KXmppIq &>;

// The IQ request tracker. It takes from the stream only the replies ("result"
// or "error") whose id it waits for and that come from the address the
// request went to; everything else passes on to the next extension.
class XmppIqManager : public XmppTrackingExtension
{
    Q_OBJECT

public:
    explicit XmppIqManager(QObject *parent = nullptr);
    ~XmppIqManager() override;

    // Takes the IQ (also when it refuses it), gives it an id when it has
    // none and writes it. Retries count the writes after the first. A
    // time-out of 0 means no time-out and allows no retries. registered,
    // when given, tells a taken request (its receiver will be called, even
    // when this first write failed) from a refused one.
    bool send(KXmppIq *iq, int timeoutSeconds, int retries, const XmppIqReceiver &receiver,
              bool *registered = nullptr);

    bool handleStanza(const QDomElement &element) override;

private:
    bool answersRequest(const QDomElement &element, const KXmppIq &request) const;
};

}  // namespace Xmpp
