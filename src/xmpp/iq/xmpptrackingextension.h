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
    // The account signs out: what it still waits for is dropped unreported.
    // The tracker lives for the whole run, and a task kept would be written
    // again on the next account's stream, under that account's name.
    void forgetSession() { m_tracker.dropAll(); }

protected:
    XmppRequestTracker &tracker() { return m_tracker; }

private:
    XmppRequestTracker m_tracker;
};

}  // namespace Xmpp
