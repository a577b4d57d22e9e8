// A sign-in's catch-up of a thousand messages that waited on the
// organisation server, when the connection breaks while it is under way and
// when the organisation program restarts under it: every message arrives and
// is filed once.
#include "secure_writer.h"
#include "server_history.h"
#include "signin_fixture.h"

#include "devserver/org_rig.h"

#include "storage/localdatabase.h"
#include "xmpp/model/message.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/session/reportedmessage.h"
#include "xmpp/model/user.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

#include <QSet>
#include <QSignalSpy>
#include <QUuid>
#include <QXmlStreamWriter>

using Xmpp::XmppManager;

namespace {

constexpr int kWaiting = 1000;

class CatchUp : public SignInSuite
{
protected:
    static void SetUpTestSuite()
    {
        SignInSuite::SetUpTestSuite();
        qRegisterMetaType<QString>("PeerName");
        ASSERT_TRUE(Local::openDb(account() + QLatin1Char('@') + server->domain(), QByteArray(32, '\x5a')));
    }
    static void TearDownTestSuite()
    {
        SignInSuite::TearDownTestSuite();
        Local::closeDb();
    }
    void SetUp() override
    {
        SignInSuite::SetUp();
        announcing = QObject::connect(manager(), &XmppManager::newMessageReceived,
                                      [this](Xmpp::Message *m) { filed << m->uniqueId(); });
    }
    void TearDown() override
    {
        QObject::disconnect(announcing);
        manager()->iqManager().setCountdownIntervalMs(1000);
        SignInSuite::TearDown();
    }

    // The peer's chat on the server: one message this device holds, then
    // the ones it has not seen, "<prefix>-1" to "<prefix>-<waiting>".
    void seedChat(const QString &peer, const QString &prefix, int waiting = kWaiting)
    {
        const auto seed = [&](int count, const QString &ids) {
            return server
                ->control(QStringLiteral("seed-history"),
                          QJsonObject{{"account", account()}, {"peer", peer}, {"sender", peer},
                                      {"from", peer + QLatin1Char('@') + server->domain() + QStringLiteral("/pc")},
                                      {"template", historyTemplate(account() + QLatin1Char('@') + server->domain(),
                                                                   QStringLiteral("single"))},
                                      {"count", count}, {"prefix", ids}})
                .value("last")
                .toInt();
        };
        held = seed(1, prefix + QStringLiteral("-held"));
        ASSERT_GT(held, 0);
        ASSERT_EQ(seed(waiting, prefix), held + waiting);
        this->prefix = prefix;
    }

    // Signs in holding the chat's first message, with the catch-up's first
    // answer held back (late or never) so that something can happen on the
    // way; true once the pull of the thousand has reached the server.
    bool signInUntilThePull(const QString &peer, SignInRecorder &recorder, DevServer::FaultKind holdBack)
    {
        if (!signInFirstTime(recorder))
            return false;
        Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
        peers->addUser(Xmpp::User(peer), false);
        peers->addContactId(peer, false);
        holdMessage(peer, prefix + QStringLiteral("-held-1"), quint64(held));
        DevServer::IqFault late;
        late.path = QStringLiteral("/protocol/xmpp/iq/sessionmessage");
        late.kind = holdBack;
        late.delayMs = 3000;
        // The sign-in may pull the newest message of another chat first.
        late.count = 2;
        if (!server->setIqFault(late))
            return false;
        mark = lastReceivedRow(*server);
        filed.clear();
        manager()->fetchAllData();
        sessionId = (account() + QLatin1Char('_') + peer).toStdString();
        return waitUntil([&] { return pullsOfTheThousand() > 0; }, 60000);
    }

    // How often the thousand were asked for since the sign-in.
    int pullsOfTheThousand() const
    {
        int pulls = 0;
        for (const auto &sent : requestsAfter<ChatSessionMessageGetRequest>(*server, mark, QStringLiteral("sessionmessage")))
            pulls += sent.second.sessionid() == sessionId && sent.second.len() == -kWaiting ? 1 : 0;
        return pulls;
    }

