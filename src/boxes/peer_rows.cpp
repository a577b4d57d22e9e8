#include "boxes/peer_rows.h"

#include "style/style_constants.h"

#include <QPainter>

PeerRows::PeerRows(OrganizationPeerLookup lookup) : lookup_(std::move(lookup)) {}

PeerRows::~PeerRows() {
    qDeleteAll(nodes_);
}

OrganizationInnerPeer *PeerRows::rowNode(const QString &name) {
    OrganizationInnerPeer *&node = nodes_[name];
    if (!node) {
        node = new OrganizationInnerPeer(name, &lookup_);
    }
    return node;
}

void PeerRows::itemCursor(ListView *view, int index, int kind, int &cursorShape) {
    Q_UNUSED(view);
    Q_UNUSED(kind);
    if (index >= 0 && index < shown_.size()) {
        cursorShape = Qt::PointingHandCursor;
    }
}

int PeerRows::itemCount(ListView *view) {
    Q_UNUSED(view);
    return shown_.size();
}

void PeerRows::setupItem(ListView *view, int index, int width) {
    Q_UNUSED(width);
    if (ListViewItem *item = view->inner().item(index)) {
        item->height = int(orgRowHeight);
    }
}

QSize PeerRows::paintRow(QPainter &p, ListView *view, int index, int state, bool chosen, bool searchMode) {
    const ListViewItem *item = view->inner().item(index);
    if (!item || index < 0 || index >= shown_.size()) {
        return QSize();
    }
    const QSize size(item->width, item->height);
    if (state & ItemStateHover) {
        p.fillRect(0, 1, size.width(), size.height() - 1, baseRowOverBgColor.brush());
    }
    p.save();
    rowNode(shown_.at(index))->paint(p, int(orgTreeLeft), size, chosen, searchMode);
    p.restore();
    return size;
}
