/*
 * Owns the peers found for one screen and looks them up by name. entries_ holds them in order of
 * arrival, while slots_ is a hash table of indexes into it, probed linearly. Each keep goes
 * through reserve, which holds the table at most half full, and then slotOf; find uses the same
 * probing. storedPeer is the way from here into the peer store.
 */
#include "boxes/directory_peers.h"

#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QHash>
#include <QtAlgorithms>

namespace {

// The table's index of a hash: the top bits after a Fibonacci mix, so that
// names that differ only in their last characters spread over the table.
size_t slotIndex(uint hash, size_t tableSize) {
    // The size must be a power of two. With 64 slots there are 6 trailing zero bits, so the shift
    // is 26 and the top 6 bits give 0 to 63.
    const uint mixed = hash * 2654435769u;
    return size_t(mixed >> (32 - qCountTrailingZeroBits(quint64(tableSize))));
}

}  // namespace

// Seeded as the toolkit's own tables are, so that names a server picks
// cannot be made to pile onto one slot.
uint DirectoryPeers::hashOf(const QString &name) {
    return qHash(name, uint(qGlobalQHashSeed()));
}

void DirectoryPeers::prefetch(uint hash) const {
    if (!slots_.empty()) {
        __builtin_prefetch(&slots_[slotIndex(hash, slots_.size())]);
    }
}

bool DirectoryPeers::keep(Xmpp::Peer *peer) {
    bool added = false;
    keep(peer, &added);
    return added;
}

DirectoryPeers::Kept &DirectoryPeers::keep(Xmpp::Peer *peer, bool *added) {
    return keep(peer, hashOf(peer->name()), added);
}

DirectoryPeers::Kept &DirectoryPeers::keep(Xmpp::Peer *peer, uint hash, bool *added) {
    // Room is made before the slot is looked up: growing moves the slots, and slotOf cannot work
    // on an empty table.
    reserve(1);
    const size_t slot = slotOf(peer->name(), hash);
    *added = slots_[slot].entry < 0;
    if (!*added) {
        delete peer;
        return entries_[size_t(slots_[slot].entry)];
    }
    // An index, unlike a pointer, stays right when entries_ reallocates.
    slots_[slot] = Slot{hash, int(entries_.size())};
    entries_.push_back(Kept{peer, -1});
    return entries_.back();
}

void DirectoryPeers::reserve(size_t count) {
    // With 32 names in 64 slots, one more needs 66, so the table grows to 256 and entries_ gets
    // room for 128.
    const size_t needed = (entries_.size() + count) * 2;
    if (needed <= slots_.size()) {
        return;
    }
    // Four times as large at once: the names go in rehashed fewer times, and
    // the table stays small beside the peers it finds.
    size_t size = qMax<size_t>(64, slots_.size() * 4);
    while (size < needed) {
        size *= 2;
    }
    growTo(size);
    entries_.reserve(size / 2);
}

// Ends because at least half of the slots are free. The stored hash is compared first, which
// spares most string comparisons.
size_t DirectoryPeers::slotOf(const QString &name, uint hash) const {
    const size_t mask = slots_.size() - 1;
    size_t at = slotIndex(hash, slots_.size());
    while (slots_[at].entry >= 0 &&
           (slots_[at].hash != hash || entries_[size_t(slots_[at].entry)].peer->name() != name)) {
        at = (at + 1) & mask;
    }
    return at;
}

void DirectoryPeers::growTo(size_t size) {
    std::vector<Slot> bigger(size);
    const size_t mask = bigger.size() - 1;
    // The names are known to differ, so the kept hashes are enough and no peer is read.
    for (const Slot &slot : slots_) {
        if (slot.entry >= 0) {
            size_t at = slotIndex(slot.hash, bigger.size());
            while (bigger[at].entry >= 0) {
                at = (at + 1) & mask;
            }
            bigger[at] = slot;
        }
    }
    slots_.swap(bigger);
}

const DirectoryPeers::Kept *DirectoryPeers::find(const QString &name) const {
    // Nothing was kept yet, or clear has run: there is no slot to probe.
    if (slots_.empty()) {
        return nullptr;
    }
    const Slot &slot = slots_[slotOf(name, hashOf(name))];
    return slot.entry >= 0 ? &entries_[size_t(slot.entry)] : nullptr;
}

DirectoryPeers::Kept *DirectoryPeers::kept(const QString &name) {
    return const_cast<Kept *>(find(name));
}

Xmpp::Peer *DirectoryPeers::peer(const QString &name) const {
    const Kept *kept = find(name);
    return kept ? kept->peer : nullptr;
}

int DirectoryPeers::row(const QString &name) const {
    const Kept *kept = find(name);
    return kept ? kept->row : -1;
}

void DirectoryPeers::clear() {
    for (const Kept &entry : entries_) {
        delete entry.peer;
    }
    entries_.clear();
    slots_.clear();
}

Xmpp::Peer *DirectoryPeers::storedPeer(const QString &name) {
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    Xmpp::Peer *found = peer(name);
    Xmpp::Peer *stored = store->peer(name);
    // The screen's copy stays in entries_ and is still freed by clear.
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
        // Put back as it was, so later changes to the group are treated as before.
        group->persist = persist;
    }
    return stored;
}
