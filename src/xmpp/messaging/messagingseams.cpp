/*
 * Keeps the installed stores in two independent atomics, so any thread can look one up while
 * another replaces it.
 */
#include "xmpp/messaging/messagingseams.h"

#include <atomic>

namespace Xmpp {

namespace {
std::atomic<MessageStore *> installedMessageStore{nullptr};
std::atomic<PeerStore *> installedPeerStore{nullptr};
}  // namespace

void setMessageStore(MessageStore *store) { installedMessageStore.store(store); }
void setPeerStore(PeerStore *store) { installedPeerStore.store(store); }
// The result can differ between calls, so test and use one returned copy.
MessageStore *messageStore() { return installedMessageStore.load(); }
PeerStore *peerStore() { return installedPeerStore.load(); }

}  // namespace Xmpp
