// The account sync against the organisation server: what a sign-in asks
// for, what the one-kind syncs bring, and what a failed sync does.
#include "answered_iq.h"
#include "server_history.h"
#include "signin_fixture.h"

#include "kxmpp/stream/client_rig.h"
#include "support/log_capture.h"

#include "devserver/org_rig.h"
#include "xmpp/codec/synccodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/model/user.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/syncversions.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

#include "protobuf/velkchat.pb.h"
#include "storage/localdatabase.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QSignalSpy>
#include <QXmlStreamWriter>

#include <limits>
#include <ostream>

using Xmpp::SyncKind;
using Xmpp::XmppManager;

namespace {

// The server's versions of u1001's kinds; the organisation's two kinds are
// kept under "".
const Xmpp::SyncVersions serverVersions = {5, 6, 4, 7, 8, 9, 3};

// The all-sync requests the organisation received after row n, in order.
QList<AllSyncRequest> allSyncRequestsAfter(DevServer &server, int n)
{
    QList<AllSyncRequest> requests;
    for (const auto &sent : requestsAfter<AllSyncRequest>(server, n, QStringLiteral("allinfosync")))
        requests << sent.second;
    return requests;
}

// The last received row once the sign-in's own traffic has stopped: its
// catch-up pulls of the stored chats wait for the peers' keys and may come
// after the sign-in went online. Bounded to ten seconds.
int rowOnceQuiet(DevServer &server)
{
    int mark = lastReceivedRow(server);
    for (int i = 0; i < 20; ++i) {
        settle(500);
        const int now = lastReceivedRow(server);
        if (now == mark)
            break;
        mark = now;
    }
    return mark;
}

// The versions a request carries, kind order; -1 for a part left out.
QList<qint64> versionsOf(const AllSyncRequest &request)
{
    const auto part = [](bool present, quint64 version) { return present ? qint64(version) : qint64(-1); };
    return {part(request.has_my_public_sync(), request.my_public_sync().versioncode()),
            part(request.has_my_private_sync(), request.my_private_sync().versioncode()),
            part(request.has_velk_sekro_sync(), request.velk_sekro_sync().versioncode()),
            part(request.has_friends_sync_request(), request.friends_sync_request().versioncode()),
            part(request.has_mucrooms_sync_request(), request.mucrooms_sync_request().versioncode()),
            part(request.has_channels_sync(), request.channels_sync().versioncode()),
            part(request.has_global_params_sync(), request.global_params_sync().versioncode())};
}

}  // namespace

class AccountSyncSuite : public SignInSuite
{
protected:
    static void SetUpTestSuite()
    {
        SignInSuite::SetUpTestSuite();
        // The signals name peers by this alias.
        qRegisterMetaType<QString>("PeerName");
        // The account's local databases, which the program opens at sign-in.
        ASSERT_TRUE(Local::openDb(account() + QLatin1Char('@') + server->domain(), QByteArray(32, '\x5a')));
        QJsonObject own, organisation;
        for (int kind : {0, 1, 3, 4, 5})
            own.insert(QString::number(kind), qint64(serverVersions[size_t(kind)]));
        for (int kind : {2, 6})
            organisation.insert(QString::number(kind), qint64(serverVersions[size_t(kind)]));
        ASSERT_TRUE(server->seed(QJsonObject{
            {"versions", QJsonObject{{"u1001", own}, {"", organisation}}},
            {"channel_subscriptions", QJsonObject{{"u1001", QJsonArray{"c1"}}}},
            {"org_settings",
             QJsonObject{{"customer_service", QJsonObject{{"username", "customerservice"}, {"nickname", "Desk"}}},
                         {"global_params", QJsonObject{{"support_plain_mode", true}}}}}}));
    }

    static void TearDownTestSuite()
    {
        SignInSuite::TearDownTestSuite();
        Local::closeDb();
    }


    // Signs in and asks for the data as the dialog list's load task does;
    // true once the full sync's answer has been applied.
    static bool signInAndSync(SignInRecorder &recorder, QSignalSpy &fetched)
    {
        if (!signInFirstTime(recorder))
            return false;
        manager()->fetchAllData();
        return waitUntil([&] { return fetched.count() > 0; }, 20000);
    }

    // Signs in and waits for the sign-in's end; then the contacts held,
    // which name u1002.
    static void signInHoldingContacts(SignInRecorder &recorder, QSignalSpy &fetched, QStringList *contacts)
    {
        ASSERT_TRUE(signInAndSync(recorder, fetched));
        ASSERT_TRUE(recorder.waitFor("p10", 30000));
        *contacts = Xmpp::XmppPeerStorage::instance()->contactIds();
        ASSERT_TRUE(contacts->contains(QStringLiteral("u1002"))) << qPrintable(contacts->join(","));
    }

    static bool change(int kind, const QString &item, const QString &op)
    {
        return server->control(QStringLiteral("sync-change"),
                               QJsonObject{{"account", account()}, {"kind", kind}, {"item", item}, {"op", op}})
            .value("ok")
            .toBool();
    }
};

