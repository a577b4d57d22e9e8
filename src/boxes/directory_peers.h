#pragma once

#include <QString>

#include <vector>

namespace Xmpp {
class Peer;
}

// The users and groups that the directory's answers brought to one screen:
// the screen owns them, keeps the first arrival of each name and frees the
// rest. GUI thread.
class DirectoryPeers {
public:
    DirectoryPeers() = default;
    ~DirectoryPeers() { clear(); }
    DirectoryPeers(const DirectoryPeers &) = delete;
    DirectoryPeers &operator=(const DirectoryPeers &) = delete;

    // What the screen keeps of a name: the first peer of that name and the
    // index of the name's row among the screen's own rows, -1 for none.
    struct Kept {
        Xmpp::Peer *peer = nullptr;
        int row = -1;
        // The owner has still to finish the peer before handing it out (the
        // department tree sets a paged person's department name then).
        bool unfinished = false;
    };

    // False when the name was there: the peer is freed.
    bool keep(Xmpp::Peer *peer);
    // The name's entry: the peer's own when the name is new (then *added is
    // true), else the one there, the peer being freed. Valid until the next
    // keep, reserve or clear.
    Kept &keep(Xmpp::Peer *peer, bool *added);
    // The same with the name's hash (hashOf) worked out beforehand.
    Kept &keep(Xmpp::Peer *peer, uint hash, bool *added);
    static uint hashOf(const QString &name);
    // Asks for the part of the table where a name of that hash is looked
    // up, a few names before it is kept, so that the look-ups of a page's
    // names overlap; valid until the table grows (reserve).
    void prefetch(uint hash) const;
    // Room for count more names, so that a page's names go in without the
    // table growing in between.
    void reserve(size_t count);
    Xmpp::Peer *peer(const QString &name) const;
    // The name's entry, null when the name is not kept.
    Kept *kept(const QString &name);
    // The name's row, -1 when it has none or the name is not kept.
    int row(const QString &name) const;
    bool contains(const QString &name) const { return find(name) != nullptr; }
    void clear();

    // The peer as the peer store keeps it: added from this screen's copy
    // when the store did not know it (peers enter the store only from the
    // directory's answers), with the copy's VelkId when it has none. A
    // group the account is not in is shown as its owner's, in memory only.
    Xmpp::Peer *storedPeer(const QString &name);

private:
    struct Slot {
        uint hash = 0;
        int entry = -1;
    };

    const Kept *find(const QString &name) const;
    // The slot holding the name, or the free one where it goes.
    size_t slotOf(const QString &name, uint hash) const;
    void growTo(size_t slots);

    // A page brings hundreds of names at once: they go into one array, found
    // through an open table at most half full that keeps each name's hash,
    // so most look-ups take one probe and a new name allocates nothing. The
    // names are read through the peers, which hold them while kept here.
    std::vector<Kept> entries_;
    std::vector<Slot> slots_;
};
