// Bursts of 5,000 messages from a peer on slixmpp while the organisation
// server fails under them, on one data folder kept from case to case: the
// organisation program stopped for 10 s, prosody restarted, prosody and the
// organisation program restarted, the client's connection killed every 3 s
// for a minute. Each fault comes at a known message. Every message is then
// filed once, with no gap in the chat after its history has paged through,
// nothing held is removed, and the session is online again soon after the
// server is back.
#include "burst_rig.h"
#include "kxmpp/stream/client_rig.h"
#include "server_history.h"
#include "signin_fixture.h"

#include "core/working_folder.h"
#include "storage/localdatabase.h"
#include "support/log_capture.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>

using Xmpp::XmppManager;

namespace {

constexpr int kBurst = 5000;
constexpr int kFaultAt = 1500;
// How soon after the server is back the session is online again.
constexpr qint64 kOnlineAgainMs = 2000;
const QString kPeer = QStringLiteral("u1002");

class Reliability : public SignInSuite
{
protected:
    static void SetUpTestSuite()
    {
        SignInSuite::SetUpTestSuite();
        qRegisterMetaType<QString>("PeerName");
        // The one data folder of every case, as a user's machine keeps it.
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
        clock.start();
        connections = {QObject::connect(manager(), &XmppManager::deleteLocalMsgReceived,
                                        [this](const QString &, const QStringList &ids) { removed << ids; }),
                       QObject::connect(manager(), &XmppManager::xmppOnline, [this] { online << clock.elapsed(); })};
    }
    void TearDown() override
    {
        for (const auto &connection : connections)
            QObject::disconnect(connection);
        SignInSuite::TearDown();
    }

    // Signs in on the kept folder and waits until online; the newest number
    // held in the peer's chat then (0 for none) and that message's id.
    void signInOnline()
    {
        SignInRecorder recorder(manager());
        ASSERT_TRUE(signInFirstTime(recorder));
        manager()->fetchAllData();
        ASSERT_TRUE(recorder.waitFor("p10", 60000)) << qPrintable(recorder.events.join(", "));
        Xmpp::Peer *peer = Xmpp::XmppPeerStorage::instance()->peer(kPeer);
        ASSERT_TRUE(peer);
        // Whatever the sign-in pulled is in before the burst.
        settle(1500);
        const Xmpp::Message *newest =
            peer->lastMessage().isEmpty() ? nullptr
                                          : Xmpp::XmppMessageStorage::instance()->nearestSequenced(peer->lastMessage(), true);
        heldSeq = newest ? newest->seqNo() : 0;
        heldId = newest ? newest->uniqueId() : QString();
    }

    // Ms from the moment to being online, -1 when not within the wait.
    qint64 onlineWithin(qint64 fromMs, int waitMs)
    {
        if (!waitUntil(sessionOnline, waitMs))
            return -1;
        qint64 at = clock.elapsed();
        for (qint64 t : online)
            if (t >= fromMs)
                at = qMin(at, t);
        return qMax<qint64>(0, at - fromMs);
    }

    // The burst, the fault at its kFaultAt-th confirmed message (which
    // returns the ms at which the server was whole again), then the checks.
    void burstThrough(const std::function<qint64()> &fault, double rate = 0)
    {
        // An earlier run on the folder held the chat's newest message then;
        // this run signs in on what it kept.
        const QJsonObject seeded = server->control(
            QStringLiteral("seed-history"),
            QJsonObject{{"account", account()}, {"peer", kPeer}, {"sender", kPeer},
                        {"from", kPeer + QLatin1Char('@') + server->domain() + QStringLiteral("/pc")},
                        {"template", historyTemplate(account() + QLatin1Char('@') + server->domain(),
                                                     QStringLiteral("single"))},
                        {"count", 30}, {"prefix", QStringLiteral("earlier")}});
        ASSERT_EQ(seeded.value("last").toInt(), 30);
        signInOnline();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(heldId, QStringLiteral("earlier-30"));
        signOut();
        signInOnline();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(heldSeq, 30u);
        prefix = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        BurstSender sender(*server, prefix, kBurst, rate);
        ASSERT_TRUE(waitUntil([&] { return sender.confirmed() >= kFaultAt; }, 90000)) << qPrintable(sender.output());
        const qint64 back = fault();
        ASSERT_GE(back, 0);
        if (back > 0) {
            const qint64 late = onlineWithin(back, 60000);
            std::cout << "online again " << late << " ms after the server was back" << std::endl;
            EXPECT_GE(late, 0) << "not online again";
            EXPECT_LE(late, kOnlineAgainMs);
        }
        ASSERT_TRUE(sender.done(170000)) << qPrintable(sender.output().right(2000));
        expectWholeChat();
    }

