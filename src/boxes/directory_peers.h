#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace Xmpp {
class Peer;
}

// The users and groups that the directory's answers brought to one screen:
// the screen owns them, keeps the first arrival of each name and frees the
// rest. Answers to requests the screen no longer waits for are still its
// own and are freed when they come. GUI thread.
class DirectoryPeers {
public:
    DirectoryPeers() = default;
    ~DirectoryPeers() { clear(); }
    DirectoryPeers(const DirectoryPeers &) = delete;
    DirectoryPeers &operator=(const DirectoryPeers &) = delete;

    // False when the name was there: the peer is freed.
    bool keep(Xmpp::Peer *peer);
    Xmpp::Peer *peer(const QString &name) const { return peers_.value(name); }
    bool contains(const QString &name) const { return peers_.contains(name); }
    void clear();

    // The request's answer, when it comes, is no longer wanted.
    void forget(const QString &requestId);
    // Whether the answer is one of those; it is forgotten then.
    bool takeForgotten(const QString &requestId);

    // The peer as the peer store keeps it: added from this screen's copy
    // when the store did not know it (peers enter the store only from the
    // directory's answers), with the copy's VelkId when it has none. A
    // group the account is not in is shown as its owner's, in memory only.
    Xmpp::Peer *storedPeer(const QString &name);

private:
    QHash<QString, Xmpp::Peer *> peers_;
    QSet<QString> forgotten_;
};
