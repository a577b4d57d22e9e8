// Group properties, switches and public ids against the local organisation
// server, as owner of u1001_1 and as an ordinary member of u2001_970.

#include "group_test_support.h"
#include "session_fixture.h"

#include "xmpp/model/xmppserverinfo.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Xmpp::XmppManager;

// Sends changes to a group's managers, subject, switches, photo and public id through the shared
// manager, then checks them in the server's tables, in the manager's signals or through a handler.
// Two extra groups are seeded for the suite, and each test signs in and clears faults before its
// body runs. Answers arrive later, so a test waits with a time limit before it compares. A true
// return tells only that the request was accepted for sending: a request that the server refuses
// returns true as well.
class GroupProperties : public SessionCore
{
protected:
    static void SetUpTestSuite()
    {
        SessionCore::SetUpTestSuite();
        const auto group = [](const char *owner, const QJsonArray &members) {
            return QJsonObject{{"name", QStringLiteral("Group of ") + owner}, {"owner", owner}, {"members", members}};
        };
        // The signed-in u1001 is a plain member of u2001_970, which the refusals need, and owns
        // u1001_980, which serves as a second group for the public id test.
        ASSERT_TRUE(server->seed(QJsonObject{
            {"groups", QJsonObject{{"u2001_970", group("u2001", {"u1001"})}, {"u1001_980", group("u1001", {})}}}}));
    }

    void SetUp() override
    {
        SessionCore::SetUp();
        XmppServerInfo::instance()->xmppDomain = server->domain();
        // A fatal failure here keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(signIn());
        server->clearFaults();
    }
    void TearDown() override { server->clearFaults(); }

    XmppManager &manager() { return *XmppManager::instance(); }

    // The subject is stored in the server's name column. A group without a row gives an empty
    // string, the same as a group with an empty name.
    QString subjectOf(const QString &group)
    {
        for (const QJsonValue &row : server->rows(QStringLiteral("groups"))) {
            if (row[QStringLiteral("id")].toString() == group)
                return row[QStringLiteral("name")].toString();
        }
        return QString();
    }

    // Waits until the server's state shows done (bounded).
    static bool settles(const std::function<bool()> &done) { return waitUntil(done, 15000); }
};

TEST_F(GroupProperties, ManagersAndSubjectAsTheOwner)
{
    const QString group = QStringLiteral("u1001_1");
    EXPECT_FALSE(manager().setGroupManagers(group, {"u1003", "u2001"}).isEmpty());
    // Only u2001's role is waited for. The two checks after it read at once, so they also expect
    // the new list to take effect as a whole.
    EXPECT_TRUE(settles([&] { return serverRoles(*server, group).value("u2001") == QLatin1String("manager"); }));
    EXPECT_EQ(serverRoles(*server, group).value("u1003"), QStringLiteral("manager"));
    // u1002 was a manager before the list named others.
    EXPECT_EQ(serverRoles(*server, group).value("u1002"), QStringLiteral("member"));

    // An empty list is a request of its own that leaves the group without managers, not a call
    // with nothing to do.
    EXPECT_FALSE(manager().setGroupManagers(group, {}).isEmpty());
    EXPECT_TRUE(settles([&] { return !serverRoles(*server, group).values().contains(QStringLiteral("manager")); }));

    EXPECT_TRUE(manager().setGroupSubject(group, QStringLiteral("Launch crew")));
    EXPECT_TRUE(settles([&] { return subjectOf(group) == QLatin1String("Launch crew"); }));
}

