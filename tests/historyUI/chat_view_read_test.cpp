// Reading in the open chat on the messenger signed in as u1001 to the local
// organisation server: messages that arrive in the chat the user looks at
// are read there, and the server hears that the chat's unread count is
// cleared, so the account's other devices clear theirs; a burst makes one
// request, and one still waiting goes out when the user opens another chat.
// In one column, where the chat covers the list, its header leads back.
#include "chat_page_fixture.h"
#include "app/window_state.h"
#include "history/history.h"
#include "history/history_item.h"
#include "historyUI/unread_cleaner.h"
#include "kxmpp/stream/client_rig.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QScopeGuard>

namespace {

// The unread-clearing requests the server was sent for the session, counted
// from its log of received stanzas.
int cleanRequests(DevServer& server, const QString& sessionId) {
    const QString path = server.namespaceBase() + QStringLiteral("/protocol/xmpp/iq/session#cleanunread");
    int found = 0;
    for (const QJsonValue& row : server.rows(QStringLiteral("received"))) {
        QDomDocument stanza;
        if (!stanza.setContent(row.toObject().value("stanza").toString(), true)) {
            continue;
        }
        const QDomElement query = stanza.documentElement().firstChildElement(QStringLiteral("session"));
        if (query.namespaceURI() != path) {
            continue;
        }
        const QByteArray request = QByteArray::fromBase64(query.firstChildElement(QStringLiteral("req")).text().toLatin1());
        found += request.contains(sessionId.toUtf8()) ? 1 : 0;
    }
    return found;
}

}  // namespace

// In the security mode: outside it a stored chat is never read here.
class ChatViewRead : public ChatPageTest {
protected:
    ChatViewRead() : ChatPageTest(true) {}
    void SetUp() override {
        ChatPageTest::SetUp();
        window()->showNormal();
        window()->activateWindow();
        ASSERT_TRUE(waitUntil([] { return window()->isActiveWindow(); }, 20000));
    }
    static void open(const QString& peer) {
        mainWidget()->showPeerHistory(peer, QString());
        ASSERT_TRUE(waitUntil([&] { return page()->history() && page()->history()->peerName() == peer; }));
        settle(100);
    }
    // The id of the message the unread bar stands above, empty without one.
    static QString idBelowUnreadBar(const History* history) {
        HistoryItem* bar = history->unreadBar;
        const HistoryItemBlock* block = bar ? bar->block() : nullptr;
        const int at = block ? block->items.indexOf(bar) : -1;
        return at >= 0 && at + 1 < block->items.size() ? block->items.at(at + 1)->id() : QString();
    }
    // The chat with u1002 open (what earlier tests left unread read first),
    // a page's worth of its messages numbered into the ids' pattern come,
    // and the list scrolled up to its top; the list's scroll area.
    static ScrollArea* openScrolledUp(const QString& ids) {
        open(QStringLiteral("u1002"));
        ScrollArea* scroll = page()->scrollArea();
        scroll->scrollToY(scroll->maxScrollTop());
        for (int i = 1; i <= 30; ++i) {
            arrive(QStringLiteral("u1002"), ids.arg(i));
        }
        scroll->scrollToY(0);
        return scroll;
    }
    // A message of the peer arriving as the session files and announces it:
    // counted on the peer first.
    static void arrive(const QString& peer, const QString& id) {
        Xmpp::Message* message = storeMessage(id, peer, peer, false);
        Xmpp::XmppPeerStorage::instance()->peer(peer)->addUnread(1);
        emit Xmpp::XmppManager::instance()->newMessageReceived(message);
    }
};

TEST_F(ChatViewRead, MessagesReadInTheOpenChatClearItsUnreadCountOnTheServerOncePerBurst) {
    open(QStringLiteral("u1002"));
    const QString session = QStringLiteral("u1001_u1002");
    const int before = cleanRequests(*server, session);
    QElapsedTimer clock;
    clock.start();
    for (const char* id : {"read-burst-1", "read-burst-2", "read-burst-3"}) {
        arrive(QStringLiteral("u1002"), QString::fromLatin1(id));
    }
    EXPECT_EQ(page()->history()->unreadCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return cleanRequests(*server, session) > before; }, 10000));
    EXPECT_GE(clock.elapsed(), UnreadCleaner::kDelayMs - 50);
    settle(UnreadCleaner::kDelayMs + 500);
    EXPECT_EQ(cleanRequests(*server, session), before + 1);
}

