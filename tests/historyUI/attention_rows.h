#pragma once

#include "gui/popup_menu.h"
#include "historyUI/attention_node.h"
#include "historyUI/attention_node_factory.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStringList>

#include <memory>

namespace Xmpp {
class Message;
}  // namespace Xmpp

// The row the factory makes of the message, as the kind the test expects.
template <typename Node>
std::unique_ptr<Node> attentionRow(Xmpp::Message* message) {
    std::unique_ptr<HistoryItemBase> made(createAttentionNode(message));
    Node* typed = dynamic_cast<Node*>(made.get());
    EXPECT_TRUE(typed);
    if (typed) {
        made.release();
    }
    return std::unique_ptr<Node>(typed);
}

// Lays the row out for the width and paints it once (with room right of it
// for a download button), so that its hit areas are known.
inline void paintRow(HistoryItemBase* row, int width, QPoint mouse = QPoint(-1, -1)) {
    const int height = row->layoutHeight(width);
    QImage canvas(width + 200, qMax(height, 1), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    row->paint(&p, NodePaintContext{QRect(0, 0, width, height), mouse});
}

// The texts of the row's context menu at the position; empty for none.
inline QStringList menuOf(HistoryItemBase* row, QPoint pos) {
    std::unique_ptr<PopupMenu> menu(row->contextMenu(pos));
    QStringList texts;
    for (int i = 0; menu && !menu->rowText(i).isEmpty(); ++i) {
        texts << menu->rowText(i);
    }
    return texts;
}
