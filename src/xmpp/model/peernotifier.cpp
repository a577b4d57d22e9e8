#include "xmpp/model/peernotifier.h"

#include "xmpp/model/peer.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QThread>

namespace Xmpp {

PeerNotifier::PeerNotifier()
{
    // Listeners on other threads take the peer through a queued connection.
    qRegisterMetaType<Xmpp::Peer *>("Xmpp::Peer*");
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

PeerNotifier *PeerNotifier::instance()
{
    static PeerNotifier *notifier = new PeerNotifier;
    return notifier;
}

template <typename Emit>
void PeerNotifier::send(const QMetaMethod &signal, Emit emitNow)
{
    if (!isSignalConnected(signal))
        return;
    if (QThread::currentThread() == thread())
        emitNow();
    else
        QMetaObject::invokeMethod(this, emitNow, Qt::QueuedConnection);
}

// A change queued from a worker (the chat list's first load restores every
// stored peer there) is announced once the event loop runs, and the peer
// may be deleted by then: the store is cleared at sign-out. Such a peer is
// announced no more; listeners read what they are given.
void PeerNotifier::notifyNameChanged(Peer *peer, const QString &oldName, const QString &oldSearchName)
{
    send(QMetaMethod::fromSignal(&PeerNotifier::peerNameChanged),
         [this, alive = QPointer<Peer>(peer), oldName, oldSearchName] {
             if (alive)
                 emit peerNameChanged(alive.data(), oldName, oldSearchName);
         });
}

void PeerNotifier::notifyPhotoChanged(Peer *peer)
{
    send(QMetaMethod::fromSignal(&PeerNotifier::peerPhotoChanged), [this, alive = QPointer<Peer>(peer)] {
        if (alive)
            emit peerPhotoChanged(alive.data());
    });
}

void PeerNotifier::requestProfile(const QString &peerId)
{
    send(QMetaMethod::fromSignal(&PeerNotifier::showPeerProfile), [this, peerId] { emit showPeerProfile(peerId); });
}

}  // namespace Xmpp
