#include "boxes/directory_peers.h"

#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

bool DirectoryPeers::keep(Xmpp::Peer *peer) {
    Xmpp::Peer *&slot = peers_[peer->name()];
    if (slot) {
        delete peer;
        return false;
    }
    slot = peer;
    return true;
}

void DirectoryPeers::clear() {
    qDeleteAll(peers_);
    peers_.clear();
}

void DirectoryPeers::forget(const QString &requestId) {
    if (!requestId.isEmpty()) {
        forgotten_.insert(requestId);
    }
}

bool DirectoryPeers::takeForgotten(const QString &requestId) {
    return !requestId.isEmpty() && forgotten_.remove(requestId);
}

Xmpp::Peer *DirectoryPeers::storedPeer(const QString &name) {
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    Xmpp::Peer *found = peers_.value(name);
    Xmpp::Peer *stored = store->peer(name);
    if (!stored && found) {
        if (Xmpp::User *user = found->asUser()) {
            stored = store->addUser(*user, false);
        } else if (Xmpp::Group *group = found->asGroup()) {
            stored = store->addGroup(*group, false);
        }
    }
    if (!stored) {
        return nullptr;
    }
    if (stored->velkId().isEmpty() && found) {
        stored->setVelkId(found->velkId());
    }
    Xmpp::Group *group = stored->asGroup();
    if (group && !group->hasMember(Xmpp::XmppManager::currentUsername())) {
        // What the store keeps of its members stays.
        const bool persist = group->persist;
        group->persist = false;
        group->setMembers(QStringList{group->owner()});
        group->persist = persist;
    }
    return stored;
}
