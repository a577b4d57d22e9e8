#pragma once

#include <QString>

// What the message item registry needs of a history item. The history
// layer's items implement it; the registry never owns them, except that
// historyClearMsgs and a replacement delete detached ones.
namespace App {

class MessageItem {
public:
    enum Kind { Message = 0, DateSeparator = 1, UnreadBar = 2, Tip = 5 };

    virtual ~MessageItem() = default;

    // The message's unique id, or an id of its own for an item without one.
    virtual QString uniqueId() const = 0;
    virtual int kind() const = 0;
    // False while the item is detached from its history's blocks.
    virtual bool attached() const = 0;
    // The id (name) of the peer that sent the item's message.
    virtual QString senderId() const = 0;
    // The newest message or tip item of the item's history, null for none.
    virtual MessageItem* historyLastItem() const = 0;
    virtual void setHistoryLastItem(MessageItem* item) = 0;
};

}  // namespace App
