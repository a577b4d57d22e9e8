// Join applications against the local organisation server: demo accounts
// apply to groups the manager (u1001) owns, the manager applies to one of
// u2001's, and the records, answers and refusals are read back.

#include "group_test_support.h"
#include "session_fixture.h"

#include "devserver/org_rig.h"
#include "xmpp/iq/applicationrecords.h"
#include "xmpp/iq/groupiqs.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/joingrouppresence.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Xmpp::XmppManager;
using Record = QMap<QString, QString>;
using Table = QMap<QString, QMap<QString, QString>>;



class GroupApplications : public SessionCore
{
protected:
    static void SetUpTestSuite()
    {
        SessionCore::SetUpTestSuite();
        const auto group = [](const char *owner) {
            return QJsonObject{{"name", QStringLiteral("Group of ") + owner}, {"owner", owner}};
        };
        ASSERT_TRUE(server->seed(QJsonObject{{"groups", QJsonObject{{"u1001_950", group("u1001")},
                                                                    {"u1001_951", group("u1001")},
                                                                    {"u1001_952", group("u1001")},
                                                                    {"u2001_960", group("u2001")},
                                                                    {"u2001_961", group("u2001")},
                                                                    {"u2001_962", group("u2001")}}}}));
    }

    void SetUp() override
    {
        SessionCore::SetUp();
        XmppServerInfo::instance()->xmppDomain = server->domain();
        ASSERT_TRUE(signIn());
        server->clearFaults();
        watches << QObject::connect(&manager(), &XmppManager::groupApplicationRecordsFetched, [this] { ++fetched; })
                << QObject::connect(&manager(), &XmppManager::userAndGroupInform, [this] { ++informs; })
                << QObject::connect(&manager(), &XmppManager::groupJoinReqeust, [this] { ++joinNotices; })
                << QObject::connect(&manager(), &XmppManager::usersSearched,
                                    [this](const QString &, Xmpp::XmppResult, const QVector<Xmpp::Peer *> &users) {
                                        for (Xmpp::Peer *user : users)
                                            searchedUsers << user->name();
                                    });
    }
    void TearDown() override
    {
        for (const QMetaObject::Connection &watch : watches)
            QObject::disconnect(watch);
        server->clearFaults();
    }

    XmppManager &manager() { return *XmppManager::instance(); }

    // Sends an application as the rig's account and waits for its answer.
    bool apply(OrgRig &rig, const QString &group, const QString &reason)
    {
        const QString payload =
            QStringLiteral("<mucroom xmlns='%1/protocol/xmpp/iq/mucroom#sub'><req>{\"mucroomname\":\"%2\","
                           "\"reason\":\"%3\"}</req></mucroom>")
                .arg(server->namespaceBase(), group, reason);
        const QDomElement answer = rig.waitForIq(rig.sendIq(QStringLiteral("set"), payload));
        return answer.attribute(QStringLiteral("type")) == QLatin1String("result");
    }

    // Until the user searches the records answers asked for have come back,
    // then forgets them.
    void settleSearches()
    {
        for (int seen = -1; seen != searchedUsers.size();) {
            seen = searchedUsers.size();
            waitUntil([&] { return searchedUsers.size() != seen; }, 1500);
        }
        searchedUsers.clear();
    }

    bool fetch()
    {
        const int before = fetched;
        manager().fetchGroupApplicationRecords();
        return waitUntil([&] { return fetched > before; }, 15000);
    }

    int fetched = 0;
    int informs = 0;
    int joinNotices = 0;
    QStringList searchedUsers;
    QList<QMetaObject::Connection> watches;
};

TEST(ApplicationRecordsReader, SkipsWhatCannotBeARecord)
{
    const auto known = [](const QString &group) { return group != QLatin1String("u9_9"); };
    const Xmpp::ApplicationRecords records = Xmpp::readApplicationRecords(
        R"([{"mucroomname":"u1_1","requester":"u2","reason":"a","direction":"from"},
            {"mucroomname":"u1_1","requester":"u3","reason":"b","direction":"from"},
            {"mucroomname":"u9_9","requester":"u2","reason":"c","direction":"from"},
            {"mucroomname":"u5_5","requester":"u1","reason":"d","direction":"to","description":"{\"name\":\"N\"}"},
            {"mucroomname":"../u1_1","requester":"u2","direction":"from"},
            {"mucroomname":"u1_1","requester":"u2@evil/x","direction":"from"},
            7])",
        known);
    EXPECT_EQ(records.received, (Table{{"u1_1", {{"u2", "a"}, {"u3", "b"}}}}));
    EXPECT_EQ(records.receivedCounts, (QMap<QString, int>{{"u1_1", 2}}));
    EXPECT_EQ(records.receivedLists.value("u1_1"), (QList<Record>{{{"u2", "a"}}, {{"u3", "b"}}}));
    EXPECT_EQ(records.sent, (Table{{"u5_5", {{"u1", "d"}}}}));
    EXPECT_EQ(records.sentGroups.value("u5_5").value("name").toString(), QStringLiteral("N"));

    for (const char *broken : {"", "{}", "[", "null", "\"x\""})
        EXPECT_TRUE(Xmpp::readApplicationRecords(broken, known).sent.isEmpty()) << broken;
}