TEST_F(AccountSyncSuite, AFirstSignInAsksForEverythingAndARestartForTheStoredVersions)
{
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    ASSERT_TRUE(signInFirstTime(recorder));
    // Nothing held yet, as on a machine the account never used.
    Xmpp::resetSyncVersions(Xmpp::currentUserJid());
    int mark = lastReceivedRow(*server);
    manager()->fetchAllData();
    ASSERT_TRUE(waitUntil([&] { return fetched.count() > 0; }, 20000)) << qPrintable(recorder.events.join(", "));

    QList<AllSyncRequest> sent = allSyncRequestsAfter(*server, mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(versionsOf(sent.first()), QList<qint64>({0, 0, 0, 0, 0, 0, 0}));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    for (const char *friendId : {"u1002", "u1003", "u2001"})
        EXPECT_TRUE(peers->isContact(QLatin1String(friendId))) << friendId;
    EXPECT_TRUE(peers->group(QStringLiteral("u1001_1")));
    EXPECT_TRUE(peers->channelIds().contains(QStringLiteral("c1")));
    EXPECT_EQ(XmppManager::customerServiceName(), QStringLiteral("customerservice"));
    EXPECT_EQ(Xmpp::heldSyncVersions(Xmpp::currentUserJid()), serverVersions);
    // The chain goes on to the bot sync.
    EXPECT_TRUE(recorder.waitFor(QStringLiteral("fetchAllBotInfoResult 0")));

    // A restart: the stored five come back, the organisation's two are asked
    // for whole again.
    signOut();
    mark = lastReceivedRow(*server);
    fetched.clear();
    ASSERT_TRUE(signInAndSync(recorder, fetched));
    sent = allSyncRequestsAfter(*server, mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(versionsOf(sent.first()), QList<qint64>({5, 6, 0, 7, 8, 9, 0}));
}

TEST_F(AccountSyncSuite, OneKindSyncsAskWithTheHeldVersionAndBringTheChanges)
{
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    ASSERT_TRUE(signInAndSync(recorder, fetched));
    const QString address = Xmpp::currentUserJid();
    Xmpp::SyncVersions &held = Xmpp::heldSyncVersions(address);
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();

    // A friend's new name and a new group, each announced as a change.
    ASSERT_TRUE(server->seed(QJsonObject{
        {"accounts", QJsonObject{{"u1002", QJsonObject{{"password", "demo-1002"}, {"nickname", "Bruno K."},
                                                      {"department", "d1"}}}}},
        {"groups", QJsonObject{{"u1002_7", QJsonObject{{"name", "Coffee"}, {"owner", "u1002"},
                                                      {"members", QJsonArray{"u1001"}}}}}}}));
    ASSERT_TRUE(change(3, "u1002", "update"));
    ASSERT_TRUE(change(4, "u1002_7", "add"));
    const quint64 friendsBefore = held[size_t(SyncKind::Friends)];
    const quint64 groupsBefore = held[size_t(SyncKind::Groups)];
    int mark = lastReceivedRow(*server);
    QSignalSpy added(manager(), &XmppManager::peersUserAdded);
    ASSERT_TRUE(manager()->syncFriendInfoWithVersion());
    ASSERT_TRUE(manager()->syncGroupInfoWithVersion(QString()));
    ASSERT_TRUE(waitUntil([&] { return held[size_t(SyncKind::Groups)] == groupsBefore + 1; }));
    ASSERT_TRUE(waitUntil([&] { return held[size_t(SyncKind::Friends)] == friendsBefore + 1; }));
    const QList<AllSyncRequest> sent = allSyncRequestsAfter(*server, mark);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(versionsOf(sent[0]), QList<qint64>({-1, -1, -1, qint64(friendsBefore), -1, -1, -1}));
    EXPECT_EQ(versionsOf(sent[1]), QList<qint64>({-1, -1, -1, -1, qint64(groupsBefore), -1, -1}));
    ASSERT_TRUE(peers->user(QStringLiteral("u1002")));
    EXPECT_EQ(peers->user(QStringLiteral("u1002"))->nickname(), QStringLiteral("Bruno K."));
    // An updated friend is no new one.
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(peers->group(QStringLiteral("u1002_7")));
    // Kept versions reach storage; a one-kind answer is no full sync.
    EXPECT_EQ(Xmpp::loadSyncVersions(address)[size_t(SyncKind::Groups)], groupsBefore + 1);
    EXPECT_EQ(fetched.count(), 1);

    // The global parameters: a switch that changes is announced once.
    QSignalSpy autoAdd(manager(), &XmppManager::serverParamAutoAddFriendChange);
    ASSERT_TRUE(server->seed(QJsonObject{
        {"org_settings", QJsonObject{{"global_params", QJsonObject{{"support_plain_mode", true},
                                                                   {"auto_add_friend", true}}}}}}));
    ASSERT_TRUE(change(6, QString(), "update"));
    ASSERT_TRUE(manager()->syncGlobalParamWithVersion());
    ASSERT_TRUE(waitUntil([&] { return autoAdd.count() > 0; }));
    EXPECT_TRUE(autoAdd.first().first().toBool());
    // Asking again with the version now held brings nothing new.
    ASSERT_TRUE(manager()->syncGlobalParamWithVersion());
    settle(1500);
    EXPECT_EQ(autoAdd.count(), 1);
}

// Two requests of a first sign-in ask for the whole channel list: the full
// sync, which the server is slow to answer, and a one-kind sync, answered at
// once. A channel dropped between the two answers must leave with the second
// one, which is whole too, however many versions the first one moved on.
TEST_F(AccountSyncSuite, AWholeListAnsweredAfterAnotherAnswerStillDropsWhatItLeavesOut)
{
    ASSERT_TRUE(server->seed(QJsonObject{{"channels", QJsonObject{{"c2", QJsonObject{{"name", "Second"}}}}},
                                         {"channel_subscriptions", QJsonObject{{"u1001", QJsonArray{"c2"}}}}}));
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    QSignalSpy removed(manager(), &XmppManager::peersSubscribedChannelsRemoved);
    ASSERT_TRUE(signInFirstTime(recorder));
    const QString address = Xmpp::currentUserJid();
    Xmpp::resetSyncVersions(address);
    Xmpp::SyncVersions &held = Xmpp::heldSyncVersions(address);
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    const DevServer::IqFault slow = DevServer::IqFault::slowed(QStringLiteral("/protocol/xmpp/iq/allinfosync"), 3000);
    ASSERT_TRUE(server->setIqFault(slow));
    const int mark = lastReceivedRow(*server);
    manager()->fetchAllData();
    ASSERT_TRUE(waitUntil([&] { return allSyncRequestsAfter(*server, mark).size() == 1; }));
    ASSERT_TRUE(manager()->syncChannelInfoWithVersion());
    ASSERT_TRUE(waitUntil([&] { return held[size_t(SyncKind::Channels)] != 0; }));
    EXPECT_TRUE(peers->channelIds().contains(QStringLiteral("c2")));

    ASSERT_TRUE(change(5, QStringLiteral("c2"), QStringLiteral("delete")));
    ASSERT_TRUE(waitUntil([&] { return fetched.count() > 0; }, 20000)) << qPrintable(recorder.events.join(", "));
    const QList<AllSyncRequest> sent = allSyncRequestsAfter(*server, mark);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(versionsOf(sent[0]), QList<qint64>({0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(versionsOf(sent[1]), QList<qint64>({-1, -1, -1, -1, -1, 0, -1}));
    EXPECT_FALSE(peers->channelIds().contains(QStringLiteral("c2")));
    EXPECT_TRUE(peers->channelIds().contains(QStringLiteral("c1")));
    QStringList gone;
    for (const QList<QVariant> &signal : removed)
        gone << signal.first().toString();
    EXPECT_EQ(gone, QStringList{QStringLiteral("c2")});
    server->clearFaults();
}

TEST_F(AccountSyncSuite, AFailedFullSyncIsAskedAgainAndTheSignInGoesOnAfterTheLastTry)
{
    struct Case {
        const char *name;
        DevServer::IqFault fault;
        bool synced;
    };
    const QString path = QStringLiteral("/protocol/xmpp/iq/allinfosync");
    DevServer::IqFault once;
    once.path = path;
    once.count = 1;
    DevServer::IqFault headless = once;
    headless.kind = DevServer::FaultKind::ClearFields;
    headless.fields = QStringList{"result"};
    DevServer::IqFault always = once;
    always.count = -1;
    // Each try runs out (10, 20, 40 and 60 s, in fast seconds here) and is
    // asked again by the sign-in, not resent under the same id.
    DevServer::IqFault silent = always;
    silent.kind = DevServer::FaultKind::NoAnswer;
    const Case cases[] = {{"one error answer", once, true},
                          {"one answer without its head", headless, true},
                          {"every answer an error", always, false},
                          {"no answer at all", silent, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signOut();
        SignInRecorder recorder(manager());
        QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
        QStringList told;
        manager()->setSignInWaitingListener([&told](const QString &step, int attempt, int seconds) {
            if (step == QLatin1String("account sync"))
                told << QStringLiteral("%1 after %2").arg(attempt).arg(seconds);
        });
        ASSERT_TRUE(signInFirstTime(recorder));
        ASSERT_TRUE(server->setIqFault(c.fault));
        const int mark = lastReceivedRow(*server);
        LogCapture log;
        manager()->iqManager().setCountdownIntervalMs(20);
        manager()->fetchAllData();
        // Waits of 1, 2 and 4 s before the last try; the bot sync follows.
        ASSERT_TRUE(waitUntil(
            [&] { return c.synced ? fetched.count() > 0 : log.contains("going on with the data held"); }, 30000))
            << qPrintable(log.text());
        ASSERT_TRUE(recorder.waitFor(QStringLiteral("fetchAllBotInfoResult"), 30000)) << qPrintable(log.text());
        manager()->iqManager().setCountdownIntervalMs(1000);
        EXPECT_EQ(fetched.count(), c.synced ? 1 : 0);
        // The full syncs among them: every kind asked for.
        int full = 0;
        for (const AllSyncRequest &request : allSyncRequestsAfter(*server, mark))
            full += versionsOf(request).contains(-1) ? 0 : 1;
        EXPECT_EQ(full, c.synced ? 2 : 4);
        EXPECT_EQ(log.contains("going on with the data held"), !c.synced);
        // The sign-in told what it waited for before each try after the first.
        const QStringList expected =
            c.synced ? QStringList{"2 after 1"} : QStringList{"2 after 1", "3 after 2", "4 after 4"};
        EXPECT_EQ(told, expected);
        manager()->setSignInWaitingListener(nullptr);
        server->clearFaults();
    }
}

namespace {

struct Stretch {
    QString sessionId;
    quint64 seqNo;
    qint64 length;
    QString iqId;
    bool operator==(const Stretch &other) const
    {
        return sessionId == other.sessionId && seqNo == other.seqNo && length == other.length;
    }
};

std::ostream &operator<<(std::ostream &out, const Stretch &s)
{
    return out << qPrintable(s.sessionId) << " " << s.seqNo << " " << s.length;
}

QList<Stretch> pullsAfter(DevServer &server, int n)
{
    QList<Stretch> pulls;
    for (const auto &sent : requestsAfter<ChatSessionMessageGetRequest>(server, n, QStringLiteral("sessionmessage")))
        pulls.append({QString::fromStdString(sent.second.sessionid()), sent.second.messageseqno(), sent.second.len(),
                      sent.first});
    return pulls;
}

// Whether the organisation received a server receipt naming the id.
bool acknowledged(DevServer &server, const QString &id)
{
    for (const QJsonValue &row : server.rows(QStringLiteral("received"))) {
        const QString stanza = row.toObject().value("stanza").toString();
        if (stanza.startsWith(QLatin1String("<message")) && stanza.contains(QStringLiteral("received"))
            && stanza.contains(QStringLiteral("id=\"%1\"").arg(id)))
            return true;
    }
    return false;
}

}  // namespace

TEST_F(AccountSyncSuite, TheChangedSessionsCatchEachChatUpAndTakeTheSignInOnline)
{
    const QString own = QStringLiteral("u1001@") + server->domain();
    const QString room = QStringLiteral("u1001_1@") + server->mucDomain();
    const struct {
        const char *peer;
        const char *sender;
        QString from;
        QString to;
        const char *chatType;
        int count;
    } histories[] = {{"u1002", "u1002", "u1002@" + server->domain() + "/pc", own, "single", 450},
                     {"u1003", "u1003", "u1003@" + server->domain() + "/pc", own, "single", 1400},
                     {"u1001_1", "u1002", room + "/u1002", room, "group", 1401}};
    for (const auto &history : histories) {
        const QJsonObject answer = server->control(
            QStringLiteral("seed-history"),
            QJsonObject{{"account", account()}, {"peer", history.peer}, {"sender", history.sender},
                        {"from", history.from}, {"template", historyTemplate(history.to, history.chatType)},
                        {"count", history.count}, {"prefix", QStringLiteral("s-%1").arg(history.peer)}});
        ASSERT_EQ(answer.value("last").toInt(), history.count) << history.peer;
    }

    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    for (const char *id : {"u1002", "u1003"}) {
        peers->addUser(Xmpp::User(QLatin1String(id)), false);
        peers->addContactId(QLatin1String(id), false);
    }
    Xmpp::Group team(QStringLiteral("u1001_1"));
    team.setOwner(account());
    team.setMembers({account(), QStringLiteral("u1002")});
    peers->addGroup(team, false);
    // Each chat is held up to 400; the group's last three held messages
    // are linked newest to oldest.
    holdMessage(QStringLiteral("u1002"), QStringLiteral("held-u1002"), 400);
    holdMessage(QStringLiteral("u1003"), QStringLiteral("held-u1003"), 400);
    for (int seq : {398, 399, 400})
        holdMessage(QStringLiteral("u1001_1"), QStringLiteral("held-group-%1").arg(seq), quint64(seq));
    ASSERT_TRUE(Xmpp::XmppMessageStorage::instance()->messageBySeq(QStringLiteral("u1001_1"), 399));

    LogCapture log;
    QSignalSpy removed(manager(), &XmppManager::deleteLocalMsgReceived);
    QSignalSpy unread(manager(), &XmppManager::peerUnreadUpdate);
    QSignalSpy online(manager(), &XmppManager::xmppOnline);
    const int mark = lastReceivedRow(*server);
    manager()->fetchAllData();
    ASSERT_TRUE(waitUntil([&] { return online.count() > 0; }, 60000)) << qPrintable(recorder.events.join(", "));
    EXPECT_LT(recorder.indexOf("p9"), recorder.indexOf("p10"));
    EXPECT_GT(recorder.indexOf("p9"), recorder.indexOf("peersGroupsFetched"));

    // What the client said it holds.
    const auto reports = requestsAfter<ChangedMessageSyncRequest>(*server, mark, QStringLiteral("changedmessagesync"));
    ASSERT_EQ(reports.size(), 1);
    const ChangedMessageSyncRequest &report = reports.first().second;
    EXPECT_TRUE(report.enablechannel() && report.enablebot());
    QMap<QString, quint64> held;
    for (const ChangedChatSessionInfo &session : report.changedsessionlist())
        held.insert(QString::fromStdString(session.sessionid()), session.lastmessageseqno());
    EXPECT_EQ(held.value("u1001_u1002"), 400u);
    EXPECT_EQ(held.value("u1001_u1003"), 400u);
    EXPECT_EQ(held.value("u1001_u1001_1"), 400u);
    ASSERT_TRUE(held.contains("u1001_u1001"));
    EXPECT_EQ(held.value("u1001_u1001"), 0u);

    // 50 missing, 1000 missing, and 1001 missing: past one pull the newest
    // page, and the held history stays below the gap.
    ASSERT_TRUE(waitUntil([&] { return pullsAfter(*server, mark).size() >= 3; }))
        << ::testing::PrintToString(pullsAfter(*server, mark).toStdList()) << qPrintable(log.text().right(6000));
    const QList<Stretch> pulls = pullsAfter(*server, mark);
    for (const Stretch &expected : {Stretch{"u1001_u1002", 450, -50, {}}, Stretch{"u1001_u1003", 1400, -1000, {}},
                                    Stretch{"u1001_u1001_1", 1401, -1000, {}}})
        EXPECT_TRUE(pulls.contains(expected)) << expected;
    EXPECT_EQ(removed.count(), 0);
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    EXPECT_TRUE(messages->isStored(QStringLiteral("held-group-399")));
    EXPECT_TRUE(messages->isStored(QStringLiteral("held-u1002")));

    // The pulled messages arrive as received ones, and each answer is
    // acknowledged by its IQ id.
    EXPECT_TRUE(waitUntil([&] { return messages->isStored(QStringLiteral("s-u1002-450")); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return messages->isStored(QStringLiteral("s-u1001_1-402")); }, 60000));
    EXPECT_FALSE(messages->isStored(QStringLiteral("s-u1001_1-401")));
    // The 1000 messages of the long catch-up are filed before the test ends.
    EXPECT_TRUE(waitUntil([&] { return messages->isStored(QStringLiteral("s-u1003-1400")); }, 120000));
    for (const Stretch &pull : pulls)
        EXPECT_TRUE(waitUntil([&] { return acknowledged(*server, pull.iqId); }, 30000)) << pull;

    // The unread counts changed for the three chats; the cloud-notes chat,
    // which the server did not list, has its welcome note.
    QStringList unreadPeers;
    for (const QList<QVariant> &call : unread)
        unreadPeers << call.first().toString();
    EXPECT_TRUE(unreadPeers.contains("u1002") && unreadPeers.contains("u1003") && unreadPeers.contains("u1001_1"))
        << qPrintable(unreadPeers.join(","));
    const Xmpp::User *self = peers->user(account());
    ASSERT_TRUE(self);
    EXPECT_FALSE(self->lastMessage().isEmpty());
}

namespace {

// The changed-session answer as the manager's result slot receives it, to
// the request it sent (which the server leaves unanswered).
void answerChangedSessions(DevServer &server, XmppManager *manager, const ChangedMessageSyncResponse &response)
{
    ASSERT_TRUE(server.setIqFault(DevServer::IqFault::unanswered(QStringLiteral("/protocol/xmpp/iq/changedmessagesync"), 1)));
    const int mark = lastReceivedRow(server);
    ASSERT_TRUE(manager->fetchChangedSessions());
    QList<QPair<QString, ChangedMessageSyncRequest>> sent;
    ASSERT_TRUE(waitUntil([&] {
        sent = requestsAfter<ChangedMessageSyncRequest>(server, mark, QStringLiteral("changedmessagesync"));
        return !sent.isEmpty();
    }));
    const std::string bytes = response.SerializePartialAsString();
    QDomDocument document;
    document.setContent(QStringLiteral("<iq type='result' id='%1'><changedmessagesync><result>%2</result>"
                                       "</changedmessagesync></iq>")
                            .arg(sent.first().first, QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64())));
    Xmpp::ChangedMessageSync iq;
    iq.parse(document.documentElement());
    QMetaObject::invokeMethod(manager, "onFetchChangedSessionResult", Q_ARG(Xmpp::XmppResult, Xmpp::XmppResultSuccess),
                              Q_ARG(KXmppStanza *, &iq));
}

}  // namespace

TEST_F(AccountSyncSuite, DeletedSessionsNameTheirPeerAndTheOwnChatKeepsItsWelcome)
{
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    ASSERT_TRUE(signInAndSync(recorder, fetched));
    ASSERT_TRUE(recorder.waitFor("p10", 30000));
    XmppManager::setCustomerServiceName(QStringLiteral("desk"));
    Xmpp::User *self = Xmpp::XmppPeerStorage::instance()->user(account());
    ASSERT_TRUE(self);
    self->setLastMessage(QStringLiteral("no-such-message"));

    ChangedMessageSyncResponse response;
    response.mutable_result()->set_return_code(0);
    response.mutable_result()->set_description("");
    // The own chat is listed as new, then as deleted: it counts as unseen.
    ChatSessionInfo *own = response.add_addedsessionlist();
    own->set_sessionid("u1001_u1001");
    own->set_peername("u1001");
    own->set_firstmessageseqno(1);
    // Another account's session names nothing here: its peer's chat stays.
    for (const char *id : {"u1001_u1002", "u1001_customerservice", "u1001_bot_weather", "nounderscore",
                           "u1002_u1003", "u1001_u1001"})
        response.add_deletedsessionlist()->set_sessionid(id);
    QSignalSpy deleted(manager(), &XmppManager::deleteDialog);
    answerChangedSessions(*server, manager(), response);
    QStringList names;
    for (const QList<QVariant> &call : deleted)
        names << call.first().toString();
    EXPECT_EQ(names, QStringList({"u1002", "desk", "bot_weather", "u1001"}));
    EXPECT_NE(self->lastMessage(), QStringLiteral("no-such-message"));
    XmppManager::setCustomerServiceName(QString());
}

// The server's unread count is 32 unsigned bits: one past int's range is
// the most a chat holds, never a negative count.
TEST_F(AccountSyncSuite, AnUnreadCountPastTheRangeIsNeverNegative)
{
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    ASSERT_TRUE(signInAndSync(recorder, fetched));
    ASSERT_TRUE(recorder.waitFor("p10", 30000));
    ChangedMessageSyncResponse response;
    response.mutable_result()->set_return_code(0);
    response.mutable_result()->set_description("");
    const struct {
        const char *peer;
        quint32 unread;
        int kept;
    } cases[] = {{"u1002", 0xffffffffu, std::numeric_limits<int>::max()},
                 {"u1001", 0x80000000u, std::numeric_limits<int>::max()},
                 {"u1003", 7, 7}};
    for (const auto &c : cases) {
        ChatSessionInfo *info = response.add_updatedsessionlist();
        info->set_sessionid(std::string("u1001_") + c.peer);
        info->set_peername(c.peer);
        info->set_firstmessageseqno(1);
        info->set_unreadcount(c.unread);
    }
    answerChangedSessions(*server, manager(), response);
    for (const auto &c : cases) {
        const Xmpp::Peer *peer = Xmpp::XmppPeerStorage::instance()->peer(QString::fromLatin1(c.peer));
        ASSERT_TRUE(peer) << c.peer;
        EXPECT_EQ(peer->unreadCount(), c.kept) << c.peer;
    }
}

TEST_F(AccountSyncSuite, OlderPagesAndStatusRequestsAskOnlyForWhatCanBeAnswered)
{
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    ASSERT_TRUE(signInAndSync(recorder, fetched));
    ASSERT_TRUE(recorder.waitFor("p10", 30000));
    // The sign-in's sync held no change of the group: it is put back as the
    // chat list's load would.
    Xmpp::Group group(QStringLiteral("u1001_1"));
    group.setOwner(account());
    group.setMembers({account(), QStringLiteral("u1002")});
    Xmpp::XmppPeerStorage::instance()->addGroup(group, false);
    Xmpp::Peer *team = Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("u1001_1"));
    ASSERT_TRUE(team);
    team->setFirstSeqNo(10);
    int mark = rowOnceQuiet(*server);

    // 20 asked for from 25 with the chat starting at 10: the 15 from 24 back.
    QSignalSpy pulled(manager(), &XmppManager::historyMsgPulled);
    EXPECT_TRUE(manager()->requestHistoryPage(QStringLiteral("u1001_1"), 25, 20));
    // One page of a chat at a time.
    EXPECT_FALSE(manager()->requestHistoryPage(QStringLiteral("u1001_1"), 25, 20));
    ASSERT_TRUE(waitUntil([&] { return !pullsAfter(*server, mark).isEmpty(); }));
    EXPECT_EQ(pullsAfter(*server, mark), QList<Stretch>({{"u1001_u1001_1", 24, -15, {}}}));
    // The page is filed into the chat's history and announced once.
    ASSERT_TRUE(waitUntil([&] { return pulled.count() > 0; }));
    EXPECT_FALSE(team->historyPending());
    EXPECT_EQ(pulled.first().first().value<Xmpp::Peer *>(), team);
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    EXPECT_TRUE(messages->isStored(QStringLiteral("s-u1001_1-10")));
    EXPECT_TRUE(messages->isStored(QStringLiteral("s-u1001_1-24")));
    EXPECT_FALSE(messages->isStored(QStringLiteral("s-u1001_1-25")));
    // At the chat's start there is nothing older.
    for (int start : {1, 10})
        EXPECT_FALSE(manager()->requestHistoryPage(QStringLiteral("u1001_1"), start, 20)) << start;
    // A failed page leaves the chat free for the next one.
    DevServer::IqFault refused;
    refused.path = QStringLiteral("/protocol/xmpp/iq/sessionmessage");
    refused.count = 1;
    ASSERT_TRUE(server->setIqFault(refused));
    EXPECT_TRUE(manager()->requestHistoryPage(QStringLiteral("u1001_1"), 30, 20));
    EXPECT_TRUE(waitUntil([&] { return !team->historyPending(); }));
    server->clearFaults();
    EXPECT_FALSE(manager()->requestChatMessages(QString(), 5, -5));
    EXPECT_FALSE(manager()->requestChatMessages(QStringLiteral("u1001_u1002"), 5, 0));

    // Statuses of held messages whose status predates the sign-in's sync;
    // the same stretch twice within 50 ms is asked for once.
    holdMessage(QStringLiteral("u1001_1"), QStringLiteral("status-a"), 20);
    holdMessage(QStringLiteral("u1001_1"), QStringLiteral("status-b"), 21);
    mark = lastReceivedRow(*server);
    EXPECT_TRUE(manager()->requestChatMessageStatus(team, QStringLiteral("status-a"), QStringLiteral("status-b")));
    EXPECT_TRUE(manager()->requestChatMessageStatus(team, QStringLiteral("status-a"), QStringLiteral("status-b")));
    settle(1500);
    const auto asked = requestsAfter<ChatSessionMessageStatusGetRequest>(*server, mark, "sessionmessagestatus");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().second.firstmessageseqno(), 20u);
    EXPECT_EQ(asked.first().second.lastmessageseqno(), 21u);
    EXPECT_TRUE(waitUntil([&] { return acknowledged(*server, asked.first().first); }));
    EXPECT_FALSE(manager()->requestChatMessageStatus(nullptr, QStringLiteral("status-a"), QStringLiteral("status-b")));
}

TEST_F(AccountSyncSuite, AServerStatusMovesAMessageOnAsALiveReceiptWould)
{
    using Xmpp::Message;
    const struct {
        int status;
        bool ownMessage;
        Message::ReadStatus before;
        Message::ReadStatus after;
        const char *signal;
    } cases[] = {
        {1, true, Message::Sent, Message::peerReceived, "recv"},
        {1, true, Message::peerRead, Message::peerRead, ""},
        {2, true, Message::peerReceived, Message::peerRead, "read"},
        {2, false, Message::groupAllRead, Message::Read, ""},
        {3, true, Message::groupUnread, Message::groupSomeoneRead, "someRead"},
        {4, true, Message::groupSomeoneRead, Message::groupAllRead, "allRead"},
        {5, true, Message::groupAllBurnt, Message::peerDestroyed, "burn"},
        {6, true, Message::groupUnburnt, Message::groupSomeoneBurnt, "someBurnt"},
        {7, true, Message::groupAllRead, Message::groupAllBurnt, "allBurnt"},
        {8, true, Message::Sent, Message::Sent, "destroy"},
        {9, true, Message::Sent, Message::Sent, ""},
        {-1, true, Message::Sent, Message::Sent, ""},
    };
    QStringList heard;
    QObject watcher;
    const auto note = [&](const char *name) { return [&heard, name] { heard << QLatin1String(name); }; };
    QObject::connect(manager(), &XmppManager::recvReceiptReceived, &watcher, note("recv"));
    QObject::connect(manager(), &XmppManager::readReceiptReceived, &watcher, note("read"));
    QObject::connect(manager(), &XmppManager::groupSomeoneReadReceiptReceived, &watcher, note("someRead"));
    QObject::connect(manager(), &XmppManager::groupAllReadReceiptReceived, &watcher, note("allRead"));
    QObject::connect(manager(), &XmppManager::burnReceiptReceived, &watcher, note("burn"));
    QObject::connect(manager(), &XmppManager::groupSomeoneBurntReceiptReceived, &watcher, note("someBurnt"));
    QObject::connect(manager(), &XmppManager::groupAllBurntReceiptReceived, &watcher, note("allBurnt"));
    QObject::connect(manager(), &XmppManager::remoteDestroyReceived, &watcher, note("destroy"));
    Xmpp::setSignedInUser(account());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        Message message(QStringLiteral("status-case"));
        message.setSrc(c.ownMessage ? account() : QStringLiteral("u1002"));
        message.setDir(c.ownMessage ? Message::Send : Message::Recv);
        message.setWith(QStringLiteral("u1002"));
        message.setState(Message::Inprogress);
        message.setReadState(c.before);
        heard.clear();
        manager()->updateMsgStatusFromServer(c.status, &message);
        EXPECT_EQ(message.readState(), c.after);
        EXPECT_EQ(heard, *c.signal ? QStringList{QLatin1String(c.signal)} : QStringList());
        const bool untouched = c.status == 8 || c.status == 9 || c.status < 0;
        EXPECT_EQ(message.state(), untouched ? Message::Inprogress : Message::Success);
        EXPECT_NE(message.localUpdateTime(), -1);
        if (c.status == 2 && !c.ownMessage)
            EXPECT_TRUE(message.mediaIsRead());
    }
    Xmpp::setSignedInUser(QString());
}

TEST_F(AccountSyncSuite, AStatusAnswerSetsOnlyMessagesOfTheChatItWasAskedFor)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    peers->addUser(Xmpp::User(QStringLiteral("u1002")), false);
    peers->addContactId(QStringLiteral("u1002"), false);
    Xmpp::Group group(QStringLiteral("u1001_1"));
    group.setOwner(account());
    group.setMembers({account(), QStringLiteral("u1002")});
    peers->addGroup(group, false);
    // u1002 gave its messages in the single chat the ids of two group
    // messages; the answer about that chat names them beside its own.
    Xmpp::Message *deletedElsewhere = holdMessage(QStringLiteral("u1001_1"), QStringLiteral("status-group-a"), 80);
    Xmpp::Message *readElsewhere = holdMessage(QStringLiteral("u1001_1"), QStringLiteral("status-group-b"), 81);
    Xmpp::Message *own = holdMessage(QStringLiteral("u1002"), QStringLiteral("status-single"), 82);
    for (Xmpp::Message *held : {deletedElsewhere, readElsewhere, own})
        held->setReadState(Xmpp::Message::Unread);
    ChatSessionMessageStatusGetResponse response;
    response.mutable_result()->set_return_code(0);
    const auto name = [&](const char *id, quint64 seqNo, MessageStatus status) {
        IMMessageStatus *named = response.add_msgs();
        named->set_id(id);
        named->set_seqno(seqNo);
        named->set_status(status);
    };
    name("status-group-a", 5, Deleted);
    name("status-group-b", 6, Readed);
    name("status-single", 7, Readed);
    name("status-never-sent", 8, Deleted);
    Xmpp::ChatMsgStatusReqeustIq iq(
        QString::fromLatin1(Xmpp::buildChatSessionMessageStatusGetRequest(QStringLiteral("u1001_u1002"), 5, 8)));
    answerIq(iq, Xmpp::XmppResultSuccess, base64Of(response));
    QSignalSpy destroyed(manager(), &XmppManager::remoteDestroyReceived);
    LogCapture log;
    ASSERT_TRUE(deliverResult("onRequestChatStatusMsgResult", Xmpp::XmppResultSuccess, &iq));
    EXPECT_EQ(destroyed.count(), 0);
    EXPECT_EQ(readElsewhere->readState(), Xmpp::Message::Unread);
    EXPECT_FALSE(readElsewhere->mediaIsRead());
    EXPECT_TRUE(log.contains("status of message status-group-a for the chat with u1002 skipped: it is held for u1001_1"));
    // The chat's own message takes its status.
    EXPECT_EQ(own->readState(), Xmpp::Message::Read);
}

TEST_F(AccountSyncSuite, AnOlderPageThatBreaksOffAnswersNone)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    peers->addUser(Xmpp::User(QStringLiteral("u1002")), false);
    Xmpp::Peer *peer = peers->peer(QStringLiteral("u1002"));
    ASSERT_TRUE(peer);
    peer->setFirstSeqNo(1);
    // A page of 24 down to 10 that brought 24 and 20, the second's content
    // last on the wire.
    ChatSessionMessageGetResponse page;
    page.mutable_result()->set_return_code(0);
    for (quint64 seqNo : {24, 20}) {
        IMMessage *record = page.add_msgs();
        record->set_id(QStringLiteral("page-%1").arg(seqNo).toStdString());
        record->set_seqno(seqNo);
        record->set_timestamp(1700000000000);
        record->set_status(Readed);
        record->set_security(false);
        record->set_content(std::string(40, 'x'));
    }
    const std::string bytes = page.SerializePartialAsString();
    const struct {
        const char *name;
        int cutBytes;
        quint64 answeredDownTo;
    } cases[] = {
        {"broken off in the last content", 5, 25},
        {"whole", 0, 20},
    };
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray sent(bytes.data(), int(bytes.size()) - c.cutBytes);
        Xmpp::ChatMsgReqeustIq iq(
            QString::fromLatin1(Xmpp::buildChatSessionMessageGetRequest(QStringLiteral("u1001_u1002"), 24, -15)));
        iq.setPurpose(2);  // an older page of the chat
        answerIq(iq, Xmpp::XmppResultSuccess, QString::fromLatin1(sent.toBase64()));
        ASSERT_TRUE(peer->beginHistoryRequest());
        ASSERT_TRUE(deliverResult("onRequestChatMsgResult", Xmpp::XmppResultSuccess, &iq));
        ASSERT_TRUE(waitUntil([&] { return !peer->historyPending(); }));
        // What did not read says nothing of the numbers it was asked for:
        // the next page asks for them again.
        EXPECT_EQ(messages->answeredDownTo(QStringLiteral("u1002"), 25), c.answeredDownTo);
    }
}

