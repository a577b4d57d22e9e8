// Sending typed text through the main widget the window makes after a real
// sign-in to the local organisation server, on the signed-in user's real
// message store: the cutting table, replies and mentions, the chats that
// take nothing, dispatch per peer kind with the key-bundle wait, the send
// results and the read reports.
#include "app/cloud_store_requests.h"
#include "history/history.h"
#include "history/history_item.h"
#include "kxmpp/stream/client_rig.h"
#include "historyUI/pending_messages.h"
#include "main_widget_fixture.h"
#include "storage/settingsvalues.h"
#include "support/log_capture.h"
#include "window/main_widget.h"
#include "xmpp/messaging/xmppmessagemanager.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <algorithm>

using Xmpp::Message;

namespace {

Xmpp::XmppManager* manager() {
    return Xmpp::XmppManager::instance();
}

Xmpp::XmppPeerStorage* peers() {
    return Xmpp::XmppPeerStorage::instance();
}

Xmpp::XmppMessageStorage* messages() {
    return Xmpp::XmppMessageStorage::instance();
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A chat page that shows the chat the test opened, lets the user write in
// it unless told otherwise, and keeps the key-bundle wait of the real page.
class SendingChatPage : public RecordingChatPage {
public:
    SendingChatPage(QWidget* parent, QStringList* log) : RecordingChatPage(parent, log), pending(this) {}
    bool canSendTo(const QString& peer) const override { return writable && peer == open; }
    void scrollToEnd() override { ++scrolls; }
    bool addPendingMessage(const QString& peer, const QString& id) override {
        pending.add(peer, id);
        return true;
    }

    bool writable = true;
    int scrolls = 0;
    PendingMessages pending;
};

}  // namespace

class MainSendTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        App::mainWidgetParts().createChatPage = [](QWidget* parent) { return new SendingChatPage(parent, &log); };
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        securityWas_ = Local::settings().securityMode;
    }
    void TearDown() override {
        Local::settings().securityMode = securityWas_;
        MainWidgetTest::TearDown();
    }

    static SendingChatPage* page() { return static_cast<SendingChatPage*>(mainWidget()->historyWidget()); }
    static History* open(const QString& peer) {
        page()->open = peer;
        page()->writable = true;
        return Histories::findOrInsert(peer, 0);
    }
    // The chat's messages newer than the one that was its newest, oldest first.
    static QList<Message*> newSince(const QString& peer, const QString& before) {
        QList<Message*> found;
        Message* cursor = messages()->message(peers()->peer(peer)->lastMessage());
        while (cursor && cursor->uniqueId() != before && found.size() < 100) {
            found.prepend(cursor);
            cursor = messages()->message(cursor->prev());
        }
        return found;
    }
    static QString newest(const QString& peer) { return peers()->peer(peer)->lastMessage(); }
    static bool settledState(Message* message) {
        return waitUntil([message] { return message->state() != Message::Inprogress; }, 30000);
    }

    bool securityWas_ = false;
};

