#pragma once

#include "boxes/organization_nodes.h"
#include "gui/list_view.h"

#include <QHash>
#include <QStringList>

// A box's list of peers by name, each drawn by the department tree's peer
// node: the names shown, a node per name made on first paint, the rows'
// height, hover and hand cursor. The box decides what a click does.
class PeerRows : public ListViewDelegate, public ListViewDataSource {
public:
    // The names of the rows shown, in order.
    QStringList shownNames() const { return shown_; }

    void itemCursor(ListView *view, int index, int kind, int &cursorShape) override;
    int itemCount(ListView *view) override;
    void setupItem(ListView *view, int index, int width) override;

protected:
    explicit PeerRows(OrganizationPeerLookup lookup);
    ~PeerRows();

    // Paints the row's hover and its node; the row's size, or an empty one
    // when the index is not shown.
    QSize paintRow(QPainter &p, ListView *view, int index, int state, bool chosen, bool searchMode);

    QStringList shown_;

private:
    OrganizationInnerPeer *rowNode(const QString &name);

    OrganizationPeerLookup lookup_;
    QHash<QString, OrganizationInnerPeer *> nodes_;
};
