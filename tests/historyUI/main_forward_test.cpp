// Forwarding on the messenger signed in as u1001 to the local organisation
// server, with the real chat page: the targets that refuse a forward, the
// messages that make no copy, the download-first texts, the forwarding bar,
// and three selected messages forwarded through the chooser that reach
// Debian's slixmpp, signed in as u1002, in the order of the chat. Then the
// resend of failed messages, contact cards and the addresses links open.
#include "app/cloud_store_requests.h"
#include "app/interaction_slots.h"
#include "app/media_records.h"
#include "app/window_state.h"
#include "gui/image.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/records/media_records.h"
#include "historyUI/context_actions.h"
#include "historyUI/history_hider.h"
#include "historyUI/history_input_bar.h"
#include "historyUI/history_widget.h"
#include "historyUI/message_field.h"
#include "kxmpp/stream/client_rig.h"
#include "chat_page_fixture.h"
#include "storage/localfilekeys.h"
#include "storage/settingsvalues.h"
#include "support/dev_server.h"
#include "support/test_environment.h"
#include "window/kwindow.h"
#include "window/link_opening.h"
#include "window/main_widget.h"
#include "window/resend_confirm_box.h"
#include "xmpp/model/attachment.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/model/peer.h"
#include "xmpp/store/peerstore.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QScreen>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using Xmpp::Message;

namespace {

Xmpp::XmppPeerStorage* peers() {
    return Xmpp::XmppPeerStorage::instance();
}

Xmpp::XmppMessageStorage* messages() {
    return Xmpp::XmppMessageStorage::instance();
}

// The contents of the peer's messages newer than the one it ended with
// before, oldest first.
QStringList newContents(const QString& peerName, const QString& before) {
    // Walks the chain backwards from the peer's newest message through prev() and prepends, which
    // turns newest first into oldest first. An unknown peer gives an empty list. With an empty
    // "before" the walk runs to the start of the chain.
    QStringList contents;
    Xmpp::Peer* peer = peers()->peer(peerName);
    QString id = peer ? peer->lastMessage() : QString();
    // The id has to be on the chain for the walk to end there. If it is not, the walk goes on to
    // the first message, to an id the store does not know, or to 50 contents, so a long chain
    // still ends.
    while (!id.isEmpty() && id != before && contents.size() < 50) {
        const Message* message = messages()->message(id);
        if (!message) {
            break;
        }
        contents.prepend(message->content());
        id = message->prev();
    }
    return contents;
}

// The marker that newContents() takes as "before". Read it ahead of the action under test, or the
// copies made by that action count as old. It is empty for an unknown peer as for a chat without
// messages.
QString lastOf(const QString& peerName) {
    Xmpp::Peer* peer = peers()->peer(peerName);
    return peer ? peer->lastMessage() : QString();
}

}  // namespace

// Helpers for putting messages into u1003's chat, selecting them and forwarding them. Peers,
// messages, the pressed and context ids and the forwarding set live outside the fixture object, so
// the tests use ids of their own and drop the set they leave waiting.
class MainForward : public ChatPageTest {
protected:
    // GoogleTest calls this static function by name and it hides the base's, so the base's suite
    // teardown runs only because it is called here.
    static void TearDownTestSuite() {
        ChatPageTest::TearDownTestSuite();
        // The shown pictures belong to the shared image cache.
        clearLocalImages();
    }
    // A message of u1003's chat at that minute of the day.
    static Message* source(const QString& id, int minute, int type = Message::Text) {
        // The minute places the message in the chat's order, whatever its id sorts like, and has
        // to lie between 0 and 59. The returned message lets a test replace the "text <id>"
        // content or set a state before the chat is opened.
        Message* message = storeMessage(id, QStringLiteral("u1003"), QStringLiteral("u1003"), false, type);
        message->setTimestamp(QString::number(QDateTime(QDate(2026, 12, 1), QTime(9, minute)).toMSecsSinceEpoch()));
        message->setContent(QStringLiteral("text ") + id);
        return message;
    }
    // The chat of u1003 open with those messages placed in its list.
    static bool openSources(const QStringList& ids) {
        // Opening a chat takes effect later, so the wait covers both the switch to u1003 and the
        // placing of each id in the list. False means that one of the two did not happen in time.
        mainWidget()->showPeerHistory(QStringLiteral("u1003"), QString());
        return waitUntil([&] {
            return page()->history() && page()->history()->peerName() == QStringLiteral("u1003") &&
                   std::all_of(ids.begin(), ids.end(),
                               [](const QString& id) { return page()->list()->placedItem(id) != nullptr; });
        });
    }
    static void select(const QStringList& ids) {
        // Replaces the list's selection with these messages, each selected whole rather than by a
        // range of its text. The ids may come in an order other than the chat's: the forwarding
        // set is put in chat order later.
        HistoryInner::Selection selection;
        for (const QString& id : ids) {
            selection.insert(id, HistoryItem::FullSelection);
        }
        page()->list()->setSelection(selection);
    }
    // The set prepared for the target, then sent into its chat; the
    // contents of the copies, oldest first.
    static QStringList forwardAndSend(const QString& target, App::ForwardWhat what, bool* accepted = nullptr) {
        // Taken before the forward is prepared, so that whatever the send adds to the target chat
        // counts as new.
        const QString before = lastOf(target);
        // The answer covers the preparing step only. A set can be accepted here and still end
        // without a copy once it is sent, as it does for a bot or a channel.
        const bool ok = mainWidget()->prepareForward(target, int(what));
        if (accepted) {
            *accepted = ok;
        }
        // A refused forward is not sent, so its list of copies comes back empty unless the refusal
        // itself put something into the chat.
        if (ok) {
            // The history is looked up by the target's name and not taken from the page, so the
            // send does not have to wait for the page to show that chat.
            mainWidget()->sendForwardingSet(Histories::findOrInsert(target, 0), false);
        }
        // Lets pending events run before the chain is read, so that late additions are seen too.
        settle(50);
        return newContents(target, before);
    }
};

