/*
 * Checks the registry that maps a chat and a message id to the one item showing that message.
 * Items enter through registerMessageItem, are found by chat and id, by sender or through the
 * message store, and leave by unregistering or by historyClearMsgs. Whether an item is attached
 * decides who wins a key and who is deleted: the registry deletes detached items, while attached
 * ones stay their owner's. The registry, the interaction slots and the recorded service calls are
 * shared by the tests, so each test clears the registry before its own items go out of scope.
 */
#include <gtest/gtest.h>

#include "app/interaction_slots.h"
#include "app/message_item_registry.h"
#include "running_application.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"

using namespace App;

namespace {

const QString kChat = QStringLiteral("u7");

// Turns items into their ids, so that a comparison covers the order too and a failure prints
// readable text.
QStringList idsOf(const QList<MessageItem*>& items) {
    QStringList ids;
    for (MessageItem* item : items) {
        ids << item->uniqueId();
    }
    return ids;
}

}  // namespace

TEST(MessageItemRegistry, RegisterReplaceAndRefuse) {
    RunningApplication& running = sharedApplication();
    running.services.calls.clear();

    TestItem first(QStringLiteral("m1"), true);
    EXPECT_EQ(registerMessageItem(&first, kChat), nullptr);
    // Null means the item now holds its key, also when it held it already; otherwise the holder is
    // returned.
    EXPECT_EQ(registerMessageItem(&first, kChat), nullptr);
    EXPECT_EQ(histItemById(kChat, QStringLiteral("m1")), &first);

    // An attached item is kept; a second one for its key is refused.
    TestItem refused(QStringLiteral("m1"), true);
    EXPECT_EQ(registerMessageItem(&refused, kChat), &first);
    TestItem detachedNewcomer(QStringLiteral("m1"), false);
    EXPECT_EQ(registerMessageItem(&detachedNewcomer, kChat), &first);

    // A detached item gives way to an attached one: deleted, slots and the
    // history's last item moved over.
    MessageItem* lastItem = nullptr;
    bool oldDeleted = false;
    // This item must come from the heap because the registry deletes it when it is replaced. The
    // flag reports the deletion without touching the freed item.
    auto* detached = new TestItem(QStringLiteral("m2"), false);
    detached->deleted = &oldDeleted;
    ASSERT_EQ(registerMessageItem(detached, kChat), nullptr);
    lastItem = detached;
    setHoverItemId(QStringLiteral("m2"));
    TestItem attached(QStringLiteral("m2"), true);
    // The new item gets the address of the history's last-item pointer, through which the pointer
    // to the deleted item is replaced by one to this item.
    attached.lastItem = &lastItem;
    EXPECT_EQ(registerMessageItem(&attached, kChat), nullptr);
    EXPECT_TRUE(oldDeleted);
    EXPECT_EQ(histItemById(kChat, QStringLiteral("m2")), &attached);
    EXPECT_EQ(lastItem, &attached);
    EXPECT_EQ(hoverItemId(), QStringLiteral("m2"));
    // Both items carry the id m2, so the hover slot looks the same before and after. The recorded
    // call, naming the old and the new id, is what shows the move.
    EXPECT_EQ(running.services.calls, QStringList({QStringLiteral("widget.itemReplaced m2 m2")}));

    historyClearMsgs();
}

TEST(MessageItemRegistry, UnregisterRemovesOnlyThatItemAndNotifiesWhenAsked) {
    RunningApplication& running = sharedApplication();
    TestItem kept(QStringLiteral("m1"), true);
    TestItem stranger(QStringLiteral("m1"), true);
    registerMessageItem(&kept, kChat);
    setContextMessageId(QStringLiteral("m1"));
    running.services.calls.clear();

    // The stranger shares the id m1 but isn't the registered object. The entry therefore stays,
    // although the context slot, which holds only an id, is emptied.
    unregisterMessageItem(&stranger, true, kChat, true);
    EXPECT_EQ(histItemById(kChat, QStringLiteral("m1")), &kept);
    EXPECT_TRUE(contextMessageId().isEmpty());
    unregisterMessageItem(&kept, false, kChat, true);
    EXPECT_EQ(histItemById(kChat, QStringLiteral("m1")), nullptr);
    // The item is already out and the chat was never registered; the call must cope with both. All
    // three calls together leave just one window line and one widget line.
    unregisterMessageItem(&kept, true, QStringLiteral("unknown chat"), true);
    EXPECT_EQ(running.services.calls, QStringList({QStringLiteral("window.notifyItemRemoved m1"),
                                                   QStringLiteral("widget.itemRemoved m1 1")}));
    historyClearMsgs();
}

