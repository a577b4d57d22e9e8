#pragma once

#include "xmpp/iq/xmpprequesttracker.h"

#include "kxmpp/kxmppclientextension.h"

namespace Xmpp {

// A client extension that tracks the stanzas it sends: it writes them
// through its client and pauses the countdown while the client has no
// connection.
class XmppTrackingExtension : public KXmppClientExtension
{
    Q_OBJECT

public:
    explicit XmppTrackingExtension(QObject *parent = nullptr);
    ~XmppTrackingExtension() override;

    void setClient(KXmppClient *client) override;

    bool isPaused() const { return m_tracker.isPaused(); }
    void setPaused(bool paused) { m_tracker.setPaused(paused); }
    // The countdown's period; a second unless set.
    void setCountdownIntervalMs(int ms) { m_tracker.setCountdownIntervalMs(ms); }
    int waitingCount() const { return m_tracker.waitingCount(); }

protected:
    XmppRequestTracker &tracker() { return m_tracker; }

private:
    XmppRequestTracker m_tracker;
};

}  // namespace Xmpp