    // Every message of the burst once in the chat's chain, numbered without
    // a gap down to what was held before it, which is still there.
    void expectWholeChat()
    {
        Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
        const QString newest = QStringLiteral("%1-%2").arg(prefix).arg(kBurst);
        ASSERT_TRUE(waitUntil([&] { return messages->isStored(newest); }, 120000));
        settle(2000);
        ASSERT_EQ(pageHistoryDownTo(kPeer, heldId), QString());
        Xmpp::Peer *peer = Xmpp::XmppPeerStorage::instance()->peer(kPeer);
        QSet<QString> seen;
        QHash<QString, int> burst;
        quint64 above = 0;
        int gaps = 0;
        for (Xmpp::Message *m = messages->message(peer->lastMessage()); m && !seen.contains(m->uniqueId());
             m = m->prev().isEmpty() ? nullptr : messages->message(m->prev())) {
            seen.insert(m->uniqueId());
            if (m->seqNo() > 0) {
                if (above > 0 && m->seqNo() + 1 != above)
                    ++gaps;
                above = m->seqNo();
            }
            if (m->uniqueId().startsWith(prefix + QLatin1Char('-')))
                ++burst[m->uniqueId()];
            if (m->uniqueId() == heldId)
                break;
        }
        EXPECT_EQ(gaps, 0);
        EXPECT_EQ(burst.size(), kBurst);
        EXPECT_TRUE(std::all_of(burst.cbegin(), burst.cend(), [](int n) { return n == 1; }));
        if (!heldId.isEmpty()) {
            EXPECT_TRUE(seen.contains(heldId));
            EXPECT_EQ(above, heldSeq);
        }
        EXPECT_EQ(removed, QStringList());
    }

