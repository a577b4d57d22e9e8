// Arbitrary bytes as a stored message of a group's attention panel: the
// first bytes pick its kind, direction and chat, the rest is its content
// and its attachment's JSON. Its row is laid out at several widths, painted
// and asked for its context menu; nothing may crash or hang.
#include "fuzz_widget_app.h"

#include "app/media_setup.h"
#include "gui/popup_menu.h"
#include "history/history_text_options.h"
#include "historyUI/attention_node_factory.h"
#include "historyUI/attention_node.h"
#include "resources/art_resources.h"
#include "xmpp/model/message.h"

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started =
        (startFuzzWidgetApplication(), initHistoryTextOptions(), initArtResources(), App::initMedia(), true);
    (void)started;
    if (size < 2) {
        return 0;
    }
    const QString rest = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), int(size - 2));
    Xmpp::Message message(QStringLiteral("fuzz"));
    message.persist = false;
    message.setType(Xmpp::Message::ChatMessageType(data[0] % 12));
    message.setDir(data[1] & 1 ? Xmpp::Message::Send : Xmpp::Message::Recv);
    message.setWith(data[1] & 2 ? QStringLiteral("u2_1") : QStringLiteral("u2"));
    message.setSrc(QStringLiteral("u2"));
    message.setReplyInfo(data[1] & 4);
    message.setAttention(data[1] & 8);
    message.setSecurity(data[1] & 16);
    message.setState(Xmpp::Message::MessageStatus((data[1] >> 5) % 5));
    message.setTimestamp(rest.left(14));
    message.setContent(rest);
    Xmpp::Attachment attachment;
    attachment.fromJson(rest, false);
    message.setAttachment(attachment);

    std::unique_ptr<HistoryItemBase> node(createAttentionNode(&message));
    if (!node) {
        return 0;
    }
    QImage canvas(700, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    for (int width : {1, 150, 420, 700}) {
        const int height = node->layoutHeight(width);
        node->paint(&p, NodePaintContext{QRect(0, 0, width, qMin(height, 300)), QPoint(width / 2, 20)});
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    node->cursorAt(QPoint(350, 20), shape);
    std::unique_ptr<PopupMenu> menu(node->contextMenu(QPoint(350, 20)));
    return 0;
}