TEST_F(AccountSyncSuite, PullsWaitForThePeersKeysAndAreDroppedWhenNoneCome)
{
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    ASSERT_TRUE(signInAndSync(recorder, fetched));
    ASSERT_TRUE(recorder.waitFor("p10", 30000));
    // The server keeps no keys of u2001: its pulls wait, then go unsent.
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    peers->addUser(Xmpp::User(QStringLiteral("u2001")), false);
    Xmpp::Peer *dmitri = peers->peer(QStringLiteral("u2001"));
    ASSERT_TRUE(dmitri);
    ASSERT_FALSE(manager()->hasPeerKeyBundle(QStringLiteral("u2001")));
    dmitri->setFirstSeqNo(1);
    const int mark = rowOnceQuiet(*server);
    QSignalSpy answered(manager(), &XmppManager::peerBundleKeyQueried);
    EXPECT_TRUE(manager()->pullSessionMessages(QStringLiteral("u2001"), 40, -5));
    EXPECT_TRUE(manager()->requestHistoryPage(QStringLiteral("u2001"), 30, 20));
    EXPECT_TRUE(dmitri->historyPending());
    ASSERT_TRUE(waitUntil([&] { return !answered.isEmpty(); }, 60000));
    settle(1500);
    EXPECT_TRUE(pullsAfter(*server, mark).isEmpty());
    // The dropped page leaves the chat free for the next one.
    EXPECT_FALSE(dmitri->historyPending());
}

