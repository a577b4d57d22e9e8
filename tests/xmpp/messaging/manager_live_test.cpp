// The message manager on a real client signed in to the local organisation
// server, which numbers and echoes every message, confirms it with a server
// receipt and can drop the connection on request.
#include "xmpp/messaging/messaging_fixture.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppconfiguration.h"
#include "support/dev_server.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/receiptmessages.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Xmpp;

namespace {

// Runs the fixture's manager as an extension of a real client. The server is shared by the suite,
// while the client, the connection and the stores' contents are set up for each test. Results
// arrive through the network and the event loop, so the tests wait with a limit instead of ticking
// by hand.
class ManagerLive : public MessagingTest
{
protected:
    static void SetUpTestSuite()
    {
        DevServer::Options options;
        options.accounts = {{"u1001", "secret-one"}, {"u1002", "secret-two"}};
        // Owned by u1001 with u1002 as its member, which the forged receipt test needs: the member
        // may write to the room, and the owner's client gets the copy.
        options.data = QJsonObject{{"groups", QJsonObject{{"u1001_5", QJsonObject{{"name", "Team"}, {"owner", "u1001"},
                                                                                 {"members", QJsonArray{"u1002"}}}}}}};
        server = new DevServer(options);
        ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        MessagingTest::SetUp();
        // The address checks compare with this domain, so it has to be the live server's before
        // any stanza arrives.
        XmppServerInfo::instance()->xmppDomain = server->domain();
        // The server outlives a test, so a fault armed by the previous one would hit this
        // connection.
        server->clearFaults();
        client = std::make_unique<KXmppClient>();
        // The manager becomes the client's; the fixture's copy is let go.
        live = manager.release();
        client->addExtension(live);
        // Counts every attempt, also one that the client refuses, before passing on the client's
        // own verdict to the manager.
        live->setStanzaWriter([this](const KXmppStanza &stanza) {
            ++writes;
            return client->sendPacket(stanza);
        });
        // Ticks every 100 ms instead of being driven by the test, so a timeout of 10 ticks lasts
        // about one second here.
        live->setTickInterval(100);
        // Ties the countdown to the connection: it stops on a disconnect and goes on with the next
        // sign-in. The manager is the context object, so the connections end with it.
        QObject::connect(client.get(), &KXmppClient::disconnected, live, [this] { live->setSuspended(true); });
        QObject::connect(client.get(), &KXmppClient::connected, live, [this] { live->setSuspended(false); });
        ASSERT_TRUE(signIn());
        peer = stores.addUser(QStringLiteral("u1002"));
    }
    void TearDown() override
    {
        // The client goes first and takes the manager with it, while the fixture's stores and
        // session that the manager works on still exist.
        client.reset();
        MessagingTest::TearDown();
    }

    bool signIn() { return signIn(*client, QStringLiteral("u1001"), QStringLiteral("secret-one")); }

    // Returns whether the account was connected within 20 seconds. It takes the client as an
    // argument so that a test can sign in a second account beside the fixture's.
    static bool signIn(KXmppClient &account, const QString &user, const QString &password)
    {
        KXmppConfiguration configuration;
        configuration.setHost(QStringLiteral("127.0.0.1"));
        configuration.setPort(server->port());
        configuration.setDomain(server->domain());
        configuration.setUser(user);
        configuration.setPassword(password);
        configuration.setResource(QStringLiteral("pc"));
        configuration.setPlatform(QStringLiteral("desktop.win"));
        configuration.setAppVersion(QStringLiteral("1.0.0"));
        configuration.setServerPublicKey(QStringLiteral("test-server-key"));
        configuration.setStreamSecurityMode(KXmppConfiguration::TlsRequired);
        configuration.setCaCertificates({server->certificate()});
        // The test reconnects by itself, after looking at the frozen tasks.
        configuration.setAutoReconnectionEnabled(false);
        account.connectToServer(configuration);
        return QTest::qWaitFor([&account] { return account.state() == KXmppClient::ConnectedState; }, 20000);
    }

    // Stores the message without a number (0) and returns the stanza to send under the same id, so
    // that the echo finds a stored message on which to set its number and time. The stanza is
    // handed to sendChatMessage and not deleted by the tests.
    ChatMessage *chat(const QString &id)
    {
        stores.addMessage(id, QStringLiteral("u1002"), 0);
        auto *message = new ChatMessage;
        message->setPropType(ChatMessage::kTypeChat);
        message->setChatType(QStringLiteral("single"));
        message->setTo(QStringLiteral("u1002@") + server->domain());
        message->setWith(QStringLiteral("u1002@") + server->domain());
        message->setMsgId(id);
        message->setSecurity(QStringLiteral("plain"));
        message->setImMsgType(QStringLiteral("text"));
        message->setTimestamp(QStringLiteral("1"));
        message->setBody(QStringLiteral("hello ") + id);
        return message;
    }

