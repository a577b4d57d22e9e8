// Deleting and remote destroy on the chat page of the messenger signed in as
// u1001 to the local organisation server: the questions' texts, the
// selection and the context message deleted or destroyed after an OK, and
// remote destroys that name another chat's messages, as a third account
// could forge them, removing nothing.
#include "app/interaction_slots.h"
#include "history/history.h"
#include "history/history_item.h"
#include "historyUI/history_widget.h"
#include "kxmpp/stream/client_rig.h"
#include "main_widget_fixture.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "xmpp/model/message.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"

#include <QTest>

namespace {

Xmpp::XmppMessageStorage* messages() {
    return Xmpp::XmppMessageStorage::instance();
}

bool stored(const QString& id) {
    return messages()->message(id) != nullptr;
}

}  // namespace

class ChatViewDelete : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        HistoryUI::installChatPage();
    }
    static HistoryWidget* page() { return dynamic_cast<HistoryWidget*>(mainWidget()->historyWidget()); }
    // The messages, stored in the peer's chat as they arrived, shown in the
    // open chat.
    static void openWith(const QString& peer, const QStringList& ids) {
        for (const QString& id : ids) {
            storeMessage(id, peer, peer, false);
        }
        mainWidget()->showPeerHistory(peer, QString());
        ASSERT_TRUE(waitUntil([&] {
            return page()->history() && std::all_of(ids.begin(), ids.end(), [](const QString& id) {
                       return page()->list()->placedItem(id) != nullptr;
                   });
        }));
    }
    static void closeBox() {
        window()->hideLayer(true);
        settle(100);
    }
};

TEST_F(ChatViewDelete, TheQuestionsNameTheContextMessageItsUploadOrTheCount) {
    struct Case {
        bool remote;
        int count;
        QString text;
    };
    const Case cases[] = {
        {false, -2, "Do you want to cancel this upload?"},
        {false, -1, "Do you want to delete this message?"},
        {false, 1, "Do you want to delete 1 message?"},
        {false, 3, "Do you want to delete 3 messages?"},
        {true, -1, "Do you want to remote destroy this message?"},
        {true, 3, "Do you want to remote destroy 3 messages?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (c.remote) {
            mainWidget()->remoteDestroyLayer(c.count);
        } else {
            mainWidget()->deleteLayer(c.count);
        }
        ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }));
        EXPECT_EQ(shownBoxText(), c.text);
        closeBox();
    }
}

TEST_F(ChatViewDelete, TheSelectionAndTheContextMessageGoAfterAnOk) {
    openWith("u1002", {"del-1", "del-2", "del-3", "del-4"});
    page()->list()->setSelection({{"del-1", HistoryItem::FullSelection}, {"del-3", HistoryItem::FullSelection}});
    page()->selectionAction(App::ChatPagePart::SelectionAction::Delete);
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }));
    EXPECT_EQ(shownBoxText(), "Do you want to delete 2 messages?");
    confirmShownBox();
    ASSERT_TRUE(waitUntil([] { return !stored("del-1") && !stored("del-3"); }));
    EXPECT_TRUE(stored("del-2") && stored("del-4"));
    EXPECT_FALSE(page()->list()->placedItem("del-1"));
    EXPECT_TRUE(page()->list()->placedItem("del-2"));

    // The message under the context menu, destroyed on the peer's devices.
    App::setContextMessageId("del-4");
    page()->remoteDestroyContextMessage();
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }));
    EXPECT_EQ(shownBoxText(), "Do you want to remote destroy this message?");
    confirmShownBox();
    ASSERT_TRUE(waitUntil([] { return !stored("del-4"); }));
    EXPECT_TRUE(stored("del-2"));

    // A context id of another chat is not this chat's to delete.
    storeMessage("other-1", "u1003", "u1003", false);
    App::setContextMessageId("other-1");
    page()->onDeleteContextSure();
    settle(200);
    EXPECT_TRUE(stored("other-1"));
}

TEST_F(ChatViewDelete, ARemoteDestroyRemovesOnlyTheNamedPeersMessages) {
    openWith("u1002", {"rd-1", "rd-2"});
    // Forged by u1003: the ids are u1002's chat's, so nothing goes.
    emit Xmpp::XmppManager::instance()->remoteDestroyReceived("u1003", {"rd-1", "rd-2"});
    settle(200);
    EXPECT_TRUE(stored("rd-1") && stored("rd-2"));
    EXPECT_TRUE(page()->list()->placedItem("rd-1"));
    emit Xmpp::XmppManager::instance()->remoteDestroyReceived("u1002", {"rd-1"});
    ASSERT_TRUE(waitUntil([] { return !stored("rd-1"); }));
    EXPECT_FALSE(page()->list()->placedItem("rd-1"));
    EXPECT_TRUE(stored("rd-2"));
}