TEST_F(MainSendTest, TypedTextIsCutIntoMessagesThatCarryTheReplyAndTheMentions) {
    struct Case {
        QString text;
        QStringList parts;
    };
    const QString fiveThousand(5000, QLatin1Char('a'));
    const Case cases[] = {
        {"#plan  ", {"#plan "}},
        {"#plan", {"#plan"}},
        {" plan ", {"plan "}},
        {"  hello\n  world  ", {"hello\n  world"}},
        {fiveThousand, {QString(4096, QLatin1Char('a')), QString(904, QLatin1Char('a'))}},
        {" \n \n  ", {}},
        // The first cut falls at the blank line, the second inside the
        // white space that follows it, leaving a part of nothing.
        {QString(3000, QLatin1Char('a')) + "\n\n" + QString(5000, QLatin1Char(' ')) + "b",
         {QString(3000, QLatin1Char('a')), "b"}},
    };
    History* chat = open("u1002");
    const QString target = newId();
    storeMessage(target, "u1002", "u1002", false);
    for (const Case& c : cases) {
        const QString before = newest("u1002");
        const int scrolls = page()->scrolls;
        EXPECT_EQ(mainWidget()->sendMessage(chat, c.text, target, {"u1003"}, false), !c.parts.isEmpty()) << c.text.left(20).toStdString();
        EXPECT_EQ(page()->scrolls, scrolls + 1);
        const QList<Message*> sent = newSince("u1002", before);
        ASSERT_EQ(sent.size(), c.parts.size()) << c.text.left(20).toStdString();
        for (int i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i]->content(), c.parts[i]) << c.text.left(20).toStdString();
            EXPECT_EQ(sent[i]->type(), Message::Text);
            EXPECT_EQ(sent[i]->dir(), Message::Send);
            EXPECT_TRUE(sent[i]->replyInfo());
            EXPECT_EQ(sent[i]->attachment().rMsgUid, target);
            EXPECT_EQ(sent[i]->attachment().rMsgContent, QStringLiteral("text ") + target);
            EXPECT_EQ(sent[i]->attachment().rMsgType, int(Message::Text));
            EXPECT_EQ(sent[i]->attachment().rMsgSrc, Xmpp::bareJidOf("u1002"));
            EXPECT_EQ(sent[i]->atNames(), QStringList{"u1003"});
            EXPECT_TRUE(sent[i]->topIsRead());
            // Shown in the chat only once it went on its way.
            EXPECT_TRUE(historyItem("u1002", sent[i]->uniqueId()));
        }
        for (Message* message : sent) {
            ASSERT_TRUE(settledState(message)) << c.text.left(20).toStdString();
            EXPECT_EQ(message->state(), Message::Success) << c.text.left(20).toStdString();
            EXPECT_GE(message->readState(), Message::Sent);
        }
    }
}

TEST_F(MainSendTest, AReplyToAPhotoQuotesItsAttachmentAndAMissingTargetIsNoReply) {
    History* chat = open("u1002");
    const QString photo = newId();
    Message* picture = storeMessage(photo, "u1002", "u1002", false, Message::Image);
    Xmpp::Attachment attachment;
    attachment.srcUri = "https://files.example/p.jpg";
    attachment.width = 640;
    attachment.height = 480;
    attachment.encryptHead = "head";
    picture->setAttachment(attachment);

    QString before = newest("u1002");
    ASSERT_TRUE(mainWidget()->sendMessage(chat, "nice", photo, {}, false));
    QList<Message*> sent = newSince("u1002", before);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]->attachment().rMsgContent, attachment.toJson(false));
    EXPECT_EQ(sent[0]->attachment().rMsgType, int(Message::Image));
    EXPECT_EQ(sent[0]->attachment().rMsgEncryptHead, "head");
    EXPECT_TRUE(sent[0]->atNames().isEmpty());

    before = newest("u1002");
    ASSERT_TRUE(mainWidget()->sendMessage(chat, "to nothing", newId(), {}, false));
    sent = newSince("u1002", before);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent[0]->replyInfo());
    EXPECT_TRUE(sent[0]->attachment().rMsgUid.isEmpty());
}

TEST_F(MainSendTest, NothingGoesToAVoiceOnlyGroupOrAChatThePageDoesNotLetTheUserWriteIn) {
    Xmpp::Group* group = peers()->group("u1001_1");
    ASSERT_TRUE(group);
    History* groupChat = open("u1001_1");
    group->setVoiceState(true);
    const QString before = newest("u1001_1");
    EXPECT_FALSE(mainWidget()->sendMessage(groupChat, "spoken only", QString(), {}, false));
    group->setVoiceState(false);
    EXPECT_EQ(newest("u1001_1"), before);

    History* chat = open("u1002");
    page()->writable = false;
    const QString beforeUser = newest("u1002");
    EXPECT_FALSE(mainWidget()->sendMessage(chat, "hello", QString(), {}, false));
    page()->open = "u1003";
    page()->writable = true;
    EXPECT_FALSE(mainWidget()->sendMessage(chat, "hello", QString(), {}, false));
    EXPECT_FALSE(mainWidget()->sendMessage(nullptr, "hello", QString(), {}, false));
    EXPECT_EQ(newest("u1002"), beforeUser);
}