    static DevServer *server;
    std::unique_ptr<KXmppClient> client;
    XmppMessageManager *live = nullptr;
    Peer *peer = nullptr;
    int writes = 0;
};

DevServer *ManagerLive::server = nullptr;

// First a plain round trip, then one with a gap made by hand. The echo plays two parts: it
// confirms the pending send and brings the number that the chat is measured by.
TEST_F(ManagerLive, TheEchoConfirmsAMessageAndAGapAsksForTheMissingOnes)
{
    LogCapture log;
    auto handler = QSharedPointer<ResultRecorder>::create();
    ASSERT_TRUE(live->sendChatMessage(chat(QStringLiteral("live-1")), 10, 6, handler));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler->results.isEmpty(); }, 20000));
    EXPECT_EQ(handler->results, QStringList{QStringLiteral("message 0 live-1")}) << log.text().toStdString();
    const quint64 first = stores.message(QStringLiteral("live-1"))->seqNo();
    EXPECT_GT(first, 0u);
    EXPECT_FALSE(stores.message(QStringLiteral("live-1"))->timestamp().isEmpty());

    // The chat's last known message is behind: the echo's number shows a gap.
    stores.addMessage(QStringLiteral("stale"), QStringLiteral("u1002"), first - 1);
    // With a first number of 7, the stale message has 6 and the second echo 8. The request then
    // starts at 6 with a count of 8 - 6 = 2, the values that the expectation below computes.
    peer->setLastMessage(QStringLiteral("stale"));
    session.clear();
    handler->results.clear();
    ASSERT_TRUE(live->sendChatMessage(chat(QStringLiteral("live-2")), 10, 6, handler));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler->results.isEmpty(); }, 20000));
    const quint64 second = stores.message(QStringLiteral("live-2"))->seqNo();
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(session.calls().contains(
        QStringLiteral("requestMissingMessages u1002 %1 %2").arg(first - 1).arg(second - (first - 1))))
        << session.calls().join(QLatin1Char('\n')).toStdString();
}

// A control message needs no stored message. Its result is reported under the peer and the id it
// is about, seen-1, and its task has to be gone afterwards.
TEST_F(ManagerLive, AServerReceiptConfirmsAControlMessage)
{
    auto handler = QSharedPointer<ResultRecorder>::create();
    ASSERT_TRUE(live->sendChatMessage(new RecvReceiptMessage(QStringLiteral("u1002"), QStringLiteral("seen-1")), 10, 6,
                                      handler));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler->results.isEmpty(); }, 20000));
    EXPECT_EQ(handler->results, QStringList{QStringLiteral("control 0 u1002 seen-1")});
    EXPECT_EQ(live->pendingCount(), 0);
}

TEST_F(ManagerLive, ADroppedConnectionFreezesTheCountdownUntilItIsBack)
{
    // Armed before the send, so that the message is still unconfirmed when the connection goes
    // down.
    ASSERT_TRUE(server->dropAfter(QStringLiteral("u1001"), 1));
    auto handler = QSharedPointer<ResultRecorder>::create();
    // The return value is left unchecked, as it depends on whether the connection still takes the
    // write; the task is kept either way. Two ticks and six attempts would last about 12 x 100 ms
    // = 1.2 s, less than the wait below, so a running countdown would have ended in a timeout by
    // then.
    live->sendChatMessage(chat(QStringLiteral("drop-1")), 2, 6, handler);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->state() == KXmppClient::DisconnectedState; }, 20000));
    EXPECT_TRUE(live->isSuspended());
    const int writesWhileDown = writes;
    QTest::qWait(1500);  // fifteen ticks: each would have resent while counting
    EXPECT_EQ(writes, writesWhileDown);
    EXPECT_TRUE(handler->results.isEmpty());
    EXPECT_TRUE(live->hasTask(QStringLiteral("drop-1")));

    // Has to come before the new sign-in, or the fault could strike the new connection as well.
    server->clearFaults();
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler->results.isEmpty(); }, 30000));
    EXPECT_EQ(handler->results, QStringList{QStringLiteral("message 0 drop-1")});
    // The result alone could stem from the first write; the higher count shows that the message
    // was sent again after the return.
    EXPECT_GT(writes, writesWhileDown);
}

// A group's member speaks through the room's address, whose user part is the
// group: its "receipt" is no peer's confirmation and destroys nothing.
TEST_F(ManagerLive, AReceiptForgedThroughAGroupDestroysNothing)
{
    stores.addGroup(QStringLiteral("u1001_5"));
    // Stored under the id that the forged receipt names, so there is something to destroy if the
    // receipt were believed.
    stores.addMessage(QStringLiteral("owner-note"), QStringLiteral("u1001_5"), 3);
    // A plain client without a message manager, which lets the test send a stanza that the manager
    // would not build.
    KXmppClient member;
    ASSERT_TRUE(signIn(member, QStringLiteral("u1002"), QStringLiteral("secret-two")));
    LogCapture log;
    session.clear();
    ChatMessage forged;
    forged.setId(QStringLiteral("forged-stanza"));
    forged.setType(KXmppMessage::GroupChat);
    forged.setTo(QStringLiteral("u1001_5@") + server->mucDomain());
    forged.setPropType(ChatMessage::kTypeCtrl);
    forged.setCtrlMsgType(QStringLiteral("remote_destroy_receipts"));
    forged.setMsgId(QStringLiteral("forged-1"));
    forged.setBody(QStringLiteral("owner-note"));
    ASSERT_TRUE(member.sendPacket(forged));
    // Taken in once the server's copy is acknowledged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.acknowledged(forged.id()); }, 20000))
        << log.text().toStdString();
    EXPECT_FALSE(session.calls().join(QLatin1Char('\n')).contains(QStringLiteral("remoteDestroyReceived")))
        << session.calls().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