TEST_F(GroupApplications, RecordsAnswersAndRefusals)
{
    // Nothing yet: every table empty, both signals, no user search.
    ASSERT_TRUE(fetch());
    EXPECT_TRUE(manager().groupApplicationRecords().isEmpty());
    EXPECT_TRUE(searchedUsers.isEmpty());

    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("desktop_1"));
    OrgRig chiara(*server, QStringLiteral("u1003"), QStringLiteral("demo-1003"), QStringLiteral("desktop_1"));
    ASSERT_TRUE(bruno.signedIn() && chiara.signedIn());
    const int fetchedBeforeNotices = fetched;
    ASSERT_TRUE(apply(bruno, QStringLiteral("u1001_950"), QStringLiteral("r1")));
    ASSERT_TRUE(apply(chiara, QStringLiteral("u1001_950"), QStringLiteral("r2")));
    ASSERT_TRUE(apply(bruno, QStringLiteral("u1001_951"), QStringLiteral("r3")));
    // The owner hears of each as it comes, and asks for the records again
    // (notices that come while an answer is on its way share one request
    // after it: at least one after the first).
    EXPECT_TRUE(waitUntil([&] { return joinNotices == 3 && fetched >= fetchedBeforeNotices + 2; }, 15000))
        << joinNotices << " notices, " << fetched - fetchedBeforeNotices << " answers";
    // A member cannot apply.
    auto ownGroup = QSharedPointer<HandlerOutcomes>::create();
    manager().applyToJoinGroup(QStringLiteral("u1001_950"), QStringLiteral("mine"), ownGroup);
    EXPECT_EQ(outcomeOf(ownGroup), Xmpp::XmppResultError);
    auto own = QSharedPointer<HandlerOutcomes>::create();
    manager().applyToJoinGroup(QStringLiteral("u2001_960"), QStringLiteral("let me in"), own);
    ASSERT_EQ(outcomeOf(own), Xmpp::XmppResultSuccess);

    settleSearches();

    // Received ones count for groups the peer store knows (the reader's own
    // test skips unknown groups; a first sign-in's sync brings these too).
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    store->addGroup(Xmpp::Group(QStringLiteral("u1001_950")), false);
    store->addGroup(Xmpp::Group(QStringLiteral("u1001_951")), false);
    ASSERT_TRUE(fetch());
    EXPECT_EQ(manager().groupApplicationRecords(),
              (Table{{"u1001_950", {{"u1002", "r1"}, {"u1003", "r2"}}}, {"u1001_951", {{"u1002", "r3"}}}}));
    EXPECT_EQ(manager().groupApplicationCounts(), (QMap<QString, int>{{"u1001_950", 2}, {"u1001_951", 1}}));
    EXPECT_EQ(manager().groupApplicationLists().value("u1001_950"),
              (QList<Record>{{{"u1002", "r1"}}, {{"u1003", "r2"}}}));
    EXPECT_TRUE(manager().hasGroupApplicationRecord(QStringLiteral("u2001_960")));
    ASSERT_TRUE(store->group(QStringLiteral("u2001_960")));
    EXPECT_EQ(store->group(QStringLiteral("u2001_960"))->nickname(), QStringLiteral("Group of u2001"));
    EXPECT_TRUE(manager().findGroupApplicationRecord(QStringLiteral("u1001_999")).isEmpty());
    // One requester for two groups: searched twice.
    EXPECT_TRUE(waitUntil([&] { return searchedUsers.size() == 3; }, 15000));
    EXPECT_EQ(searchedUsers.count(QStringLiteral("u1002")), 2);

    // An error answer or a time-out keeps the records and emits nothing.
    DevServer::IqFault failing;
    failing.path = QStringLiteral("/protocol/xmpp/iq/mucroom#request_new");
    failing.count = 1;
    ASSERT_TRUE(server->setIqFault(failing));
    const Table before = manager().groupApplicationRecords();
    const int fetchedBefore = fetched;
    manager().fetchGroupApplicationRecords();
    Xmpp::GroupApplicationRecordsIq lost;
    manager().onGroupApplicationRecordsFetched(Xmpp::XmppResultTimeout, &lost);
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(fetched, fetchedBefore);
    EXPECT_EQ(manager().groupApplicationRecords(), before);

    // The reject table: one of two applicants; someone not there; the only
    // applicant; a group not held (nothing changes, nothing is emitted,
    // the request still goes out).
    struct Case
    {
        Record record;
        Table after;
        int informs;
    } const cases[] = {
        {{{"u1001_950", "u1003"}}, {{"u1001_950", {{"u1002", "r1"}}}, {"u1001_951", {{"u1002", "r3"}}}}, 1},
        {{{"u1001_950", "u3009"}}, {{"u1001_950", {{"u1002", "r1"}}}, {"u1001_951", {{"u1002", "r3"}}}}, 1},
        {{{"u1001_951", "u1002"}}, {{"u1001_950", {{"u1002", "r1"}}}}, 1},
        {{{"u1001_999", "u1002"}}, {{"u1001_950", {{"u1002", "r1"}}}}, 0},
    };
    for (const Case &c : cases) {
        informs = 0;
        EXPECT_FALSE(manager().rejectJoinRequest(c.record).isEmpty());
        EXPECT_EQ(manager().groupApplicationRecords(), c.after) << qPrintable(c.record.firstKey());
        EXPECT_EQ(informs, c.informs) << qPrintable(c.record.firstKey());
    }
    // The applications box and the badge read the lists and counts: those
    // turned down are gone from them as well.
    EXPECT_EQ(manager().groupApplicationCounts(), (QMap<QString, int>{{"u1001_950", 1}}));
    EXPECT_EQ(manager().groupApplicationLists(),
              (QMap<QString, QList<Record>>{{"u1001_950", {{{"u1002", "r1"}}}}}));

    auto accept = QSharedPointer<HandlerOutcomes>::create();
    manager().acceptJoinRequest({{"u1001_950", "u1002"}}, accept);
    // An admitted applicant leaves the tables as one turned down does.
    EXPECT_TRUE(manager().groupApplicationRecords().isEmpty());
    EXPECT_TRUE(manager().groupApplicationCounts().isEmpty());
    EXPECT_TRUE(manager().groupApplicationLists().isEmpty());
    EXPECT_EQ(outcomeOf(accept), Xmpp::XmppResultSuccess);
    bool member = false;
    for (const QJsonValue &row : server->rows(QStringLiteral("group_members")))
        member |= row["group_id"].toString() == "u1001_950" && row["account"].toString() == "u1002";
    EXPECT_TRUE(member);
    // Admitted, the applicant enters the group's room; the one turned down
    // does not.
    const auto enter = [&](OrgRig &rig, const char *nick) {
        const Xmpp::JoinGroupPresence join(QStringLiteral("u1001_950@") + server->mucDomain(), QLatin1String(nick),
                                           QStringLiteral("2025-03-03T09:05:00Z"));
        rig.rig.client->sendPacket(join);
        return rig.waitFor([&](const QDomElement &e) {
            return e.tagName() == QLatin1String("presence") && e.attribute(QStringLiteral("from")) == join.to();
        });
    };
    const QDomElement admitted = enter(bruno, "u1002");
    ASSERT_FALSE(admitted.isNull());
    EXPECT_NE(admitted.attribute(QStringLiteral("type")), QStringLiteral("error"));
    EXPECT_EQ(enter(chiara, "u1003").attribute(QStringLiteral("type")), QStringLiteral("error"));

    // Answering an application to a group the user does not manage.
    auto refused = QSharedPointer<HandlerOutcomes>::create();
    manager().acceptJoinRequest({{"u2001_960", "u1001"}}, refused);
    EXPECT_EQ(outcomeOf(refused), Xmpp::XmppResultError);

    ASSERT_TRUE(fetch());
    EXPECT_TRUE(manager().groupApplicationRecords().isEmpty());
    EXPECT_TRUE(manager().groupApplicationCounts().isEmpty());
    EXPECT_TRUE(manager().hasGroupApplicationRecord(QStringLiteral("u2001_960")));

    // The session reset forgets every table.
    manager().resetGroupApplicationRecords();
    EXPECT_FALSE(manager().hasGroupApplicationRecord(QStringLiteral("u2001_960")));
}