// Each row forwards a selection to one target and compares three results: whether preparing was
// accepted, which box came up, and what arrived in the target's chain.
TEST_F(MainForward, TargetsThatRefuseAForwardAndMessagesThatMakeNoCopy) {
    const QString self = QStringLiteral("u1001");
    Xmpp::User service(Xmpp::XmppManager::customerServiceName());
    peers()->addUser(service, false);
    Xmpp::Bot bot(QStringLiteral("bot_helper"));
    peers()->addBot(bot, false);
    Xmpp::Channel channel(QStringLiteral("channel_news"));
    peers()->addChannel(channel, false);
    // This group and the next one carry the same forbidden state and the same members. They differ
    // in the owner: u1002 here, the signed-in u1001 below, which is what separates "refused" from
    // "may forward".
    Xmpp::Group muted(QStringLiteral("u1001_9"));
    muted.setOwner(QStringLiteral("u1002"));
    muted.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002")});
    muted.setForbiddenState(true);
    peers()->addGroup(muted, false);
    Xmpp::Group mine(QStringLiteral("u1001_8"));
    mine.setOwner(self);
    mine.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002")});
    mine.setForbiddenState(true);
    peers()->addGroup(mine, false);
    // Owned by the signed-in user, so its refusal of texts comes from the voice state and not from
    // the user's rank in the group.
    Xmpp::Group voice(QStringLiteral("u1001_7"));
    voice.setOwner(self);
    voice.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002")});
    voice.setVoiceState(true);
    peers()->addGroup(voice, false);

    source("plain-1", 1);
    source("plain-2", 2);
    source("burn-1", 3)->setBurnType(Message::BurnShould);
    source("vote-1", 4, Message::GroupVote)->setContent(QStringLiteral("{}"));
    // The card needs its JSON in place of the "text card-1" that source() writes. It names u1002
    // as a single contact.
    source("card-1", 5, Message::Card)->setContent(QStringLiteral("{\"card_type\":\"single\",\"name\":\"u1002\"}"));
    // No length and no audio data are set, which makes this the voice message of no length in the
    // table.
    source("voice-0", 6, Message::Audio);
    // No local file is recorded for this image, so the forward finds nothing to send and asks for
    // a download.
    source("photo-1", 7, Message::Image);
    const QStringList all = {"plain-1", "plain-2", "burn-1", "vote-1", "card-1", "voice-0", "photo-1"};
    ASSERT_TRUE(openSources(all));

    struct Case {
        const char* what;
        QStringList selected;
        QString target;
        App::ForwardWhat kind;
        // What prepareForward() answered, apart from the box. The customer service row with a card
        // is accepted and yet ends with a box and no copies.
        bool accepted;
        QString box;
        // Contents expected in the target chat, oldest first. An empty list means that the chain
        // gained nothing.
        QStringList copies;
    };
    using W = App::ForwardWhat;
    const QString cant = QStringLiteral("Sorry, no way to forward here");
    const QString sekro = QStringLiteral(
        "Selected message contain file or card, the message cannot be forwarded to Velk Sekro, please choose the "
        "forwarded message again!");
    // Messages that make no copy are left out one by one: burn-1, vote-1 and plain-2 give just
    // "text plain-2". A card for customer service stops the whole set instead: plain-1 with card-1
    // gives nothing, not even the text.
    const Case cases[] = {
        {"a muted group refuses a member", {"plain-1"}, "u1001_9", W::SelectedMessages, false, cant, {}},
        {"its owner may forward", {"plain-1"}, "u1001_8", W::SelectedMessages, true, "", {"text plain-1"}},
        {"a voice-only group takes only voice messages", {"plain-1"}, "u1001_7", W::SelectedMessages, false, cant, {}},
        {"nor a pressed message", {"plain-1"}, "u1001_7", W::PressedMessage, false, cant, {}},
        {"burn and vote make no copy, and no box", {"burn-1", "vote-1", "plain-2"}, "u1002", W::SelectedMessages, true,
         "", {"text plain-2"}},
        {"customer service refuses a card as a whole", {"plain-1", "card-1"}, Xmpp::XmppManager::customerServiceName(),
         W::SelectedMessages, true, sekro, {}},
        {"customer service takes texts", {"plain-1", "plain-2"}, Xmpp::XmppManager::customerServiceName(),
         W::SelectedMessages, true, "", {"text plain-1", "text plain-2"}},
        {"a bot drops the set", {"plain-1"}, "bot_helper", W::SelectedMessages, true, "", {}},
        {"a channel drops the set", {"plain-1"}, "channel_news", W::SelectedMessages, true, "", {}},
        {"a voice message of no length makes no copy", {"voice-0"}, "u1002", W::SelectedMessages, true, "", {}},
        {"a photo never downloaded", {"photo-1"}, "u1002", W::SelectedMessages, true,
         "Please download the message before transition", {}},
        {"the same into the own chat", {"photo-1"}, self, W::SelectedMessages, true,
         "Please download the message before collecting", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An accepted forward leaves the page on its target, so u1003's chat is opened again
        // before the selection is set in its list.
        openSources(all);
        select(c.selected);
        // Only the pressed-message row reads this id; the selection rows go by the list's
        // selection.
        App::setPressItemId(c.selected.first());
        bool accepted = false;
        const QStringList copies = forwardAndSend(c.target, c.kind, &accepted);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(takeShownBoxText(), c.box);
        EXPECT_EQ(copies, c.copies);
        // After an accepted forward the set has to be used up, even where no copy was made, as for
        // the bot. A refused row passes here in either case; the next test looks at what a refusal
        // leaves.
        EXPECT_TRUE(mainWidget()->forwardingSet().isEmpty() || !c.accepted);
        // Keeps one row's set from being sent along with the next.
        mainWidget()->dropForwardingSet();
    }
    // The pressed id is shared by the whole process, so it is cleared for the tests that follow.
    App::setPressItemId(QString());
}

// A voice-only group refuses a selection holding a text only once it has
// gathered it: what it refused goes nowhere, neither into the chat the user
// writes in next nor into its bar.
TEST_F(MainForward, MessagesAVoiceOnlyGroupRefusedDoNotFollowTheNextText) {
    Xmpp::Group voice(QStringLiteral("u1001_6"));
    voice.setOwner(QStringLiteral("u1001"));
    voice.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002")});
    voice.setVoiceState(true);
    peers()->addGroup(voice, false);
    source("refused-1", 40);
    source("refused-2", 41);
    ASSERT_TRUE(openSources({"refused-1", "refused-2"}));
    select({"refused-1", "refused-2"});
    EXPECT_FALSE(mainWidget()->prepareForward(QStringLiteral("u1001_6"), int(App::ForwardWhat::SelectedMessages)));
    EXPECT_EQ(takeShownBoxText(), QStringLiteral("Sorry, no way to forward here"));
    EXPECT_TRUE(mainWidget()->forwardingSet().isEmpty());
    QString from, text;
    // False means that the bar has nothing to name, which has to agree with both the empty set and
    // the hidden bar.
    EXPECT_FALSE(mainWidget()->forwardingBarInfo(from, text));
    EXPECT_FALSE(page()->inputBar()->forwardingShown());

    const QString before = lastOf(QStringLiteral("u1003"));
    History* open = page()->history();
    // The refusal must not have switched the page to the group: the user is still in u1003's chat,
    // and the next text goes there.
    ASSERT_TRUE(open && open->peerName() == QStringLiteral("u1003"));
    EXPECT_TRUE(mainWidget()->sendMessage(open, QStringLiteral("next words"), QString(), {}, false));
    settle(50);
    // The list is compared whole. A leftover set would show here as "text refused-1" or "text
    // refused-2" beside the typed words.
    EXPECT_EQ(newContents(QStringLiteral("u1003"), before), QStringList{QStringLiteral("next words")});
}

// The minutes give the chat order zz-first, aa-second, mm-third, while sorting the ids as text
// gives aa-second, mm-third, zz-first. An order taken from the ids would therefore fail.
TEST_F(MainForward, TheBarNamesTheSendersAndTheCopiesFollowTheChatOrder) {
    // Ids whose text order is not the chat's.
    source("zz-first", 10);
    source("aa-second", 11);
    source("mm-third", 12);
    ASSERT_TRUE(openSources({"zz-first", "aa-second", "mm-third"}));
    // Selected in the text order of the ids, so the chat order expected below cannot come from the
    // order of selecting.
    select({"aa-second", "mm-third", "zz-first"});
    ASSERT_TRUE(mainWidget()->prepareForward(QStringLiteral("u1002"), int(App::ForwardWhat::SelectedMessages)));
    EXPECT_EQ(mainWidget()->forwardingSet(), (QStringList{"zz-first", "aa-second", "mm-third"}));
    // Preparing the forward also opens the target's chat, and the bar checked next belongs to that
    // chat's input.
    ASSERT_TRUE(waitUntil([] { return page()->history() && page()->history()->peerName() == "u1002"; }));
    EXPECT_TRUE(page()->inputBar()->forwardingShown());
    QString from, text;
    ASSERT_TRUE(mainWidget()->forwardingBarInfo(from, text));
    EXPECT_EQ(text, QStringLiteral("3 forwarded messages"));
    // Only that senders are named is checked; how their names are put together is left open.
    EXPECT_FALSE(from.isEmpty());

    // Escape in the field gives the forward up.
    page()->inputBar()->setForwarding(from, text);
    // The key goes to the message field itself, which has to pass the Escape on to the waiting
    // forward: both the set and the bar must go.
    QTest::keyClick(page()->inputBar()->field(), Qt::Key_Escape);
    EXPECT_TRUE(mainWidget()->forwardingSet().isEmpty());
    EXPECT_FALSE(page()->inputBar()->forwardingShown());

    // The context message alone: its own preview is the second line.
    App::setContextMessageId(QStringLiteral("aa-second"));
    // The page shows u1002 by now while aa-second belongs to u1003's chat, so the message has to
    // be found by its id and not in the shown list. With one message the bar shows its text
    // instead of a count.
    ASSERT_TRUE(mainWidget()->prepareForward(QStringLiteral("u1002"), int(App::ForwardWhat::ContextMessage)));
    ASSERT_TRUE(mainWidget()->forwardingBarInfo(from, text));
    EXPECT_EQ(text, QStringLiteral("text aa-second"));
    mainWidget()->dropForwardingSet();
}

// The target chat opens where its counted unread messages start: older
// history the server filed stays unread on the chain without being counted,
// and the chat does not jump back to it.
TEST_F(MainForward, TheTargetChatOpensAtItsCountedUnreadMessages) {
    const QString target = QStringLiteral("u2001");
    // Dated 2 November, a month before the messages of source(), and received, so it stands as
    // unread on the chain.
    Message* old = storeMessage(QStringLiteral("filed-long-ago"), target, target, false);
    old->setTimestamp(QString::number(QDateTime(QDate(2026, 11, 2), QTime(8, 0)).toMSecsSinceEpoch()));
    source("forwarded-on", 30);
    ASSERT_TRUE(openSources({"forwarded-on"}));
    App::setContextMessageId(QStringLiteral("forwarded-on"));
    Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(target);
    // Takes the message out of the count while it stays unread on the chain, which is the state
    // under test.
    peer->setUnreadCount(0);
    // The precondition: the chain alone would point to the old message. Without it the empty id
    // expected below would prove nothing.
    ASSERT_EQ(peer->firstUnreadMessage(), QStringLiteral("filed-long-ago"));
    ASSERT_TRUE(mainWidget()->prepareForward(target, int(App::ForwardWhat::ContextMessage)));
    ASSERT_TRUE(waitUntil([&] { return page()->history() && page()->history()->peerName() == target; }));
    // With a count of 0 the chat opens at no particular message, although the chain has an unread
    // one.
    EXPECT_TRUE(page()->currentMessageId().isEmpty());
    mainWidget()->dropForwardingSet();

    // One new message counted: the chat opens at it.
    mainWidget()->showPeerHistory(QStringLiteral("u1003"), QString());
    // Stored while another chat is open, so that the target has to be opened anew and works out
    // its starting place again.
    storeMessage(QStringLiteral("new-since"), target, target, false);
    // Two messages are now unread on the chain and one is counted. Counting one back from the
    // newest gives new-since; starting from the chain's first unread would give filed-long-ago.
    peer->setUnreadCount(1);
    ASSERT_TRUE(mainWidget()->prepareForward(target, int(App::ForwardWhat::ContextMessage)));
    ASSERT_TRUE(waitUntil([&] { return page()->history() && page()->history()->peerName() == target; }));
    EXPECT_EQ(page()->currentMessageId(), QStringLiteral("new-since"));
    mainWidget()->dropForwardingSet();
}

// "Store Message" on a message of another chat: a copy goes into the
// account's own chat and, once the server has it, into the collected items'
// category of the cloud notebook.
TEST_F(MainForward, AStoredMessageGoesAsACopyIntoTheCloudNotebook) {
    const QString self = QStringLiteral("u1001");
    source("to-keep", 20);
    ASSERT_TRUE(openSources({"to-keep"}));
    const QString before = lastOf(self);
    App::setContextMessageId(QStringLiteral("to-keep"));
    // The action works on the context message id set just before, as the menu entry does after a
    // right click.
    ContextActions::instance().trigger(ContextAction::StoreToCloud);
    // The copy is in the own chat as soon as the action returns. Only the filing in the notebook
    // has to wait for the server.
    EXPECT_EQ(newContents(self, before), QStringList{QStringLiteral("text to-keep")});
    const QString copy = lastOf(self);
    // The copy has an id of its own, and the original still belongs to u1003's chat: storing
    // copies the message and does not move it.
    ASSERT_NE(copy, QStringLiteral("to-keep"));
    EXPECT_EQ(messages()->message(QStringLiteral("to-keep"))->with(), QStringLiteral("u1003"));
    qint64 seq = -1;
    // The number stays below 0 until the server has the copy. The condition also keeps it in seq,
    // because the notebook's category is searched by that number and not by the message id.
    ASSERT_TRUE(waitUntil([&] { return (seq = serverSeqOf(*server, copy)) >= 0; }, 20000));
    EXPECT_TRUE(waitUntil([&] { return filedInCloudCategory(*server, self, App::kCollectedCloudCategory, seq); },
                          20000));
    // The answer -1 says that no request is left for this copy: it was taken when the message was
    // filed. A request still waiting would return its category here.
    EXPECT_EQ(App::takeCloudStoreRequest(copy, false), -1);
}

TEST_F(MainForward, ADropOfForwardDataOnARowForwardsThePressedMessage) {
    source("drop-1", 20);
    ASSERT_TRUE(openSources({"drop-1"}));
    // The dropped data carries a format name and the byte "1" but no message id, so the pressed id
    // has to be set before the drop.
    App::setPressItemId(QStringLiteral("drop-1"));
    QMimeData data;
    data.setData(QStringLiteral("application/x-kd-forward-pressed"), "1");
    mainWidget()->dropOnChat(QStringLiteral("u1002"), &data);
    // Checked without waiting: the drop prepares the forward before it returns, just as a choice
    // in the chooser would.
    EXPECT_EQ(mainWidget()->forwardingSet(), QStringList{"drop-1"});
    mainWidget()->dropForwardingSet();
    App::setPressItemId(QString());
}

// An article message that a friend sent shows only its first article, so its
// copy carries that one, whatever else the friend put into the content; a
// channel's own message lists all of its articles, and each goes on.
TEST_F(MainForward, AnArticleMessageGoesOnWithTheArticlesItsChatShows) {
    Xmpp::Channel channel(QStringLiteral("posts"));
    peers()->addChannel(channel, false);
    peers()->addChannelId(QStringLiteral("posts"), false);
    // Each expected copy is a JSON array holding one article, also where the source's array holds
    // two.
    const QString first = QStringLiteral("[{\"article_id\":\"a-1\",\"title\":\"first\"}]");
    const QString second = QStringLiteral("[{\"article_id\":\"a-2\",\"title\":\"second\"}]");
    const QString both =
        QStringLiteral("[{\"article_id\":\"a-1\",\"title\":\"first\"},{\"article_id\":\"a-2\",\"title\":\"second\"}]");
    source("article-of-friend", 45, Message::ChannelArticle)->setContent(both);
    // Built by hand because source() files its messages under u1003, and this one has to belong to
    // the channel's own chat. The chat type and the sender set it apart from the friend's message,
    // whose content is the same.
    auto* post = new Message(QStringLiteral("article-of-channel"));
    post->setWith(QStringLiteral("posts"));
    post->setSrc(QStringLiteral("posts"));
    post->setChatType(Message::ChannelChat);
    post->setType(Message::ChannelArticle);
    post->setDir(Message::Recv);
    post->setTimestamp(QString::number(QDateTime::currentMSecsSinceEpoch()));
    post->setContent(both);
    messages()->addMessage(QStringLiteral("posts"), post);

    struct Case {
        const char* what;
        QString chat;
        QString id;
        QStringList copies;
    };
    // Both rows start from the same two articles. The friend's message goes on as one copy with
    // a-1, the channel's as two copies with a-1 and a-2.
    const Case cases[] = {
        {"a friend's article message", "u1003", "article-of-friend", {first}},
        {"a channel's post", "posts", "article-of-channel", {first, second}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mainWidget()->showPeerHistory(c.chat, QString());
        // Waits until the message is placed in its own chat's list, so the forward starts from a
        // message that the user could see.
        ASSERT_TRUE(waitUntil([&] {
            return page()->history() && page()->history()->peerName() == c.chat &&
                   page()->list()->placedItem(c.id) != nullptr;
        }));
        App::setContextMessageId(c.id);
        // Copies made within one millisecond may take either order.
        QStringList copies = forwardAndSend(QStringLiteral("u1002"), App::ForwardWhat::ContextMessage);
        // The expected lists are written in sorted order, a-1 before a-2, so sorting makes the
        // comparison independent of the order of arrival.
        copies.sort();
        EXPECT_EQ(copies, c.copies);
        mainWidget()->dropForwardingSet();
    }
    App::setContextMessageId(QString());
}

// u1002 on slixmpp signs in and writes, then waits for three messages from u1001;
// the messenger forwards three selected messages through the chooser.
TEST_F(MainForward, ThreeSelectedMessagesReachTheSecondClientInChatOrder) {
    // By minute the chat order is y-first (30), z-second (31), x-third (32), which is neither the
    // order of storing nor that of the ids as text.
    source("x-third", 32);
    source("y-first", 30);
    source("z-second", 31);
    // The time in milliseconds makes the id new in each run, so the "sent" line waited for below
    // belongs to this run.
    const QString hello = QStringLiteral("hello-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QProcess peer;
    // Error output of the script lands in the same text, which the assertions print when they
    // fail.
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {TestEnvironment::sourceDir() + QStringLiteral("/tests/xmpp/session/slixmpp_friend.py"),
                QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                QString::number(server->port()), QStringLiteral("--jid"),
                QStringLiteral("u1002@%1/slixmpp").arg(server->domain()), QStringLiteral("--password"),
                QStringLiteral("demo-1002"), QStringLiteral("--ca"), server->certificatePath(),
                QStringLiteral("--peer"), QStringLiteral("u1001@") + server->domain(), QStringLiteral("--id"), hello, QStringLiteral("--text"),
                QStringLiteral("ready"), QStringLiteral("--expect"), QStringLiteral("3"), QStringLiteral("--timeout"),
                QStringLiteral("60")});
    ASSERT_TRUE(peer.waitForStarted(10000));
    // Signed in and listening once its own message is out.
    QString output;
    // Also ends when the script exits, so a failed start or sign-in shows at once and not after 40
    // seconds. The assertion after it tells the two endings apart.
    ASSERT_TRUE(waitUntil(
        [&] {
            output += QString::fromUtf8(peer.readAll());
            return output.contains(QStringLiteral("sent ") + hello) || peer.state() == QProcess::NotRunning;
        },
        40000));
    ASSERT_TRUE(output.contains(QStringLiteral("sent ") + hello)) << output.toStdString();

    ASSERT_TRUE(openSources({"x-third", "y-first", "z-second"}));
    select({"x-third", "y-first", "z-second"});
    // Takes the way of the selection's Forward button: this opens the chooser, and nothing is
    // prepared until a peer has been chosen and confirmed.
    page()->selectionAction(App::ChatPagePart::SelectionAction::Forward);
    auto* chooser = dynamic_cast<HistoryHider*>(mainWidget()->forwardChooser());
    ASSERT_TRUE(chooser);
    // Choosing a peer only offers it. The forward goes ahead after the question is confirmed.
    mainWidget()->choosePeer(QStringLiteral("u1002"), QString());
    EXPECT_EQ(chooser->offeredPeer(), QStringLiteral("u1002"));
    // The wide window asks within the chooser and takes Return, the narrow one asks in a box of
    // its own. Both ways have to end in the same state below.
    if (App::wideMode()) {
        EXPECT_EQ(chooser->questionText().left(11), QStringLiteral("Forward to "));
        QTest::keyClick(chooser, Qt::Key_Return);
    } else {
        ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }));
        confirmShownBox();
    }
    ASSERT_TRUE(waitUntil([] { return page()->history() && page()->history()->peerName() == "u1002"; }));
    EXPECT_FALSE(mainWidget()->forwardChooser());
    EXPECT_TRUE(page()->inputBar()->forwardingShown());
    // Nothing has been typed, so this sends the forwarding set alone, and the bar goes with it.
    page()->inputBar()->send();
    EXPECT_FALSE(page()->inputBar()->forwardingShown());

    // The script ends by itself after its three messages or at its own 60 second limit. Its exit
    // code then says whether the three came.
    ASSERT_TRUE(waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 60000));
    // Output written just before the exit is still waiting in the process object, and the last
    // "received" line may be in it.
    output += QString::fromUtf8(peer.readAll());
    EXPECT_EQ(peer.exitCode(), 0) << output.toStdString();
    QStringList bodies;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("received "))) {
            // Skips the first four words of the line and keeps the rest whole, since a body such
            // as "text y-first" has a space in it.
            bodies << line.section(QLatin1Char(' '), 4);
        }
    }
    EXPECT_EQ(bodies, (QStringList{"text y-first", "text z-second", "text x-third"})) << output.toStdString();
}

