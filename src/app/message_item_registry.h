#pragma once

#include <QList>
#include <QString>

#include <functional>

class History;

// Finds the history item that shows a message: by conversation and unique
// id, by unique id alone, or every message item of one sender. Items
// register themselves when made and leave when destroyed or detached; the
// interaction slots follow them. GUI thread.
namespace App {

class MessageItem;

MessageItem* histItemById(const QString& conversation, const QString& uniqueId);
// Through the message store, which names the message's conversation; null
// for a message it does not know.
MessageItem* histItemByUniqueId(const QString& uniqueId);
// Every registered item of the conversation, by unique id.
QList<MessageItem*> histItemsOf(const QString& conversation);
// The conversation's message items (kind 0) sent by senderId, by unique id.
QList<MessageItem*> histItemsFromSender(const QString& conversation, const QString& senderId);

// Every registered item of every conversation, each once.
void forEachMessageItem(const std::function<void(MessageItem*)>& visit);
// Null when the item is registered now; otherwise the item kept under its
// key, and the caller deletes the new one. A detached item gives way to a
// new attached one, which replaces it and deletes it.
MessageItem* registerMessageItem(MessageItem* item, const QString& conversation);
void unregisterMessageItem(MessageItem* item, bool notify, const QString& conversation, bool fromOverview);
// The item left its history's blocks: nothing points at it any more.
void messageItemDetached(MessageItem* item);
void itemReplaced(MessageItem* oldItem, MessageItem* newItem);
// Empties the registry and deletes its detached items, which no history
// deletes; every interaction slot but mouseItemId is emptied.
void historyClearMsgs();

// The peer's history when one exists; never makes one.
History* historyLoaded(const QString& peerName);

}  // namespace App