TEST_F(GroupApplications, AGroupJoinedWhileItsApplicationWaitsKeepsItsRecord)
{
    // The user applies, then a member invites the user: the server still
    // lists the application, and the group sync has brought the full record.
    const QString groupId = QStringLiteral("u2001_961");
    auto applied = QSharedPointer<HandlerOutcomes>::create();
    manager().applyToJoinGroup(groupId, QStringLiteral("let me in"), applied);
    ASSERT_EQ(outcomeOf(applied), Xmpp::XmppResultSuccess);
    OrgRig dmitri(*server, QStringLiteral("u2001"), QStringLiteral("demo-2001"), QStringLiteral("pc"));
    ASSERT_TRUE(dmitri.signedIn());
    const QString invite =
        QStringLiteral("<invitemember xmlns='%1/protocol/xmpp/iq/mucroom#invitemember'><req>{\"name\":\"%2\","
                       "\"members\":[\"u1001\"]}</req></invitemember>")
            .arg(server->namespaceBase(), groupId);
    ASSERT_EQ(dmitri.waitForIq(dmitri.sendIq(QStringLiteral("set"), invite)).attribute(QStringLiteral("type")),
              QStringLiteral("result"));

    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    Xmpp::Group synced(groupId);
    synced.persist = false;
    synced.setNickname(QStringLiteral("Group of u2001"));
    synced.setOwner(QStringLiteral("u2001"));
    synced.setMembers({QStringLiteral("u2001"), account()});
    synced.setNews(QStringLiteral("Stand-up at nine"));
    synced.setGroupManagers({{QStringLiteral("u2001"), QStringLiteral("Dmitri")}});
    store->addGroup(synced, false);

    ASSERT_TRUE(fetch());
    EXPECT_TRUE(manager().hasGroupApplicationRecord(groupId));
    Xmpp::Group *held = store->group(groupId);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->members(), (QStringList{QStringLiteral("u2001"), account()}));
    EXPECT_EQ(held->owner(), QStringLiteral("u2001"));
    EXPECT_EQ(held->news(), QStringLiteral("Stand-up at nine"));
    EXPECT_FALSE(held->groupManagers().isEmpty());
    EXPECT_TRUE(store->groupIds().contains(groupId));
    settleSearches();
}