namespace {

// xdotool on the test's X screen; false when it could not run.
bool xdotool(const QStringList& arguments) {
    // Blocks until the program ends. A program that cannot be started or that crashes gives a
    // negative code, so it counts as false like a failed run.
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QString screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
    // Saving a picture does not create its folder.
    QDir().mkpath(folder);
    const QString scale = qEnvironmentVariable("TVX_SCREEN_SCALE", QStringLiteral("100"));
    // The scale is part of the name, so runs at different scales keep separate pictures:
    // "forwarding-bar" without the variable set becomes forwarding-bar-100.png.
    return QStringLiteral("%1/%2-%3.png").arg(folder, name, scale);
}

}  // namespace

// On the X screen: the context menu by a real right click, the chooser
// with its question, and the forwarding bar, each pictured.
TEST_F(MainForward, OnAScreenTheMenuTheChooserAndTheBarShow) {
    // xdotool drives a real X server; on another platform its clicks would not reach this window.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "pictures are taken on the X screen only";
    }
    window()->resize(1000, 800);
    window()->show();
    // Positions on the screen and real clicks mean something only once the window is shown there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    source("shot-1", 40);
    source("shot-2", 41)->setContent(QStringLiteral("see https://example.org/plan for the plan"));
    ASSERT_TRUE(openSources({"shot-1", "shot-2"}));
    // Scrolls to the newest messages, so that the row clicked below lies in the visible part of
    // the list.
    page()->historyToEnd();
    settle(300);

    HistoryItem* item = page()->list()->placedItem(QStringLiteral("shot-2"));
    ASSERT_TRUE(item);
    // A third of the way across and half way down the row, in the list's own coordinates. xdotool
    // needs them as screen coordinates, hence the mapping after it.
    const QPoint inList(page()->list()->width() / 3, page()->list()->itemTop(item) + item->height / 2);
    const QPoint global = page()->list()->mapToGlobal(inList);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "3"}));
    ASSERT_TRUE(waitUntil([] { return qApp->activePopupWidget() || !qApp->topLevelWidgets().isEmpty(); }));
    settle(500);
    // The real click set this id, which shows that it hit the row of shot-2 and not its neighbour.
    EXPECT_EQ(App::contextMessageId(), QStringLiteral("shot-2"));
    // 300 pixels more on the right, because a menu opened near the edge may reach beyond the
    // window.
    const QRect area = window()->frameGeometry().adjusted(0, 0, 300, 0);
    // Taken from the screen: the menu is a window of its own and would be missing from a grab of
    // the main window. The later pictures show parts of the main window, so a grab does for them.
    EXPECT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                    .save(screenshot(QStringLiteral("chat-context-menu"))));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    settle(300);

    select({"shot-1", "shot-2"});
    page()->selectionAction(App::ChatPagePart::SelectionAction::Forward);
    ASSERT_TRUE(mainWidget()->forwardChooser());
    mainWidget()->choosePeer(QStringLiteral("u1002"), QString());
    settle(300);
    EXPECT_TRUE(window()->grab().save(screenshot(QStringLiteral("forward-chooser"))));
    if (App::wideMode()) {
        auto* chooser = dynamic_cast<HistoryHider*>(mainWidget()->forwardChooser());
        ASSERT_TRUE(chooser);
        // The send button is found by its place, as the rightmost shown child of the chooser, and
        // is then clicked with the real pointer.
        QWidget* send = rightmostShownChild(chooser);
        ASSERT_TRUE(send);
        const QPoint at = send->mapToGlobal(send->rect().center());
        ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
    } else {
        ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }));
        confirmShownBox();
    }
    ASSERT_TRUE(waitUntil([] { return page()->inputBar()->forwardingShown(); }));
    settle(500);
    EXPECT_TRUE(window()->grab().save(screenshot(QStringLiteral("forwarding-bar"))));
    // The set is pictured and not sent, so it has to be dropped before another test sends
    // something.
    mainWidget()->dropForwardingSet();
}

