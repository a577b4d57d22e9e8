/*
 * Keeps a two-level map from conversation to unique id to item. It holds plain pointers, so an
 * item must be unregistered before it dies. Registering can replace a detached item with an
 * attached one, and removing an item with notification tells the interaction slots, the main
 * window and the main widget. Lookups in an unknown conversation give null or an empty list and
 * add nothing to the map.
 */
#include "app/message_item_registry.h"

#include <QMap>

#include "app/app_registry.h"
#include "app/interaction_slots.h"
#include "app/message_item.h"
#include "app/quitting.h"
#include "app/services.h"
#include "core/logs.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"

namespace App {
namespace {

using Conversation = QMap<QString, MessageItem*>;

QMap<QString, Conversation>& registry() {
    static QMap<QString, Conversation> value;
    return value;
}

}  // namespace

MessageItem* histItemById(const QString& conversation, const QString& uniqueId) {
    const auto found = registry().constFind(conversation);
    return found == registry().cend() ? nullptr : found->value(uniqueId, nullptr);
}

MessageItem* histItemByUniqueId(const QString& uniqueId) {
    if (uniqueId.isEmpty()) {
        return nullptr;
    }
    const Xmpp::Message* message = Xmpp::XmppMessageStorage::instance()->message(uniqueId);
    return message ? histItemById(message->with(), uniqueId) : nullptr;
}

QList<MessageItem*> histItemsOf(const QString& conversation) {
    return registry().value(conversation).values();
}

QList<MessageItem*> histItemsFromSender(const QString& conversation, const QString& senderId) {
    QList<MessageItem*> result;
    const auto found = registry().constFind(conversation);
    if (found == registry().cend()) {
        return result;
    }
    for (MessageItem* item : *found) {
        if (item->kind() == MessageItem::Message && item->senderId() == senderId) {
            result.append(item);
        }
    }
    return result;
}

MessageItem* registerMessageItem(MessageItem* item, const QString& conversation) {
    // Adds an empty conversation when there is none. The reference is used again after
    // itemReplaced, so nothing called from there may clear the registry.
    Conversation& items = registry()[conversation];
    const QString key = item->uniqueId();
    MessageItem* registered = items.value(key, nullptr);
    if (!registered) {
        items.insert(key, item);
        return nullptr;
    }
    if (registered == item) {
        return nullptr;
    }
    if (registered->attached() || !item->attached()) {
        return registered;
    }
    itemReplaced(registered, item);
    // The new item holds the key before the old one goes, so that its
    // going is seen as no loss of the message.
    items.insert(key, item);
    delete registered;
    return nullptr;
}

void itemReplaced(MessageItem* oldItem, MessageItem* newItem) {
    if (newItem->historyLastItem() == oldItem) {
        newItem->setHistoryLastItem(newItem);
    }
    if (MainWidgetSeam* widget = mainWidget()) {
        widget->itemReplaced(oldItem, newItem);
    }
    replaceInteractionItem(oldItem->uniqueId(), newItem->uniqueId());
}

void messageItemDetached(MessageItem* item) {
    replaceInteractionItem(item->uniqueId(), QString());
    if (MainWindowSeam* window = mainWindow()) {
        window->notifyItemRemoved(item);
    }
}

// Walks the live maps, so visit must not register or unregister items.
void forEachMessageItem(const std::function<void(MessageItem*)>& visit) {
    for (const Conversation& items : qAsConst(registry())) {
        for (MessageItem* item : items) {
            visit(item);
        }
    }
}

void unregisterMessageItem(MessageItem* item, bool notify, const QString& conversation, bool fromOverview) {
    const auto found = registry().find(conversation);
    // For an unknown conversation nobody is notified either. A conversation whose last item has
    // gone stays as an empty map, so it still lets notifications through.
    if (found == registry().end()) {
        return;
    }
    const auto entry = found->find(item->uniqueId());
    // The pointer is compared as well: once registerMessageItem has given the key to a newer item,
    // the old one's leaving must not erase the new entry.
    if (entry != found->end() && entry.value() == item) {
        found->erase(entry);
    }
    if (!notify) {
        return;
    }
    messageItemDetached(item);
    MainWidgetSeam* widget = mainWidget();
    // While quitting, the window still hears of the removal through messageItemDetached, but the
    // widget does not.
    if (widget && !quitting()) {
        widget->itemRemoved(item, fromOverview);
    }
}

void historyClearMsgs() {
    LOG_INFO(QStringLiteral("historyClearMsgs"));
    // Items are collected first and deleted only after the registry is empty, so one that
    // unregisters itself on destruction finds no conversation, changes nothing and notifies
    // nobody.
    QList<MessageItem*> detached;
    for (const Conversation& items : qAsConst(registry())) {
        for (MessageItem* item : items) {
            if (!item->attached()) {
                detached.append(item);
            }
        }
    }
    registry().clear();
    qDeleteAll(detached);
    clearInteractionSlotsButMouse();
}

History* historyLoaded(const QString& peerName) {
    HistorySeam* history = services().history;
    return history ? history->historyLoaded(peerName) : nullptr;
}

}  // namespace App
