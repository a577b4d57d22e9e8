/*
 * Checks in the peer store whether a chat with a peer can be held, and asks the main window to
 * open one; opening does no check of its own, so callers check first.
 */
#include "boxes/chat_opening.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

bool isChatHeldWith(const QString &peerName) {
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    // An empty name, or one the store does not know, gives false.
    Xmpp::Peer *peer = peerName.isEmpty() ? nullptr : store->peer(peerName);
    if (!peer) {
        return false;
    }
    if (peer->asUser()) {
        return store->isContact(peerName);
    }
    if (Xmpp::Group *group = peer->asGroup()) {
        return group->hasMember(Xmpp::XmppManager::currentUsername());
    }
    return store->isSubscribedChannel(peerName) || store->isSubscribedBot(peerName);
}

void openChatInMainWindow(const QString &peerName) {
    if (App::MainWidgetSeam *main = App::mainWidget()) {
        main->openChosenChat(peerName, QString());
    }
}