    QElapsedTimer clock;
    QList<qint64> online;
    QStringList removed;
    QList<QMetaObject::Connection> connections;
    QString prefix;
    quint64 heldSeq = 0;
    QString heldId;
};

TEST_F(Reliability, TheOrganisationProgramStoppedForTenSeconds)
{
    burstThrough([this]() -> qint64 {
        const pid_t program = processWith({"tarno.org", server->folder().toUtf8()});
        if (program <= 0 || ::kill(program, SIGSTOP) != 0)
            return -1;
        settle(10000);
        ::kill(program, SIGCONT);
        // The client's own stream stayed up: it is online throughout.
        return sessionOnline() ? 0 : clock.elapsed();
    });
}

TEST_F(Reliability, ProsodyRestarted)
{
    burstThrough([this]() -> qint64 { return server->restartProsody() ? clock.elapsed() : -1; });
}

// The case where the first live message came thousands past the held newest.
TEST_F(Reliability, ProsodyAndTheOrganisationProgramRestarted)
{
    burstThrough([this]() -> qint64 {
        return server->restartProsody() && server->restartOrganisation() ? clock.elapsed() : -1;
    });
}

// A connection cut 3 s after each return: the cut is the network's doing
// (the server never ended the stream), so the client is online again within
// 2 s of each cut, and nothing is lost on the way. The times of each round
// are printed.
TEST_F(Reliability, TheConnectionKilledThreeSecondsAfterEachReturn)
{
    constexpr int kRounds = 4;
    QStringList rounds;
    burstThrough(
        [&]() -> qint64 {
            for (int round = 0; round < kRounds; ++round) {
                const qint64 at = clock.elapsed();
                if (!killOwnConnectionsTo(server->port())) {
                    ADD_FAILURE() << "no connection to cut in round " << round;
                    return -1;
                }
                settle(500);
                const qint64 late = onlineWithin(at, 60000);
                rounds << QString::number(late);
                if (late < 0)
                    return -1;
                EXPECT_LE(late, kOnlineAgainMs) << "round " << round;
                settle(3000);
            }
            return 0;
        },
        80);
    std::cout << "online again after each cut (ms): " << qPrintable(rounds.join(' ')) << std::endl;
}

// The bytes of the program log and the traffic log written so far.
qint64 logBytes()
{
    QSet<QString> folders{QDir(workingFolder()).absoluteFilePath(QStringLiteral("DebugLogs")),
                          QDir::current().absoluteFilePath(QStringLiteral("DebugLogs"))};
    qint64 bytes = 0;
    for (const QString &folder : folders)
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
            bytes += file.size();
    return bytes;
}

// A burst of 1,000 messages writes a bounded log (program and traffic log
// together, a line for each stanza and for each received message), and what
// matters still stands in it: the one line of each pull, and the error of a
// pull the server refused. The burst comes in three parts with 20 messages
// the session was not sent between them, so that each gap is found by a
// live message numbered past it: the first one's pull is refused, the
// second one, asked right after, is filled.
TEST_F(Reliability, ABurstOfAThousandWritesLessThanAMegabyteOfLog)
{
    signInOnline();
    if (HasFatalFailure())
        return;
    LogCapture log;
    const qint64 before = logBytes();
    prefix = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    const auto send = [&](const QString &part, int count) {
        BurstSender sender(*server, prefix + part, count, 0);
        return sender.done(120000) && waitUntil([&] {
                   return messages->isStored(QStringLiteral("%1%2-%3").arg(prefix, part).arg(count));
               }, 60000);
    };
    const auto skipTwenty = [&](const QString &name) {
        return server->control(
                   QStringLiteral("seed-history"),
                   QJsonObject{{"account", account()}, {"peer", kPeer}, {"sender", kPeer},
                               {"from", kPeer + QLatin1Char('@') + server->domain() + QStringLiteral("/pc")},
                               {"template", historyTemplate(account() + QLatin1Char('@') + server->domain(),
                                                            QStringLiteral("single"))},
                               {"count", 20}, {"prefix", prefix + name}})
            .value("last")
            .toInt();
    };
    ASSERT_TRUE(send(QStringLiteral("a"), 400));
    server->control(QStringLiteral("fault"), QJsonObject{{"kind", "error"},
                                                         {"path", "/protocol/xmpp/iq/sessionmessage"},
                                                         {"count", 1}});
    const int refusedAt = skipTwenty(QStringLiteral("-refused"));
    ASSERT_TRUE(send(QStringLiteral("b"), 300));
    const QRegularExpression refusal(QStringLiteral("fetch session \\S+ failed"));
    ASSERT_TRUE(waitUntil([&] { return log.text().contains(refusal); }, 60000));
    const int pulledAt = skipTwenty(QStringLiteral("-pulled"));
    ASSERT_TRUE(send(QStringLiteral("c"), 300));
    EXPECT_TRUE(waitUntil([&] { return messages->isStored(prefix + QStringLiteral("-pulled-20")); }, 60000));
    EXPECT_TRUE(messages->isStored(prefix + QStringLiteral("-pulled-1")));
    settle(1000);

    const qint64 written = logBytes() - before;
    std::cout << "log written for 1000 messages: " << written << " bytes" << std::endl;
    // Six stanzas travel for each message (it, its receipt, the receipt's
    // copy and three server receipts), and it has its line in the program log.
    EXPECT_LT(written, 1000 * 1000);
    const QString text = log.text();
    EXPECT_EQ(text.count(QStringLiteral("past the held %1: pulls 21 from").arg(refusedAt - 20)), 1);
    EXPECT_EQ(text.count(QStringLiteral("past the held %1: pulls 21 from").arg(pulledAt - 20)), 1);
    EXPECT_EQ(text.count(refusal), 1);
}

}  // namespace