TEST_F(AccountSyncSuite, ClearingWalksBackFromTheNumberAndStopsWhereTheChainComesRound)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    peers->addUser(Xmpp::User(QStringLiteral("u1002")), false);
    peers->addContactId(QStringLiteral("u1002"), false);
    holdMessage(QStringLiteral("u1002"), QStringLiteral("loop-a"), 70);
    holdMessage(QStringLiteral("u1002"), QStringLiteral("loop-b"), 71);
    // Between them a message the server never numbered: it stays.
    holdMessage(QStringLiteral("u1002"), QStringLiteral("loop-local"), 0, 1072);
    holdMessage(QStringLiteral("u1002"), QStringLiteral("loop-c"), 72, 1073);
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    ASSERT_EQ(messages->prevOf(QStringLiteral("loop-c")), QStringLiteral("loop-local"));
    ASSERT_EQ(messages->prevOf(QStringLiteral("loop-local")), QStringLiteral("loop-b"));
    // A damaged chain whose oldest link leads back to the newest.
    messages->message(QStringLiteral("loop-a"))->setPrev(QStringLiteral("loop-c"));
    LogCapture log;
    QSignalSpy removed(manager(), &XmppManager::deleteLocalMsgReceived);
    manager()->clearPeerMsgsBeforeSeqno(QStringLiteral("u1002"), 72);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().at(1).toStringList(), QStringList({"loop-c", "loop-b", "loop-a"}));
    EXPECT_TRUE(log.contains("clearPeerMsgsBeforeSeqno 72, already had  loop-c"));
    EXPECT_TRUE(messages->isStored(QStringLiteral("loop-local")));
    // A number nothing is stored under, or a peer nobody knows, removes nothing.
    removed.clear();
    manager()->clearPeerMsgsBeforeSeqno(QStringLiteral("u1002"), 5000);
    manager()->clearPeerMsgsBeforeSeqno(QStringLiteral("u7777"), 72);
    EXPECT_EQ(removed.count(), 0);
}

