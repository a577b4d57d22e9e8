/*
 * Paints one peer's avatar as a circle, or a plain disc while there is nothing loaded to show.
 */
#include "app/peer_photo.h"

#include "xmpp/model/peer.h"
#include "xmpp/store/peerstore.h"

#include <QPainter>

namespace App {

void paintPeerPhoto(QPainter& p, const QString& peerName, int x, int y, int size, const QColor& placeholder) {
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    Xmpp::Peer* peer = peers ? peers->peer(peerName) : nullptr;
    const Xmpp::PeerImagePtr image = peer ? peer->currentAvatar() : Xmpp::PeerImagePtr();
    if (image && image->loaded()) {
        p.drawPixmap(x, y, image->circled(size, size));
        return;
    }
    // Reached on each repaint until the image is loaded, so load can be called again while a load
    // is under way.
    if (image) {
        image->load();
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(placeholder);
    p.drawEllipse(x, y, size, size);
    p.restore();
}

}  // namespace App
