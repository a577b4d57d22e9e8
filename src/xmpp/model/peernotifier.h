#pragma once

#include <QObject>
#include <QString>

namespace Xmpp {

class Peer;

// Announces changes of peers' names and pictures to the interface. Peers
// have no signals of their own; the main window relays these once it
// exists. Signals always arrive on the GUI thread (a change made while a
// worker thread restores peers is queued, and dropped when the peer is
// deleted before it arrives), and nothing is sent while nobody listens.
class PeerNotifier : public QObject
{
    Q_OBJECT

public:
    // Created on first use; lives on the GUI thread.
    static PeerNotifier *instance();

    void notifyNameChanged(Peer *peer, const QString &oldName, const QString &oldSearchName);
    void notifyPhotoChanged(Peer *peer);
    void requestProfile(const QString &peerId);

signals:
    void peerNameChanged(Xmpp::Peer *peer, const QString &oldDN, const QString &oldDNChars);
    void peerPhotoChanged(Xmpp::Peer *peer);
    // A click on a link to a peer asks for its profile.
    void showPeerProfile(const QString &peerId);

private:
    PeerNotifier();
    template <typename Emit>
    void send(const QMetaMethod &signal, Emit emitNow);
};

}  // namespace Xmpp