TEST_F(GroupProperties, SwitchesReportTheValueAskedForAndRefusalsChangeNothing)
{
    // Every emission is appended, so comparing with a one-element list checks the value and also
    // that the signal came exactly once.
    QList<bool> published;
    QList<bool> destroyable;
    const QMetaObject::Connection watches[] = {
        QObject::connect(&manager(), &XmppManager::peersGroupPublicSwitchChanged,
                         [&](bool on) { published << on; }),
        QObject::connect(&manager(), &XmppManager::peersRemoteDestorySwitchChanged,
                         [&](bool on) { destroyable << on; }),
    };
    // One switch is asked for true and the other for false, so each signal must carry the value of
    // its own request.
    EXPECT_TRUE(manager().setGroupPublicSwitch(QStringLiteral("u1001_1"), true));
    EXPECT_TRUE(manager().setGroupRemoteDestroy(QStringLiteral("u1001_1"), false));
    EXPECT_TRUE(waitUntil([&] { return !published.isEmpty() && !destroyable.isEmpty(); }, 15000));
    EXPECT_EQ(published, QList<bool>{true});
    EXPECT_EQ(destroyable, QList<bool>{false});

    // A member who does not manage the group: refused, nothing emitted.
    EXPECT_TRUE(manager().setGroupPublicSwitch(QStringLiteral("u2001_970"), true));
    auto photo = QSharedPointer<HandlerOutcomes>::create();
    manager().editGroupPhoto(QStringLiteral("u2001_970"), QStringLiteral("https://pictures.test/a.png"), photo);
    EXPECT_EQ(outcomeOf(photo), Xmpp::XmppResultError);
    EXPECT_TRUE(manager().setGroupSubject(QStringLiteral("u2001_970"), QStringLiteral("Taken over")));
    // The condition never holds, so the full second passes and an unwanted signal has time to
    // arrive before the lists are compared again.
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(published, QList<bool>{true});
    EXPECT_EQ(subjectOf(QStringLiteral("u2001_970")), QStringLiteral("Group of u2001"));

    // A server error: logged, not signalled.
    DevServer::IqFault failing;
    failing.path = QStringLiteral("/protocol/xmpp/iq/mucroom#updatenew");
    failing.count = 1;
    ASSERT_TRUE(server->setIqFault(failing));
    EXPECT_TRUE(manager().setGroupRemoteDestroy(QStringLiteral("u1001_1"), true));
    waitUntil([] { return false; }, 1000);
    // The failed request asked for true. The list still holds just the earlier false, so nothing
    // was emitted for it.
    EXPECT_EQ(destroyable, QList<bool>{false});
    // The lambdas refer to this test's local lists while the manager lives on, so the connections
    // must end before the lists do.
    for (const QMetaObject::Connection &watch : watches)
        QObject::disconnect(watch);

    auto ownPhoto = QSharedPointer<HandlerOutcomes>::create();
    // The same kind of edit succeeds for the owner, which ties the earlier refusal to the role in
    // the group.
    manager().editGroupPhoto(QStringLiteral("u1001_1"), QStringLiteral("https://pictures.test/b.png"), ownPhoto);
    EXPECT_EQ(outcomeOf(ownPhoto), Xmpp::XmppResultSuccess);
}

TEST_F(GroupProperties, PublicIdsFreeTakenAndWhileDisconnected)
{
    QList<QPair<int, QString>> results;
    const QMetaObject::Connection watch = QObject::connect(
        &manager(), &XmppManager::setGroupVelkIDResult,
        [&](int code, const QString &info) { results.append(qMakePair(code, info)); });
    EXPECT_TRUE(manager().setVelkId(QStringLiteral("u1001_1"), QStringLiteral("launch")));
    // Each step sends one request and waits for the list to grow by one, so results[n] belongs to
    // request n, counted from zero.
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }, 15000));
    EXPECT_EQ(results[0], qMakePair(0, QString()));

    // The same user owns both groups, so the refusal comes from the id being in use and not from a
    // lack of rights.
    EXPECT_TRUE(manager().setVelkId(QStringLiteral("u1001_980"), QStringLiteral("launch")));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }, 15000));
    EXPECT_EQ(results[1], qMakePair(409, QStringLiteral("this public id is taken")));

    // An error answer without the server's words still ends the wait.
    DevServer::IqFault failing;
    failing.path = QStringLiteral("/protocol/xmpp/iq/mucroom#updatenew");
    failing.count = 1;
    ASSERT_TRUE(server->setIqFault(failing));
    EXPECT_TRUE(manager().setVelkId(QStringLiteral("u1001_980"), QStringLiteral("other")));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }, 15000));
    // With no text in the answer there is no code to read, and -1 is reported.
    EXPECT_EQ(results[2].first, -1);
    // An error answer is a refusal whatever code its words give.
    failing.text = QStringLiteral("{\"return_code\":0,\"description\":\"not now\"}");
    // A return_code of 0 would read as success. The signal has to turn it into -1 yet keep the
    // description.
    ASSERT_TRUE(server->setIqFault(failing));
    EXPECT_TRUE(manager().setVelkId(QStringLiteral("u1001_980"), QStringLiteral("other")));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 4; }, 15000));
    EXPECT_EQ(results[3], qMakePair(-1, QStringLiteral("not now")));
    QObject::disconnect(watch);

    // Another user's id is never sent; nothing while disconnected.
    EXPECT_FALSE(manager().setVelkId(QStringLiteral("u1002"), QStringLiteral("bruno")));
    EXPECT_FALSE(manager().setScreenshotPunish(QStringLiteral("u1002"), true));
    signOut();
    // The same user could set an id for this group at the start of the test, so what makes the
    // call return false now is the lost connection.
    EXPECT_FALSE(manager().setVelkId(QStringLiteral("u1001_1"), QStringLiteral("again")));
    EXPECT_FALSE(manager().setGroupSubject(QStringLiteral("u1001_1"), QStringLiteral("offline")));
}

}  // namespace
