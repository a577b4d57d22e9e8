/*
 * Walks the loaded message items and refits those that fit a name line to the width of their
 * sender's name, keeping measured widths in a map that lives for one pass.
 */
#include "window/department_refresh.h"

#include "app/message_item_registry.h"
#include "history/history.h"
#include "history/history_message.h"

#include <QHash>
#include <QPair>

void widenSenderNames() {
    // A chat's sender has one name line in all its items: measured once.
    QHash<QPair<QString, QString>, int> widths;
    App::forEachMessageItem([&widths](App::MessageItem* item) {
        if (item->kind() != App::MessageItem::Message) {
            return;
        }
        HistoryMessage* message = static_cast<HistoryItem*>(item)->toHistoryMessage();
        if (!message || !message->fitsNameLine()) {
            return;
        }
        // The chat is part of the key, so a sender met in two chats is measured once for each.
        const QPair<QString, QString> key(message->history()->peerName(), message->senderId());
        auto found = widths.find(key);
        if (found == widths.end()) {
            found = widths.insert(key, message->senderNameText().maxWidth());
        }
        message->fitNameWidth(found.value());
    });
}