TEST(MessageItemRegistry, ClearDeletesDetachedItemsAndKeepsTheMouseSlot) {
    bool detachedDeleted = false, attachedDeleted = false;
    auto* detached = new TestItem(QStringLiteral("m1"), false);
    detached->deleted = &detachedDeleted;
    TestItem attached(QStringLiteral("m2"), true);
    attached.deleted = &attachedDeleted;
    registerMessageItem(detached, kChat);
    registerMessageItem(&attached, QStringLiteral("u8"));
    // The setters share one signature, so a list of function pointers can fill all six slots with
    // the same id.
    for (auto set : {setHoverItemId, setPressItemId, setHoverLinkItemId, setPressLinkItemId, setContextMessageId,
                     setMouseItemId}) {
        set(QStringLiteral("m2"));
    }

    historyClearMsgs();
    EXPECT_TRUE(detachedDeleted);
    EXPECT_FALSE(attachedDeleted);
    // The entry is gone although the attached item itself lives on.
    EXPECT_EQ(histItemById(QStringLiteral("u8"), QStringLiteral("m2")), nullptr);
    EXPECT_EQ(QStringList({hoverItemId(), pressItemId(), hoverLinkItemId(), pressLinkItemId(), contextMessageId()}),
              QStringList({"", "", "", "", ""}));
    EXPECT_EQ(mouseItemId(), QStringLiteral("m2"));
    // Unhooks the flag before the item is destroyed at the end of the scope.
    attached.deleted = nullptr;
}

TEST(MessageItemRegistry, LookupsBySenderAndThroughTheMessageStore) {
    RecordingServices& services = sharedApplication().services;
    auto* stored = new Xmpp::Message(QStringLiteral("m1"));
    // The lookup by id alone has no chat to go by; it takes the chat from the stored message.
    stored->setWith(kChat);
    Xmpp::XmppMessageStorage::instance()->insert(QStringLiteral("m1"), stored);
    TestItem message1(QStringLiteral("m1"), true, QStringLiteral("u5"));
    TestItem message3(QStringLiteral("m3"), true, QStringLiteral("u5"));
    // "u55" begins with "u5", so a sender match by prefix would wrongly include this item.
    TestItem otherSender(QStringLiteral("m2"), true, QStringLiteral("u55"));
    TestItem date(QStringLiteral("d1"), true, QStringLiteral("u5"), MessageItem::DateSeparator);
    TestItem unread(QStringLiteral("d2"), true, QStringLiteral("u5"), MessageItem::UnreadBar);
    TestItem tip(QStringLiteral("d3"), true, QStringLiteral("u5"), MessageItem::Tip);
    // m3 is registered before m1, yet the expected result is m1, m3: the order follows the ids and
    // not the registration. The three service items have the right sender and must still be left
    // out.
    for (TestItem* item : {&message3, &message1, &otherSender, &date, &unread, &tip}) {
        registerMessageItem(item, kChat);
    }
    TestItem unstored(QStringLiteral("m9"), true);
    registerMessageItem(&unstored, kChat);

    EXPECT_EQ(idsOf(histItemsFromSender(kChat, QStringLiteral("u5"))), QStringList({"m1", "m3"}));
    EXPECT_TRUE(histItemsFromSender(QStringLiteral("u9"), QStringLiteral("u5")).isEmpty());
    EXPECT_EQ(histItemByUniqueId(QStringLiteral("m1")), &message1);
    EXPECT_EQ(histItemByUniqueId(QStringLiteral("m9")), nullptr) << "unknown to the store";
    EXPECT_EQ(histItemByUniqueId(QString()), nullptr);
    // The registry passes this question on to the services; the recording below shows the chat id
    // it passed.
    EXPECT_EQ(historyLoaded(QStringLiteral("u7")), nullptr);
    EXPECT_EQ(services.calls.last(), QStringLiteral("history.historyLoaded u7"));
    historyClearMsgs();
    Xmpp::XmppMessageStorage::instance()->clear();
}