TEST_F(MainForward, TheResendQuestionNamesItsMessageOnce) {
    struct Case {
        const char* what;
        bool target;
        bool confirm;
        QStringList reported;
    };
    // The row without a target still reports once, with both names empty: "" and "" joined by a
    // space give " ". A cancelled box reports nothing.
    const Case cases[] = {
        {"confirmed", true, true, {"u1002 m-1"}},
        {"cancelled", true, false, {}},
        {"never given a target", false, true, {" "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* box = new ResendComfirmBox(QStringLiteral("Resend This Message?"), QString(), QString());
        if (c.target) {
            box->setTarget(QStringLiteral("u1002"), QStringLiteral("m-1"));
        }
        QStringList reported;
        // The signal has more than one form, so the one with peer and message id is picked by its
        // argument types. The lambda writes into this row's list, which has to outlive the box's
        // last report.
        QObject::connect(box, qOverload<const QString&, const QString&>(&ResendComfirmBox::confirmed),
                         [&](const QString& peer, const QString& id) { reported << peer + QLatin1Char(' ') + id; });
        window()->showLayer(box);
        settle(50);
        if (c.confirm) {
            // Confirmed twice with no events in between, as a fast double click would do it. The
            // report must still come once.
            box->onConfirm();
            box->onConfirm();
        } else {
            box->onCancel();
        }
        settle(50);
        EXPECT_EQ(reported, c.reported);
        // Hides the layer and lets its events run before the next row shows a new box.
        window()->hideLayer(true);
        settle(50);
    }
}

TEST_F(MainForward, AFailedMessageGoesAgainOnceItsCopyIsOnItsWay) {
    const QString peer = QStringLiteral("u1002");
    Message* target = storeMessage("re-target", peer, peer, false);
    Message* text = storeMessage("re-text", peer, QStringLiteral("u1001"), true);
    text->setContent(QStringLiteral("try again"));
    // The failed state is what allows a resend; the last step of this test shows that a message in
    // another state is left alone.
    text->setState(Message::Error);
    // The quoted message and the reply mark have to pass to the copy. They are compared below by
    // the target's id.
    Xmpp::Attachment quote;
    quote.rMsgUid = target->uniqueId();
    text->setAttachment(quote);
    text->setReplyInfo(true);
    Message* share = storeMessage("re-share", peer, QStringLiteral("u1001"), true, Message::Share);
    share->setContent(QStringLiteral("{\"vk_share_web_url\":\"https://example.org/a\",\"title\":\"A\"}"));
    share->setState(Message::Error);
    // No audio data is stored under this id, which leads to the notice near the end of the test.
    Message* voice = storeMessage("re-voice", peer, QStringLiteral("u1001"), true, Message::Audio);
    voice->setState(Message::Error);

    // While another chat shows, the text does not go and stays.
    mainWidget()->showPeerHistory(QStringLiteral("u1003"), QString());
    ASSERT_TRUE(waitUntil([] { return page()->history() && page()->history()->peerName() == "u1003"; }));
    mainWidget()->resendFailedMsg(peer, "re-text");
    settle(100);
    EXPECT_TRUE(messages()->message("re-text"));

    mainWidget()->showPeerHistory(peer, QString());
    ASSERT_TRUE(waitUntil([&] { return page()->history() && page()->history()->peerName() == peer; }));
    QString before = lastOf(peer);
    // This way asks first and resends after the answer, while resendFailedMsg() used above and
    // below goes ahead without a question.
    mainWidget()->confirmResend(peer, "re-text");
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }));
    EXPECT_EQ(shownBoxText(), QStringLiteral("Resend This Message?"));
    confirmShownBox();
    // The failed text disappears once its copy is on its way, so its absence is the sign that the
    // resend went through.
    ASSERT_TRUE(waitUntil([] { return !messages()->message("re-text"); }));
    const QStringList afterText = newContents(peer, before);
    ASSERT_FALSE(afterText.isEmpty());
    // Only the last content is compared, because other messages of this chat may also lie after
    // the marker.
    EXPECT_EQ(afterText.last(), QStringLiteral("try again"));
    const Message* copy = messages()->message(lastOf(peer));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->replyInfo());
    EXPECT_EQ(copy->attachment().rMsgUid, target->uniqueId());

    // A share copy stands beside the failed one.
    before = lastOf(peer);
    mainWidget()->resendFailedMsg(peer, "re-share");
    EXPECT_TRUE(waitUntil([&] { return lastOf(peer) != before; }));
    EXPECT_TRUE(messages()->message("re-share"));
    // One new message and no more: the copy of the share, with the same JSON as the failed one,
    // which is still in the store.
    EXPECT_EQ(newContents(peer, before), QStringList{share->content()});

    // A voice message without its data: the notice, and it stays.
    mainWidget()->resendFailedMsg(peer, "re-voice");
    EXPECT_EQ(takeShownBoxText(), QStringLiteral("Could not resend this audio"));
    EXPECT_TRUE(messages()->message("re-voice"));

    // A message that is no longer failed does not go again.
    before = lastOf(peer);
    mainWidget()->resendFailedMsg(peer, "re-target");
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a wrong
    // resend time to show.
    settle(100);
    EXPECT_FALSE(newContents(peer, before).contains(target->content()));
}

