// The account sync against the organisation server: what a sign-in asks
// for, what the one-kind syncs bring, and what a failed sync does.
#include "signin_fixture.h"

#include "kxmpp/stream/client_rig.h"
#include "support/log_capture.h"

#include "xmpp/model/group.h"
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
    for (const QJsonValue &row : server.rows(QStringLiteral("received"))) {
        const QJsonObject fields = row.toObject();
        if (fields.value("n").toInt() <= n)
            continue;
        QDomDocument stanza;
        if (!stanza.setContent(fields.value("stanza").toString(), true))
            continue;
        const QDomElement query = stanza.documentElement().firstChildElement(QStringLiteral("allinfosync"));
        if (query.isNull())
            continue;
        const QByteArray bytes = QByteArray::fromBase64(query.firstChildElement("req").text().toLatin1());
        AllSyncRequest request;
        if (request.ParseFromArray(bytes.constData(), bytes.size()))
            requests << request;
    }
    return requests;
}

int lastReceivedRow(DevServer &server)
{
    int last = 0;
    for (const QJsonValue &row : server.rows(QStringLiteral("received")))
        last = qMax(last, row.toObject().value("n").toInt());
    return last;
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

    void SetUp() override
    {
        SignInSuite::SetUp();
        Xmpp::deploymentSettings().syncRetrySeconds = 1;
    }

    void TearDown() override
    {
        Xmpp::deploymentSettings().syncRetrySeconds = 15;
        SignInSuite::TearDown();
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
    const Case cases[] = {{"one error answer", once, true},
                          {"one answer without its head", headless, true},
                          {"every answer an error", always, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signOut();
        SignInRecorder recorder(manager());
        QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
        ASSERT_TRUE(signInFirstTime(recorder));
        ASSERT_TRUE(server->setIqFault(c.fault));
        const int mark = lastReceivedRow(*server);
        LogCapture log;
        manager()->fetchAllData();
        // Waits of 1, 2 and 4 s before the last try.
        ASSERT_TRUE(recorder.waitFor(QStringLiteral("fetchAllBotInfoResult"), 30000)) << qPrintable(log.text());
        EXPECT_EQ(fetched.count(), c.synced ? 1 : 0);
        EXPECT_EQ(allSyncRequestsAfter(*server, mark).size(), c.synced ? 2 : 4);
        EXPECT_EQ(log.contains("going on with the data held"), !c.synced);
        server->clearFaults();
    }
}
