#include "xmpp/session/xmppmanager.h"

// Slots whose work comes with the exchanges and connection steps built on
// this core. Until then each is a no-op: a call, also one by name through
// the meta-object, changes nothing. The slots that stay empty for good are
// the stream's raw presence and IQ relays, the last-activity answer and the
// roster item relay, whose entry the manager has no use for.

namespace Xmpp {

void XmppManager::onXmppPresenceReceived(const KXmppPresence &) {}
void XmppManager::onXmppIqReceived(const KXmppIq &) {}
void XmppManager::onRosterAdded(const QString &) {}
void XmppManager::onUserSettingsFetched(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onLastActivityResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onClearPeerMsgsBeforeSeqno(const QString &, const QStringList &) {}

}  // namespace Xmpp