TEST_F(GroupApplications, AGroupThatIsGoneTakesItsWaitingApplicationsAlong)
{
    // Disbanded, the group leaves the account; the server tells nothing
    // more of its applications, so they must not stay counted in the badge
    // and offered in the box (where answering fails) until a later sign-in.
    const QString groupId = QStringLiteral("u1001_952");
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    Xmpp::Group owned(groupId);
    owned.persist = false;
    owned.setOwner(account());
    owned.setMembers({account()});
    store->addGroup(owned, false);
    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("desktop_1"));
    ASSERT_TRUE(bruno.signedIn());
    ASSERT_TRUE(apply(bruno, groupId, QStringLiteral("r")));
    ASSERT_TRUE(fetch());
    ASSERT_TRUE(waitUntil([&] { return manager().groupApplicationLists().contains(groupId); }, 15000));
    settleSearches();

    int destroyed = 0;
    watches << QObject::connect(&manager(), &XmppManager::groupDestroyed, [&] { ++destroyed; });
    auto disband = QSharedPointer<HandlerOutcomes>::create();
    manager().disbandGroup(groupId, disband);
    ASSERT_EQ(outcomeOf(disband), Xmpp::XmppResultSuccess);
    informs = 0;
    manager().syncGroupInfoWithVersion(QString());
    ASSERT_TRUE(waitUntil([&] { return destroyed > 0; }, 15000));
    EXPECT_FALSE(store->groupIds().contains(groupId));
    EXPECT_FALSE(manager().groupApplicationLists().contains(groupId));
    EXPECT_FALSE(manager().groupApplicationCounts().contains(groupId));
    EXPECT_FALSE(manager().groupApplicationRecords().contains(groupId));
    EXPECT_GE(informs, 1);
}

