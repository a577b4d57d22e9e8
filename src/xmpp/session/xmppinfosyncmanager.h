#pragma once

#include "kxmpp/kxmppclientextension.h"

namespace Xmpp {

class XmppManager;

// The client extension that takes the server's pushed profile, settings,
// friendship, group, bot and channel notices. It sits last among the
// session's extensions, so the trackers and the message manager see every
// stanza first. It takes no notice yet: each kind comes with the exchange
// that handles it, and until then passes on untouched.
class XmppInfoSyncManager : public KXmppClientExtension
{
    Q_OBJECT

public:
    explicit XmppInfoSyncManager(QObject *parent = nullptr);
    ~XmppInfoSyncManager() override;

    // Not owned; the session sets itself once it is built.
    void setSession(XmppManager *session) { m_session = session; }
    XmppManager *session() const { return m_session; }

    bool handleStanza(const QDomElement &element) override;

private:
    XmppManager *m_session = nullptr;
};

}  // namespace Xmpp
