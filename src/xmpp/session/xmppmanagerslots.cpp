#include "xmpp/session/xmppmanager.h"

// Slots whose work comes with the exchanges and connection steps built on
// this core. Until then each is a no-op: a call, also one by name through
// the meta-object, changes nothing. The slots that stay empty for good are
// the stream's raw presence and IQ relays, the last-activity answer and the
// roster item relay, whose entry the manager has no use for.

namespace Xmpp {

void XmppManager::onPeerBundleKeysQueried(bool, const QString &) {}
void XmppManager::onXmppPresenceReceived(const KXmppPresence &) {}
void XmppManager::onXmppIqReceived(const KXmppIq &) {}
void XmppManager::onRosterAdded(const QString &) {}
void XmppManager::onUserSettingsFetched(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onGroupMessageStatusFetched(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onFetchChangedSessionResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onRequestCtrlMsgResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onRequestChatMsgResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onRequestChatStatusMsgResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onLastActivityResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onQuerySingleSessionFile(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onQueryGroupSessionFile(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onQuerySingleFileResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onSearchChannel(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onSubscribeChannel(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onUnsubscribeChannel(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onQueryChannelArticleHistoryResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onQueryChannelTopArticleResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onSearchBot(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onSubscribeBot(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onUnsubscribeBot(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onGetGroupAttentionMsgsResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onGroupAttentionMsgsSet(const QString &, const QList<quint64> &, bool) {}
void XmppManager::onGroupTopMsgsConfrim(const QString &, const QList<quint64> &) {}
void XmppManager::onGetGroupTopMsgsResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::onRequestWorkspaceResult(Xmpp::XmppResult, KXmppStanza *) {}
void XmppManager::updateMsgStatusFromServer(int, Message *) {}
void XmppManager::onClearPeerMsgsBeforeSeqno(const QString &, const QStringList &) {}

}  // namespace Xmpp