TEST_F(GroupApplications, ABurstOfApplicationNoticesAsksForTheRecordsOnceMore)
{
    // Each notice would otherwise ask for every record again, and search
    // every applicant again: one peer applying over and over would make the
    // manager's client send a multiple of its requests. While an answer is
    // on its way, further notices ask once more, after it.
    Xmpp::XmppPeerStorage::instance()->addGroup(Xmpp::Group(QStringLiteral("u1001_951")), false);
    ASSERT_TRUE(fetch());
    settleSearches();
    DevServer::IqFault slow;
    slow.path = QStringLiteral("/protocol/xmpp/iq/mucroom#request_new");
    slow.kind = DevServer::FaultKind::SlowAnswer;
    slow.delayMs = 1500;
    ASSERT_TRUE(server->setIqFault(slow));

    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("desktop_1"));
    ASSERT_TRUE(bruno.signedIn());
    const int fetchedBefore = fetched;
    const int noticesBefore = joinNotices;
    constexpr int kApplications = 6;
    for (int i = 0; i < kApplications; ++i)
        ASSERT_TRUE(apply(bruno, QStringLiteral("u1001_951"), QStringLiteral("again %1").arg(i)));
    ASSERT_TRUE(waitUntil([&] { return joinNotices == noticesBefore + kApplications; }, 15000));
    // The answers in flight come back, and nothing more is asked.
    waitUntil([] { return false; }, 5000);
    EXPECT_EQ(fetched - fetchedBefore, 2);
    // The last answer has the last application.
    EXPECT_EQ(manager().groupApplicationRecords().value(QStringLiteral("u1001_951")),
              (QMap<QString, QString>{{QStringLiteral("u1002"), QStringLiteral("again %1").arg(kApplications - 1)}}));
    server->clearFaults();
    settleSearches();
}

TEST_F(GroupApplications, NamedOrDroppedAsManagerTheUserSeesTheApplicationsOfThatGroup)
{
    // The server lists a group's applications to its owner and managers
    // only; when the owner names the user manager, or takes that back, the
    // group's waiting applications come or go without a new application.
    const QString groupId = QStringLiteral("u2001_962");
    OrgRig dmitri(*server, QStringLiteral("u2001"), QStringLiteral("demo-2001"), QStringLiteral("pc"));
    OrgRig chiara(*server, QStringLiteral("u1003"), QStringLiteral("demo-1003"), QStringLiteral("desktop_1"));
    ASSERT_TRUE(dmitri.signedIn() && chiara.signedIn());
    ASSERT_TRUE(apply(chiara, groupId, QStringLiteral("count me in")));
    const auto ownerSets = [&](const QString &element, const QString &path, const QString &request) {
        const QString payload = QStringLiteral("<%1 xmlns='%2%3'><req>%4</req></%1>")
                                    .arg(element, server->namespaceBase(), path, request);
        return dmitri.waitForIq(dmitri.sendIq(QStringLiteral("set"), payload)).attribute(QStringLiteral("type"))
               == QLatin1String("result");
    };
    ASSERT_TRUE(ownerSets(QStringLiteral("invitemember"), QStringLiteral("/protocol/xmpp/iq/mucroom#invitemember"),
                          QStringLiteral("{\"name\":\"%1\",\"members\":[\"%2\"]}").arg(groupId, account())));
    Xmpp::Group joined(groupId);
    joined.persist = false;
    joined.setOwner(QStringLiteral("u2001"));
    joined.setMembers({QStringLiteral("u2001"), account()});
    Xmpp::XmppPeerStorage::instance()->addGroup(joined, false);
    ASSERT_TRUE(fetch());
    settleSearches();
    ASSERT_FALSE(manager().groupApplicationLists().contains(groupId));

    const auto setManagers = [&](const QStringList &managers) {
        MucRoomSetPropertiesRequest request;
        request.set_mucroommname(groupId.toStdString());
        if (managers.isEmpty())
            request.set_emptymucroommanagers(true);
        for (const QString &name : managers)
            request.add_mucroommanagers(name.toStdString());
        const std::string bytes = request.SerializeAsString();
        return ownerSets(QStringLiteral("mucroom"), QStringLiteral("/protocol/xmpp/iq/mucroom#updatenew"),
                         QString::fromLatin1(QByteArray(bytes.data(), int(bytes.size())).toBase64()));
    };
    const QList<Record> waiting{{{QStringLiteral("u1003"), QStringLiteral("count me in")}}};
    int before = fetched;
    ASSERT_TRUE(setManagers({account()}));
    EXPECT_TRUE(waitUntil([&] { return fetched > before; }, 15000));
    EXPECT_EQ(manager().groupApplicationLists().value(groupId), waiting);
    EXPECT_EQ(manager().groupApplicationRecords().value(groupId).value(QStringLiteral("u1003")),
              QStringLiteral("count me in"));
    settleSearches();

    before = fetched;
    ASSERT_TRUE(setManagers({}));
    EXPECT_TRUE(waitUntil([&] { return fetched > before; }, 15000));
    EXPECT_FALSE(manager().groupApplicationLists().contains(groupId));
    EXPECT_FALSE(manager().groupApplicationRecords().contains(groupId));
    settleSearches();
}

}  // namespace