TEST_F(MainForward, ResentMediaKeepTheirReplyTargetAndAPhotoComesFromItsThumbnailFile) {
    const QString peer = QStringLiteral("u1002");
    mainWidget()->showPeerHistory(peer, QString());
    ASSERT_TRUE(waitUntil([&] { return page()->history() && page()->history()->peerName() == peer; }));
    Message* target = storeMessage("rm-target", peer, peer, false);
    Xmpp::Attachment quote;
    quote.rMsgUid = target->uniqueId();

    Message* voice = storeMessage("rm-voice", peer, QStringLiteral("u1001"), true, Message::Audio);
    // The length is set before the attachment is handed to the voice message. The same object then
    // serves the photo, with the same reply target.
    quote.audioLength = 2;
    voice->setAttachment(quote);
    voice->setReplyInfo(true);
    voice->setState(Message::Error);
    // The record is found by the message's id. With 2000 bytes of data and a length the voice
    // message can go again, unlike re-voice in the test above.
    AudioRecord* audio = App::audioRecordById("rm-voice");
    audio->duration = 2;
    audio->data = QByteArray(2000, '\x11');

    QTemporaryDir dir;
    const QString thumbPath = dir.filePath(QStringLiteral("thumb.jpg"));
    QImage thumb(64, 48, QImage::Format_RGB32);
    thumb.fill(Qt::darkCyan);
    ASSERT_TRUE(thumb.save(thumbPath, "JPG"));
    Message* photo = storeMessage("rm-photo", peer, QStringLiteral("u1001"), true, Message::Image);
    photo->setAttachment(quote);
    photo->setReplyInfo(true);
    photo->setState(Message::Error);
    // The key is the message id followed by "thumb". No file is recorded for the photo itself, so
    // the thumbnail is what the resend has to send.
    Local::setLocalFilePath(QStringLiteral("rm-photothumb"), LocalFileRecord::fromPath(thumbPath));

    for (const char* id : {"rm-voice", "rm-photo"}) {
        SCOPED_TRACE(id);
        const QString before = lastOf(peer);
        mainWidget()->resendFailedMsg(peer, id);
        ASSERT_TRUE(waitUntil([&] { return lastOf(peer) != before; }, 20000));
        const Message* copy = messages()->message(lastOf(peer));
        ASSERT_TRUE(copy);
        // The original may have been removed by now, so its type is read only while the store
        // still has it.
        EXPECT_EQ(copy->type(), messages()->message(id) ? messages()->message(id)->type() : copy->type());
        EXPECT_TRUE(copy->replyInfo());
        EXPECT_EQ(copy->attachment().rMsgUid, target->uniqueId());
        // A media message that was resent leaves the chat, as a text does and a share does not.
        EXPECT_TRUE(waitUntil([&] { return !messages()->message(id); }));
        // Its upload ends before the test does: the item takes its result.
        const QString copyId = copy->uniqueId();
        EXPECT_TRUE(waitUntil(
            [&] {
                // Looked up anew by id on each pass, since the message may go while events run. A
                // missing message ends the wait just like a finished upload. The thumbnail's
                // folder is deleted when the test returns, so the upload must not outlast it.
                const Message* sent = messages()->message(copyId);
                return !sent || sent->state() != Message::Inprogress;
            },
            30000));
        settle(200);
    }
}