// A change notice that comes while a later sign-in has not yet loaded the
// stored peers (its first seconds, before the data fetch) names a kind whose
// answer must apply on top of the stored lists, not to this run's empty ones
// written over them.
TEST_F(AccountSyncSuite, AChangeNoticedBeforeThePeersLoadLeavesTheStoredListsWhole)
{
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    QStringList contacts;
    ASSERT_NO_FATAL_FAILURE(signInHoldingContacts(recorder, fetched, &contacts));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    // The notice is of u1003, a friend again if an earlier change let it go.
    QStringList expected = contacts;
    if (!expected.contains(QStringLiteral("u1003")))
        expected << QStringLiteral("u1003");

    signOut();
    recorder.events.clear();
    ASSERT_TRUE(signInFirstTime(recorder));
    ASSERT_FALSE(peers->isLoaded());
    ASSERT_TRUE(server->seed(QJsonObject{
        {"accounts", QJsonObject{{"u1003", QJsonObject{{"password", "demo-1003"}, {"nickname", "Chiara R."},
                                                      {"department", "d1"}}}}}}));
    ASSERT_TRUE(change(3, "u1003", "update"));
    const quint64 friendsBefore = Xmpp::heldSyncVersions(Xmpp::currentUserJid())[size_t(SyncKind::Friends)];
    ASSERT_TRUE(manager()->syncFriendInfoWithVersion());
    ASSERT_TRUE(waitUntil([&] {
        return Xmpp::heldSyncVersions(Xmpp::currentUserJid())[size_t(SyncKind::Friends)] == friendsBefore + 1;
    }));
    EXPECT_EQ(peers->contactIds(), expected);
    EXPECT_EQ(peers->user(QStringLiteral("u1003"))->nickname(), QStringLiteral("Chiara R."));

    fetched.clear();
    recorder.events.clear();
    manager()->fetchAllData();
    ASSERT_TRUE(waitUntil([&] { return fetched.count() > 0; }, 20000));
    EXPECT_EQ(peers->contactIds(), expected);
    ASSERT_TRUE(recorder.waitFor("p10", 30000));
    settle(1000);
    peers->loadPeers();
    EXPECT_EQ(peers->contactIds(), expected);
}

