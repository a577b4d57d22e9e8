/*
 * Draws a peer's avatar from the shared peer storage, or a translucent disc until it is loaded.
 */
#include "historyUI/peer_photo.h"

#include "style/style_constants.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/peerstore.h"

#include <QPainter>

void paintPeerPhoto(QPainter& p, const QString& peerName, int x, int y, int size) {
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    Xmpp::Peer* peer = peers ? peers->peer(peerName) : nullptr;
    // No storage, no such peer and no avatar all end as a null image, which gets the disc.
    const Xmpp::PeerImagePtr image = peer ? peer->currentAvatar() : Xmpp::PeerImagePtr();
    if (image && image->loaded()) {
        p.drawPixmap(x, y, image->circled(size, size));
        return;
    }
    if (image) {
        image->load();
    }
    // Keeps the pen, brush and opacity from leaking into the caller's later drawing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Visible on a hovered or selected row too.
    p.setPen(Qt::NoPen);
    p.setOpacity(0.3);
    p.setBrush(chatMentionInfoColor.brush());
    p.drawEllipse(x, y, size, size);
    p.restore();
}