TEST_F(MainForward, AGroupsCardNamesTheGroup) {
    mainWidget()->showPeerHistory(QStringLiteral("u1002"), QString());
    ASSERT_TRUE(waitUntil([] { return page()->history() && page()->history()->peerName() == "u1002"; }));
    Xmpp::Group group(QStringLiteral("u1001_6"));
    group.setNickname(QStringLiteral("Planning"));
    peers()->addGroup(group, false);
    const QString before = lastOf(QStringLiteral("u1002"));
    // The card goes into the chat on the page, u1002's, and describes the peer passed as the
    // second argument.
    ASSERT_TRUE(mainWidget()->sendCard(page()->history(), peers()->peer(QStringLiteral("u1001_6")), false));
    const QStringList cards = newContents(QStringLiteral("u1002"), before);
    // Exactly one message, there as soon as sendCard() returns.
    ASSERT_EQ(cards.size(), 1);
    const QJsonObject card = QJsonDocument::fromJson(cards.first().toUtf8()).object();
    EXPECT_EQ(card.value("card_type").toString(), QStringLiteral("group"));
    EXPECT_EQ(card.value("name").toString(), QStringLiteral("u1001_6"));
    EXPECT_EQ(card.value("nickname").toString(), QStringLiteral("Planning"));

    // A bot that does not share itself makes no card.
    Xmpp::Bot bot(QStringLiteral("bot_private"));
    bot.setIsPublic(false);
    peers()->addBot(bot, false);
    EXPECT_FALSE(mainWidget()->sendCard(page()->history(), peers()->peer(QStringLiteral("bot_private")), false));
}