    // Every message of the chat once: the history chain from the newest
    // back holds the held one and the thousand, numbered without a gap,
    // and none was announced twice.
    void expectEachFiledOnce(const QString &peer)
    {
        Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
        const bool all = waitUntil(
            [&] {
                for (int n = kWaiting; n >= 1; --n)
                    if (!messages->isStored(QStringLiteral("%1-%2").arg(prefix).arg(n)))
                        return false;
                return true;
            },
            120000);
        ASSERT_TRUE(all);
        settle(1500);
        QStringList chain;
        QSet<QString> seen;
        Xmpp::Message *cursor = messages->message(Xmpp::XmppPeerStorage::instance()->peer(peer)->lastMessage());
        quint64 expected = quint64(held + kWaiting);
        while (cursor && !seen.contains(cursor->uniqueId())) {
            seen.insert(cursor->uniqueId());
            chain << cursor->uniqueId();
            EXPECT_EQ(cursor->seqNo(), expected) << qPrintable(cursor->uniqueId());
            --expected;
            cursor = cursor->prev().isEmpty() ? nullptr : messages->message(cursor->prev());
        }
        EXPECT_EQ(chain.size(), kWaiting + 1);
        EXPECT_EQ(chain.value(0), prefix + QStringLiteral("-1000"));
        EXPECT_EQ(chain.value(kWaiting), prefix + QStringLiteral("-held-1"));
        for (int n = 1; n <= kWaiting; ++n)
            EXPECT_EQ(filed.count(QStringLiteral("%1-%2").arg(prefix).arg(n)), 1) << n;
    }

    int held = 0;
    QString prefix;
    int mark = 0;
    std::string sessionId;
    // The ids of every message announced, in order.
    QStringList filed;
    QMetaObject::Connection announcing;
};

TEST_F(CatchUp, AConnectionThatBreaksBeforeTheAnswerLosesNoMessage)
{
    const QString peer = QStringLiteral("u1002");
    seedChat(peer, QStringLiteral("drop"));
    SignInRecorder recorder(manager());
    QSignalSpy online(manager(), &XmppManager::xmppOnline);
    ASSERT_TRUE(signInUntilThePull(peer, recorder, DevServer::FaultKind::SlowAnswer));
    ASSERT_TRUE(waitUntil([&] { return online.count() == 1; }, 30000));

    // The link breaks while the thousand are on their way: the answer goes
    // nowhere, the client signs in again and catches up from what it holds.
    ASSERT_TRUE(server->dropAfter(account(), 1));
    manager()->sendServerReceiptAck(QStringLiteral("nudge"));
    ASSERT_TRUE(waitUntil([&] { return manager()->connectState() != XmppManager::Connected; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return online.count() >= 2; }, 60000)) << qPrintable(recorder.events.join(", "));
    expectEachFiledOnce(peer);
    EXPECT_GE(pullsOfTheThousand(), 2);
}

TEST_F(CatchUp, ARestartOfTheOrganisationProgramUnderACatchUpLosesNoMessage)
{
    const QString peer = QStringLiteral("u1003");
    seedChat(peer, QStringLiteral("restart"));
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInUntilThePull(peer, recorder, DevServer::FaultKind::NoAnswer));

    // The program that was to answer is gone; the one that starts in its
    // place, with what the first one stored, answers the pull when the
    // client asks again, its time-out run out in fast seconds.
    manager()->iqManager().setCountdownIntervalMs(50);
    ASSERT_TRUE(server->restartOrganisation()) << qPrintable(server->errorString());
    expectEachFiledOnce(peer);
    EXPECT_GE(pullsOfTheThousand(), 2);

    // The numbering goes on where it stood: the next message asks for
    // nothing more.
    manager()->iqManager().setCountdownIntervalMs(1000);
    const int beforeNext = lastReceivedRow(*server);
    OrgRig chiara(*server, peer, QStringLiteral("demo-1003"), QStringLiteral("pc"));
    ASSERT_TRUE(chiara.signedIn());
    const QString next = chiara.sendText(QStringLiteral("single"), account(), QStringLiteral("after the restart"));
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    ASSERT_TRUE(waitUntil([&] { return messages->isStored(next); }, 20000));
    EXPECT_EQ(messages->message(next)->seqNo(), quint64(held + kWaiting + 1));
    settle(1000);
    EXPECT_TRUE(
        requestsAfter<ChatSessionMessageGetRequest>(*server, beforeNext, QStringLiteral("sessionmessage")).isEmpty());
}

