#pragma once

#include "xmpp/iq/noticeroutes.h"
#include "xmpp/iq/xmppresult.h"
#include "xmpp/iq/xmpptrackingextension.h"
#include "xmpp/store/resulthandlers.h"

class KXmppPresence;

namespace Xmpp {

// The receiver of a tracked presence's outcome: the result kind and the
// presence's id.
using XmppPresenceReceiver = XmppReceiverPtr<int, const QString &>;

// Tracks the organisation's custom presences as the IQ tracker tracks
// requests: a presence waits until the server's receipt names it, is
// written again when its time-out runs out while retries remain, and then
// finishes as timed out. Receipts are only looked at, never consumed.
//
// It also takes the server's pushed presence notices: a received presence
// that one of its notice routes matches goes to that route's handler and no
// further.
class XmppPresenceManager : public XmppTrackingExtension
{
    Q_OBJECT

public:
    explicit XmppPresenceManager(QObject *parent = nullptr);
    ~XmppPresenceManager() override;

    // Takes the presence (also when it refuses it); a null receiver is fine.
    bool send(KXmppPresence *presence, int timeoutSeconds, int retries,
              const XmppPresenceReceiver &receiver = XmppPresenceReceiver());

    bool handleStanza(const QDomElement &element) override;

    // The routes of the presence notices; the session fills them.
    NoticeRoutes &notices() { return m_notices; }

private:
    NoticeRoutes m_notices;
};

}  // namespace Xmpp