TEST_F(MainSendTest, AMentionInTheGroupIsSentWithTheMembersUserNames) {
    History* chat = open("u1001_1");
    const QString before = newest("u1001_1");
    ASSERT_TRUE(mainWidget()->sendMessage(chat, "@nick see this", QString(), {"u1002", "u1003"}, true));
    const QList<Message*> sent = newSince("u1001_1", before);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]->atNames(), (QStringList{"u1002", "u1003"}));
    EXPECT_EQ(sent[0]->chatType(), Message::GroupChat);
    EXPECT_TRUE(sent[0]->attention());
    EXPECT_EQ(sent[0]->attentioner(), Xmpp::bareJidOf("u1001"));
    ASSERT_TRUE(settledState(sent[0]));
    EXPECT_EQ(sent[0]->state(), Message::Success);
}

TEST_F(MainSendTest, DispatchLeavesSecurityOnlyWhereTheKindAllowsItAndNeverSendsWithoutABundle) {
    Local::settings().securityMode = true;
    Xmpp::User service(Xmpp::XmppManager::customerServiceName());
    peers()->addUser(service, false);
    Xmpp::Bot bot(QStringLiteral("bot_helper"));
    peers()->addBot(bot, false);
    Xmpp::Channel channel(QStringLiteral("channel_news"));
    peers()->addChannel(channel, false);
    Xmpp::User stranger(QStringLiteral("u1999"));
    peers()->addUser(stranger, false);
    ASSERT_FALSE(manager()->hasPeerKeyBundle("u1999"));

    struct Case {
        QString peer;
        bool security;
        bool waits;
    };
    const Case cases[] = {{Xmpp::XmppManager::customerServiceName(), false, false},
                          {"bot_helper", false, false},
                          {"channel_news", false, false},
                          {"u1999", true, true}};
    for (const Case& c : cases) {
        History* chat = Histories::findOrInsert(c.peer, 0);
        ASSERT_TRUE(chat->peer()) << c.peer.toStdString();
        std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(Message::Text);
        factory->setWith(c.peer);
        factory->setContent("kind check");
        Message* message = factory->create();
        messages()->addMessage(c.peer, message);
        if (messages()->message(message->uniqueId()) != message) {
            messages()->insert(message->uniqueId(), message);
        }
        // Whatever made it (a forward, a resend) marked it secure.
        message->setSecurity(true);
        mainWidget()->dispatchMessage(chat, message, false);
        EXPECT_EQ(message->security(), c.security) << c.peer.toStdString();
        EXPECT_EQ(page()->pending.holds(c.peer, message->uniqueId()), c.waits) << c.peer.toStdString();
        if (c.waits) {
            EXPECT_EQ(message->state(), Message::Inprogress);
        }
    }
}

TEST_F(MainSendTest, AWaitingMessageGoesOnWhenItsBundleComesAndFailsWhenItDoesNot) {
    Local::settings().securityMode = true;
    Xmpp::User stranger(QStringLiteral("u1998"));
    peers()->addUser(stranger, false);
    History* chat = open("u1998");
    ASSERT_TRUE(mainWidget()->sendMessage(chat, "waits for keys", QString(), {}, false));
    // No contact: the store keeps the message out of the chat's chain, the
    // history shows it all the same.
    Message* waiting = messages()->message(chat->lastMessageId());
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->content(), "waits for keys");
    EXPECT_TRUE(page()->pending.holds("u1998", waiting->uniqueId()));
    // The server has no bundle of an account it does not know.
    ASSERT_TRUE(settledState(waiting));
    EXPECT_EQ(waiting->state(), Message::Error);
    EXPECT_FALSE(page()->pending.holds("u1998", waiting->uniqueId()));

    // A report of success for a bundle that is still not held fails the
    // waiting messages instead of asking again for ever.
    ASSERT_TRUE(mainWidget()->sendMessage(chat, "again", QString(), {}, false));
    Message* again = messages()->message(chat->lastMessageId());
    ASSERT_TRUE(again);
    emit manager()->peerBundleKeyQueried(true, "u1998");
    EXPECT_EQ(again->state(), Message::Error);

    // u1002's bundle comes from the server: the message goes on, encrypted.
    History* friendChat = open("u1002");
    const QString beforeFriend = newest("u1002");
    ASSERT_TRUE(mainWidget()->sendMessage(friendChat, "secret line", QString(), {}, false));
    const QList<Message*> sent = newSince("u1002", beforeFriend);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0]->security());
    ASSERT_TRUE(settledState(sent[0]));
    EXPECT_EQ(sent[0]->state(), Message::Success);
    EXPECT_TRUE(manager()->hasPeerKeyBundle("u1002"));
}

