#include "xmpp/model/peernotifier.h"

#include "xmpp/model/peer.h"

#include <QCoreApplication>
#include <QMetaMethod>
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

void PeerNotifier::notifyNameChanged(Peer *peer, const QString &oldName, const QString &oldSearchName)
{
    send(QMetaMethod::fromSignal(&PeerNotifier::peerNameChanged),
         [this, peer, oldName, oldSearchName] { emit peerNameChanged(peer, oldName, oldSearchName); });
}

void PeerNotifier::notifyPhotoChanged(Peer *peer)
{
    send(QMetaMethod::fromSignal(&PeerNotifier::peerPhotoChanged), [this, peer] { emit peerPhotoChanged(peer); });
}

void PeerNotifier::requestProfile(const QString &peerId)
{
    send(QMetaMethod::fromSignal(&PeerNotifier::showPeerProfile), [this, peerId] { emit showPeerProfile(peerId); });
}

}  // namespace Xmpp