TEST(LinkOpening, FileExtensionsAreTheLastSegmentsWhole) {
    // The extension is read from the last segment of the path, without regard to case and without
    // the query: sheet.xlsx?version=2 counts as xlsx. The end of a host name is not an extension,
    // nor is a dot in an earlier segment, as in file.pdf/view.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/report.pdf", true},
        {"https://example.org/REPORT.PDF", true},
        {"https://example.org/picture.PNG", true},
        {"https://example.org/sheet.xlsx?version=2", true},
        {"https://example.org/backup.tar.gz", true},
        {"https://example.in", false},
        {"https://example.co/", false},
        {"https://example.org/docs/", false},
        {"https://example.org/a.d", false},
        {"https://example.org/trailing.", false},
        {"https://example.org/pdf", false},
        {"https://example.org/file.pdf/view", false},
    };
    for (const auto& [link, known] : cases) {
        SCOPED_TRACE(link);
        EXPECT_EQ(LinkOpening::hasKnownFileExtension(QString::fromLatin1(link)), known);
    }
}

TEST(LinkOpening, TheArticlePageCarriesItsIdAndTheUserEncoded) {
    // The user name holds "&" and "=", which would split the query if they were put in as they
    // are.
    const QUrl url = LinkOpening::articleOutsideUrl(QStringLiteral("app.example.org"), 8443, QStringLiteral("A-17_b"),
                                                    QStringLiteral("u1001&x=1"));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("app.example.org"));
    EXPECT_EQ(url.port(), 8443);
    EXPECT_EQ(url.path(), QStringLiteral("/app/show_article"));
    const QUrlQuery query(url);
    // Two items and no third: the "x=1" within the user name has not become a parameter of its
    // own.
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("article_id")), QStringLiteral("A-17_b"));
    // The name is written as base64 and then as hex, so the decoding runs the other way round. Hex
    // digits need no escaping in a query.
    const QByteArray user = QByteArray::fromBase64(QByteArray::fromHex(query.queryItemValue("username").toLatin1()));
    EXPECT_EQ(QString::fromUtf8(user), QStringLiteral("u1001&x=1"));
    // Ids that are empty or hold characters with a meaning in an address give an invalid URL and
    // are not escaped. "1&username=eve" would otherwise bring in a second username. Letters,
    // digits, "-" and "_" pass, as A-17_b shows above.
    for (const char* bad : {"", "1&username=eve", "../x", "a b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(LinkOpening::articleOutsideUrl(QStringLiteral("app.example.org"), 443, QString::fromLatin1(bad),
                                                    QStringLiteral("u1001"))
                         .isValid());
    }
}