// Read as it came in, a message is not counted again when the chat's next
// one comes while another chat is open.
TEST_F(ChatViewRead, AMessageReadAsItArrivesIsNotCountedAgainWithTheNext) {
    open(QStringLiteral("u1002"));
    arrive(QStringLiteral("u1002"), QStringLiteral("read-live-1"));
    EXPECT_EQ(Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u1002"))->unreadCount(), 0);
    open(QStringLiteral("u1003"));
    arrive(QStringLiteral("u1002"), QStringLiteral("read-later-1"));
    EXPECT_EQ(Histories::find(QStringLiteral("u1002"))->unreadCount(), 1);
}

// A deleted chat's unread messages are gone with it: its next message
// alone is unread.
TEST_F(ChatViewRead, ADeletedChatCountsOnlyItsNextMessageAsUnread) {
    open(QStringLiteral("u1003"));
    arrive(QStringLiteral("u1002"), QStringLiteral("deleted-unread-1"));
    arrive(QStringLiteral("u1002"), QStringLiteral("deleted-unread-2"));
    ASSERT_EQ(Histories::find(QStringLiteral("u1002"))->unreadCount(), 2);
    mainWidget()->deleteConversation(QStringLiteral("u1002"), false);
    arrive(QStringLiteral("u1002"), QStringLiteral("after-delete-1"));
    EXPECT_EQ(Histories::find(QStringLiteral("u1002"))->unreadCount(), 1);
}

// Unread messages stored before this run, then more that come while another
// chat is open: those alone are what the chat's list holds, and the unread
// bar still stands above the first of them all when the chat opens.
TEST_F(ChatViewRead, TheUnreadBarReachesBackPastWhatCameWhileTheChatWasNotShown) {
    const QString peer = QStringLiteral("u2001");
    open(QStringLiteral("u1003"));
    storeMessage(QStringLiteral("read-before-1"), peer, peer, false)->setReadState(Xmpp::Message::Read);
    for (const char* id : {"stored-unread-1", "stored-unread-2"}) {
        storeMessage(QString::fromLatin1(id), peer, peer, false);
        Xmpp::XmppPeerStorage::instance()->peer(peer)->addUnread(1);
    }
    History* history = Histories::findOrInsert(peer, 0);
    history->setUnreadCount(history->unreadCount() + 2, true);
    arrive(peer, QStringLiteral("came-meanwhile-1"));
    arrive(peer, QStringLiteral("came-meanwhile-2"));
    ASSERT_EQ(history->unreadCount(), 4);
    open(peer);
    ASSERT_TRUE(waitUntil([&] { return history->unreadBar != nullptr; }, 20000));
    EXPECT_EQ(idBelowUnreadBar(history), QStringLiteral("stored-unread-1"));
}

// More came while the chat was not shown than the view holds, and other
// unread messages were stored before: the list shown at first holds only
// what came. Opening reads the chat only once the view is placed, so the bar
// still stands above the first unread message.
TEST_F(ChatViewRead, AChatThatFilledUpWhileNotShownOpensOnItsUnreadBar) {
    const QString peer = QStringLiteral("u2001");
    open(QStringLiteral("u1003"));
    Xmpp::Peer* stored = Xmpp::XmppPeerStorage::instance()->peer(peer);
    History* history = Histories::findOrInsert(peer, 0);
    stored->setUnreadCount(1);
    history->setUnreadCount(1, true);
    storeMessage(QStringLiteral("filled-before-1"), peer, peer, false);
    constexpr int kCame = 30;
    for (int i = 0; i < kCame; ++i) {
        arrive(peer, QStringLiteral("filled-meanwhile-%1").arg(i));
    }
    ASSERT_EQ(history->unreadCount(), kCame + 1);
    open(peer);
    ASSERT_TRUE(waitUntil([&] { return history->unreadBar != nullptr; }, 20000));
    EXPECT_EQ(idBelowUnreadBar(history), QStringLiteral("filled-before-1"));
    EXPECT_EQ(history->unreadCount(), 0);
}

TEST_F(ChatViewRead, InOneColumnTheChatsHeaderLeadsBackToTheList) {
    App::setWideMode(false);
    mainWidget()->applyLayoutMode();
    const auto wide = qScopeGuard([] {
        App::setWideMode(true);
        mainWidget()->applyLayoutMode();
    });
    open(QStringLiteral("u1002"));
    ASSERT_TRUE(page()->isVisible());
    mainWidget()->onTopBarClick();
    EXPECT_TRUE(waitUntil([] { return !page()->history(); }));
    EXPECT_FALSE(page()->isVisible());
    EXPECT_TRUE(mainWidget()->dialogsWidget()->widget()->isVisible());
}

TEST_F(ChatViewRead, ARequestStillWaitingGoesOutWhenAnotherChatOpens) {
    open(QStringLiteral("u1002"));
    const QString session = QStringLiteral("u1001_u1002");
    const int before = cleanRequests(*server, session);
    arrive(QStringLiteral("u1002"), QStringLiteral("read-leave-1"));
    open(QStringLiteral("u1003"));
    EXPECT_TRUE(waitUntil([&] { return cleanRequests(*server, session) == before + 1; }, 5000));
}

TEST_F(ChatViewRead, AMessageOfAChatNotShownClearsNothing) {
    open(QStringLiteral("u1003"));
    const QString session = QStringLiteral("u1001_u1002");
    const int before = cleanRequests(*server, session);
    arrive(QStringLiteral("u1002"), QStringLiteral("read-elsewhere-1"));
    settle(UnreadCleaner::kDelayMs + 800);
    EXPECT_EQ(cleanRequests(*server, session), before);
}

// Messages that came in while the chat was not shown are in its list: the
// list scrolls, and reads them, as it opens. The server still hears that
// they were read, and the unread bar marks where they began.
TEST_F(ChatViewRead, OpeningAChatWithUnreadMessagesClearsItsCountOnTheServer) {
    open(QStringLiteral("u1003"));
    const QString session = QStringLiteral("u1001_u1002");
    // More than the page shows.
    for (int i = 1; i <= 30; ++i) {
        arrive(QStringLiteral("u1002"), QStringLiteral("read-on-open-%1").arg(i));
    }
    History* waiting = Histories::find(QStringLiteral("u1002"));
    ASSERT_NE(waiting, nullptr);
    ASSERT_GT(waiting->unreadCount(), 0);
    ASSERT_FALSE(waiting->blocks.isEmpty());
    const int before = cleanRequests(*server, session);
    open(QStringLiteral("u1002"));
    EXPECT_EQ(page()->history()->unreadCount(), 0);
    ASSERT_NE(waiting->unreadBar, nullptr);
    EXPECT_EQ(idBelowUnreadBar(waiting), QStringLiteral("read-on-open-1"));
    EXPECT_TRUE(waitUntil([&] { return cleanRequests(*server, session) == before + 1; }, 5000));
}

// Messages that come while the user has scrolled up are read once the list
// is scrolled back down to them, and the server hears it as it does for the
// messages read as they came.
TEST_F(ChatViewRead, MessagesThatCameWhileScrolledUpAreReadAtTheBottom) {
    ScrollArea* scroll = openScrolledUp(QStringLiteral("read-below-%1"));
    ASSERT_GT(scroll->maxScrollTop(), 0);
    settle(100);
    for (const char* id : {"came-below-1", "came-below-2", "came-below-3"}) {
        arrive(QStringLiteral("u1002"), QString::fromLatin1(id));
    }
    History* history = page()->history();
    ASSERT_EQ(history->unreadCount(), 3);
    // What was read at the bottom has gone out.
    settle(UnreadCleaner::kDelayMs + 500);
    const QString session = QStringLiteral("u1001_u1002");
    const int before = cleanRequests(*server, session);
    scroll->scrollToY(scroll->maxScrollTop());
    EXPECT_EQ(history->unreadCount(), 0);
    EXPECT_EQ(Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u1002"))->unreadCount(), 0);
    EXPECT_TRUE(waitUntil([&] { return cleanRequests(*server, session) == before + 1; }, 5000));
}

// A reply sent while scrolled up reads the chat, messages that came below
// included: the server hears it as well, or the chat would count them as
// unread again at the next sign-in and on the account's other devices.
TEST_F(ChatViewRead, AReplySentWhileScrolledUpClearsTheCountOnTheServer) {
    ScrollArea* scroll = openScrolledUp(QStringLiteral("replied-above-%1"));
    ASSERT_GT(scroll->maxScrollTop(), 0);
    settle(UnreadCleaner::kDelayMs + 500);
    arrive(QStringLiteral("u1002"), QStringLiteral("replied-below-1"));
    History* history = page()->history();
    ASSERT_EQ(history->unreadCount(), 1);
    const QString session = QStringLiteral("u1001_u1002");
    const int before = cleanRequests(*server, session);
    page()->onSend(QStringLiteral("a reply"), QString(), {}, false);
    EXPECT_EQ(history->unreadCount(), 0);
    EXPECT_TRUE(waitUntil([&] { return cleanRequests(*server, session) == before + 1; }, 5000));
}