// The open chat lays a typed message out as it is sent, not only once the
// send's result comes: here the peer's keys are still on their way.
TEST_F(MainSendTest, ATypedMessageShowsInTheOpenChatBeforeItsSendEnds) {
    Local::settings().securityMode = true;
    Xmpp::User stranger(QStringLiteral("u1997"));
    peers()->addUser(stranger, false);
    History* chat = open("u1997");
    log.clear();
    ASSERT_TRUE(mainWidget()->sendMessage(chat, "shown at once", QString(), {}, false));
    Message* waiting = messages()->message(chat->lastMessageId());
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->state(), Message::Inprogress);
    EXPECT_TRUE(log.contains("messages changed u1997")) << log.join(", ").toStdString();
    ASSERT_TRUE(settledState(waiting));
}

// The stream takes nothing (the connection is down): the session keeps the
// message and writes it again once the stream is back, so it is on its way,
// not failed, until that send's own outcome comes.
TEST_F(MainSendTest, AMessageTypedWhileTheStreamTakesNothingWaitsForItsOwnOutcome) {
    Local::settings().securityMode = true;
    if (!manager()->hasPeerKeyBundle("u1002")) {
        manager()->queryPeerKeyBundle("u1002");
        ASSERT_TRUE(waitUntil([] { return manager()->hasPeerKeyBundle("u1002"); }, 30000));
    }
    History* chat = open("u1002");
    Xmpp::XmppMessageManager& outbox = manager()->messageManager();
    const auto restore = qScopeGuard([&outbox] {
        outbox.setStanzaWriter(nullptr);
        outbox.setTickInterval(1000);
    });
    outbox.setStanzaWriter([](const KXmppStanza&) { return false; });
    const QString before = newest("u1002");
    ASSERT_TRUE(mainWidget()->sendMessage(chat, "typed while down", QString(), {}, false));
    const QList<Message*> sent = newSince("u1002", before);
    ASSERT_EQ(sent.size(), 1);
    settle(100);
    EXPECT_EQ(sent[0]->state(), Message::Inprogress);
    EXPECT_TRUE(outbox.hasTask(sent[0]->uniqueId()));

    outbox.setStanzaWriter(nullptr);
    outbox.setTickInterval(50);
    ASSERT_TRUE(settledState(sent[0]));
    EXPECT_EQ(sent[0]->state(), Message::Success);
}

TEST_F(MainSendTest, SendResultsNeverUndoASuccessNorLowerAReceiptsState) {
    const QString id = newId();
    Message* message = storeMessage(id, "u1002", "u1001", true);
    message->setState(Message::Inprogress);
    message->setReadState(Message::peerRead);
    App::storeToVelkCloud(id, 0);
    mainWidget()->onSendMessageResult(0, id);
    EXPECT_EQ(message->state(), Message::Success);
    EXPECT_EQ(message->readState(), Message::peerRead);
    // The category waits a second after the success, then it is asked for.
    EXPECT_EQ(App::takeCloudStoreRequest(id, false), -1);
    mainWidget()->onSendMessageResult(2, id);
    EXPECT_EQ(message->state(), Message::Success);

    const QString failing = newId();
    Message* failed = storeMessage(failing, "u1002", "u1001", true);
    failed->setState(Message::Inprogress);
    failed->setReadState(Message::Unread);
    App::storeToVelkCloud(failing, 4);
    mainWidget()->onSendMessageResult(2, failing);
    EXPECT_EQ(failed->state(), Message::Error);
    EXPECT_EQ(App::takeCloudStoreRequest(failing, false), -1);
    mainWidget()->onSendMessageResult(0, failing);
    EXPECT_EQ(failed->readState(), Message::Sent);

    LogCapture capture;
    mainWidget()->onSendMessageResult(0, "never-stored");
    EXPECT_TRUE(capture.contains("message never-stored not exist"));
    settle(1200);
}