// Last in the suite, as its message adds to u1002's chat on the server. A
// later run on the same data folder: what a contact sends before the
// stored peers are loaded waits for them instead of being refused as a
// stranger's, and a sync whose versions say nothing changed leaves the
// stored contacts as they are.
TEST_F(AccountSyncSuite, AKeptDataFolderTakesMessagesBeforeItsPeersLoadAndKeepsItsContacts)
{
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    QStringList contacts;
    ASSERT_NO_FATAL_FAILURE(signInHoldingContacts(recorder, fetched, &contacts));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    const qint64 friendsVersion = qint64(Xmpp::heldSyncVersions(Xmpp::currentUserJid())[3]);

    signOut();
    ASSERT_FALSE(peers->isLoaded());
    LogCapture log;
    ASSERT_TRUE(signInFirstTime(recorder));
    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("pc"));
    ASSERT_TRUE(bruno.signedIn());
    const QString early = bruno.sendText(QStringLiteral("single"), account(), QStringLiteral("from the first second"));
    ASSERT_TRUE(waitUntil([&] { return log.text().contains(QStringLiteral("messages wait for the stored peers")); },
                          15000));
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    EXPECT_FALSE(messages->isStored(early));

    fetched.clear();
    recorder.events.clear();
    const int mark = lastReceivedRow(*server);
    manager()->fetchAllData();
    ASSERT_TRUE(waitUntil([&] { return fetched.count() > 0; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return messages->isStored(early); }, 10000));
    EXPECT_EQ(peers->peer(QStringLiteral("u1002"))->lastMessage(), early);
    EXPECT_FALSE(log.text().contains(QStringLiteral("has no valid peer")));
    // The friends part was asked for with the stored version and brought
    // no change; the contacts stand, also as stored.
    const QList<AllSyncRequest> sent = allSyncRequestsAfter(*server, mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(versionsOf(sent.first()).at(3), friendsVersion);
    EXPECT_EQ(peers->contactIds(), contacts);
    // The sign-in's catch-ups are taken in before the suite ends.
    ASSERT_TRUE(recorder.waitFor("p10", 30000));
    settle(3000);
    peers->loadPeers();
    EXPECT_EQ(peers->contactIds(), contacts);
}
