/*
 * Keeps a process-wide counter that store and search signals raise. Asking for the number also
 * sets up the listening, so nothing is counted before the first call.
 */
#include "history/peer_store_generation.h"

#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstoresignals.h"

#include <QPointer>

#include <atomic>

namespace {

// Relaxed order is enough: the counter guards no other data, and readers just compare its values.
std::atomic<int> generation{0};

void bump() {
    generation.fetch_add(1, std::memory_order_relaxed);
}

// Both announce from the thread that changed the store: the counter is
// bumped there directly.
template <typename Source, typename... Announcements>
void bumpOn(Source* source, Announcements... announcements) {
    (QObject::connect(source, announcements, source, bump, Qt::DirectConnection), ...);
}

void listenToStore() {
    using S = Xmpp::PeerStoreSignals;
    bumpOn(S::instance(), &S::peersLoaded, &S::peersUserAdded, &S::peersGroupAdded, &S::peersPeerRemoved,
           &S::peersContactsUpdated, &S::peersGroupsUpdated, &S::peersChannelsAdded, &S::peersBotsAdded,
           &S::peersSubscribedChannelsUpdated, &S::peersSubscribedBotsUpdated);
}

void listenToSession() {
    // A QPointer turns null when the session is destroyed, so a new session at the same address is
    // not taken for the old one.
    static QPointer<Xmpp::XmppManager> heard;
    Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
    if (!session || session == heard) {
        return;
    }
    heard = session;
    using M = Xmpp::XmppManager;
    bumpOn(session, &M::usersSearched, &M::groupsSearchedForCardMsg, &M::searchBotResult, &M::searchChannelResult);
    // A new session may have come with other stored peers.
    bump();
}

}  // namespace

int peerStoreGeneration() {
    static const bool listening = (listenToStore(), true);
    (void)listening;
    // Runs before the load, so a new session's bump is already in the number returned.
    listenToSession();
    return generation.load(std::memory_order_relaxed);
}