TEST_F(CatchUp, APullWaitingForThePeersKeysGoesOnceHoweverOftenTheConnectionReturns)
{
    // The peer's keys are not held and the server leaves their query
    // unanswered: each return of the connection syncs the chats again and
    // meets the same missing stretch while the first pull still waits.
    const QString peer = QStringLiteral("u1002");
    constexpr int waiting = 5;
    seedChat(peer, QStringLiteral("keys"), waiting);
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    peers->addUser(Xmpp::User(peer), false);
    peers->addContactId(peer, false);
    holdMessage(peer, prefix + QStringLiteral("-held-1"), quint64(held));
    ASSERT_FALSE(manager()->hasPeerKeyBundle(peer));
    const QString keyQueries = QStringLiteral("/protocol/xmpp/iq/friendkeysbundlequery");
    ASSERT_TRUE(server->setIqFault(DevServer::IqFault::unanswered(keyQueries, -1)));
    mark = lastReceivedRow(*server);
    QSignalSpy online(manager(), &XmppManager::xmppOnline);
    manager()->fetchAllData();
    ASSERT_TRUE(waitUntil([&] { return online.count() == 1; }, 30000));

    constexpr int returns = 4;
    for (int n = 1; n <= returns; ++n) {
        // The last connection gets its answer.
        if (n == returns)
            ASSERT_TRUE(server->clearFaults());
        // Up for a while, so the link's loss brings it straight back.
        settle(2500);
        ASSERT_TRUE(server->dropAfter(account(), 1));
        manager()->sendServerReceiptAck(QStringLiteral("nudge"));
        ASSERT_TRUE(waitUntil([&] { return manager()->connectState() != XmppManager::Connected; }, 15000));
        ASSERT_TRUE(waitUntil([&] { return online.count() == n + 1; }, 30000)) << n;
    }
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    ASSERT_TRUE(waitUntil([&] { return messages->isStored(prefix + QStringLiteral("-%1").arg(waiting)); }, 30000));
    settle(1500);
    const std::string session = (account() + QLatin1Char('_') + peer).toStdString();
    int pulls = 0;
    for (const auto &sent : requestsAfter<ChatSessionMessageGetRequest>(*server, mark, QStringLiteral("sessionmessage")))
        pulls += sent.second.sessionid() == session ? 1 : 0;
    EXPECT_EQ(pulls, 1);
    for (int n = 1; n <= waiting; ++n)
        EXPECT_EQ(filed.count(QStringLiteral("%1-%2").arg(prefix).arg(n)), 1) << n;
}

TEST_F(CatchUp, TheSyncReadsASecureNewestMessagesNumberWithoutOpeningIt)
{
    // A secure message opens once: the copy the pull brings must still open
    // after the sync has read the session's newest message for its number.
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    SecureWriter writer(QStringLiteral("u2001"));
    const PrivateKeyBundle mine = generatePrivateKeyBundle(3);
    SMKeysStore &keys = *SMKeysStore::instance();
    ASSERT_TRUE(keys.setPrivateKeyBundle(Xmpp::e2eAddressOf(account()), mine));
    writer.exchangeKeys(account(), mine, keys);
    std::unique_ptr<Xmpp::ChatMessage> stanza = writer.text(account(), QStringLiteral("under the key"), true);
    ASSERT_TRUE(stanza);
    // As the server stamps and delivers it.
    stanza->setFrom(QStringLiteral("u2001@") + server->domain() + QStringLiteral("/pc"));
    stanza->setSeqNo(QStringLiteral("7"));
    QString xml;
    QXmlStreamWriter out(&xml);
    stanza->toXml(&out);

    const Xmpp::ReportedMessage reported = Xmpp::readReportedMessage(xml.toUtf8());
    EXPECT_TRUE(reported.valid);
    EXPECT_EQ(reported.id, stanza->msgId());
    EXPECT_EQ(reported.seqNo, 7u);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(xml, true));
    Xmpp::ChatMessage pulled;
    pulled.parse(document.documentElement());
    EXPECT_EQ(pulled.body(), QStringLiteral("under the key"));
}

}  // namespace