TEST_F(MainSendTest, ReportingAChatReadSendsEachReceiptOnceAndOnlyWhereItMay) {
    History* chat = open("u1002");
    QStringList unread;
    for (int i = 0; i < 3; ++i) {
        unread << newId();
        storeMessage(unread.last(), "u1002", "u1002", false);
    }
    chat->setUnreadCount(3, false);

    // Outside security mode an ordinary chat stays as it is.
    Local::settings().securityMode = false;
    mainWidget()->reportChatRead(chat, false);
    EXPECT_EQ(chat->unreadCount(), 3);
    EXPECT_TRUE(mainWidget()->readReceiptsInFlight().inFlight("u1002").isEmpty());

    // The customer-service chat is read in any mode.
    Xmpp::User service(Xmpp::XmppManager::customerServiceName());
    peers()->addUser(service, false);
    const QString question = newId();
    storeMessage(question, service.name(), service.name(), false);
    History* serviceChat = Histories::findOrInsert(service.name(), 0);
    serviceChat->setUnreadCount(1, false);
    mainWidget()->reportChatRead(serviceChat, false);
    EXPECT_EQ(serviceChat->unreadCount(), 0);
    // Its name is neither a user's nor a group's: no receipt goes out, so
    // nothing waits for an answer that never comes, however often the
    // chat is read.
    for (int i = 0; i < 3; ++i) {
        mainWidget()->reportChatRead(serviceChat, true);
    }
    EXPECT_TRUE(mainWidget()->readReceiptsInFlight().inFlight(service.name()).isEmpty());

    Local::settings().securityMode = true;
    mainWidget()->reportChatRead(chat, false);
    EXPECT_EQ(chat->unreadCount(), 0);
    const QStringList first = mainWidget()->readReceiptsInFlight().inFlight("u1002");
    for (const QString& id : unread) {
        EXPECT_EQ(first.count(id), 1) << id.toStdString();
    }
    // Before the answers, a second report sends nothing again.
    mainWidget()->reportChatRead(chat, true);
    EXPECT_EQ(mainWidget()->readReceiptsInFlight().inFlight("u1002"), first);
    // Without force a chat with nothing unread is left alone.
    mainWidget()->reportChatRead(chat, false);

    // The server's answers mark them read and empty the list.
    ASSERT_TRUE(waitUntil([] { return mainWidget()->readReceiptsInFlight().inFlight("u1002").isEmpty(); }, 30000));
    for (const QString& id : unread) {
        EXPECT_EQ(messages()->message(id)->readState(), Message::Read);
    }
    // A failed receipt leaves its message unread for the next report.
    const QString again = newId();
    storeMessage(again, "u1002", "u1002", false);
    mainWidget()->onReadReceiptResult(2, "u1002", again);
    EXPECT_EQ(messages()->message(again)->readState(), Message::Unread);
}

// With receipts turned off a read chat sends none, and nothing waits for an
// answer: once they are on again, the next report sends them.
TEST_F(MainSendTest, AChatReadWhileReceiptsAreOffSendsThemOnceTheyAreOnAgain) {
    Local::settings().securityMode = true;
    History* chat = open("u1002");
    Xmpp::UserSettings& settings = Xmpp::userSetting(Xmpp::currentUserJid());
    const bool receiptsWere = settings.sendRecvReadReceipts;
    const auto restore = qScopeGuard([&] { settings.sendRecvReadReceipts = receiptsWere; });
    QStringList unread;
    for (int i = 0; i < 2; ++i) {
        unread << newId();
        storeMessage(unread.last(), "u1002", "u1002", false);
    }

    settings.sendRecvReadReceipts = false;
    chat->setUnreadCount(2, false);
    mainWidget()->reportChatRead(chat, false);
    EXPECT_EQ(chat->unreadCount(), 0);
    EXPECT_TRUE(mainWidget()->readReceiptsInFlight().inFlight("u1002").isEmpty());
    for (const QString& id : unread) {
        EXPECT_EQ(messages()->message(id)->readState(), Message::Unread);
    }

    settings.sendRecvReadReceipts = true;
    mainWidget()->reportChatRead(chat, true);
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(unread.begin(), unread.end(),
                               [](const QString& id) { return messages()->message(id)->readState() == Message::Read; });
        },
        30000));
    EXPECT_TRUE(mainWidget()->readReceiptsInFlight().inFlight("u1002").isEmpty());
}