// The profile's share form: the chosen chat gets the peer's card.
TEST_F(MainForward, TheShareFormSendsThePeersCardToTheChosenChat) {
    // Made with a peer's name, the chooser shares that peer's contact card and takes no message
    // from a selection.
    auto* chooser = new HistoryHider(mainWidget(), QStringLiteral("u1003"));
    ASSERT_TRUE(chooser->hasContent());
    mainWidget()->showForwardLayer(chooser);
    ASSERT_EQ(mainWidget()->forwardChooser(), chooser);
    mainWidget()->choosePeer(QStringLiteral("u1002"), QString());
    EXPECT_TRUE(chooser->questionText().startsWith(QStringLiteral("Share contact to friend ")))
        << chooser->questionText().toStdString();
    const QString before = lastOf(QStringLiteral("u1002"));
    // Confirms the offered peer directly on the chooser, which sends the card and then closes.
    chooser->forward();
    ASSERT_TRUE(waitUntil([] { return !mainWidget()->forwardChooser(); }));
    const QStringList cards = newContents(QStringLiteral("u1002"), before);
    ASSERT_EQ(cards.size(), 1);
    const QJsonObject card = QJsonDocument::fromJson(cards.first().toUtf8()).object();
    EXPECT_EQ(card.value("card_type").toString(), QStringLiteral("single"));
    // The card names u1003, the shared contact, and not u1002, who receives it.
    EXPECT_EQ(card.value("name").toString(), QStringLiteral("u1003"));

    // Into the own chat the question names the cloud notebook.
    auto* again = new HistoryHider(mainWidget(), QStringLiteral("u1003"));
    mainWidget()->showForwardLayer(again);
    mainWidget()->choosePeer(QStringLiteral("u1001"), QString());
    EXPECT_EQ(again->questionText(), QStringLiteral("Share contact to my velk cloud?"));
    // Closed without forward(), so only the question is checked here and no card is confirmed for
    // the own chat.
    again->startHide();
    settle(50);
}
