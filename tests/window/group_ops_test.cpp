// The group operations of the signed-in main widget (u1001, the groups'
// owner), read back from the local organisation server's state: a box open
// in the layer closes, and the group's chat opens, also when the server
// refuses the request after the box closed; the hand-over keeps the page.
// Join applications come from u1003 and u2001 on Debian's slixmpp.
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <functional>
#include <vector>

#include "boxes/confirm_box.h"
#include "kxmpp/stream/client_rig.h"
#include "main_widget_fixture.h"
#include "support/test_environment.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "xmpp/store/peerstore.h"

namespace {

// The owner is fixed to u1001 and stands in neither list. group("Kick", {"u1002"}, {"u1003"})
// reads back through roles() as "u1001 owner", "u1002 manager", "u1003 member".
QJsonObject group(const char* name, const QStringList& managers, const QStringList& members) {
    return {{"name", name},
            {"owner", "u1001"},
            {"managers", QJsonArray::fromStringList(managers)},
            {"members", QJsonArray::fromStringList(members)}};
}

}  // namespace

class GroupOps : public MainWidgetTest {
protected:
    // Each test works on group ids of its own, so the roles one test changes on the server do not
    // decide the result of another. A new test that changes a group should get its own entry here.
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        // Seeded before any sign-in, so that each sign-in lists them.
        ASSERT_TRUE(server->seed({{"groups", QJsonObject{
                                                 {"u1001_481", group("Kick", {"u1002"}, {"u1003"})},
                                                 {"u1001_482", group("Kick refused", {}, {"u1003"})},
                                                 {"u1001_483", group("Managers", {"u1002", "u1003"}, {"u2001"})},
                                                 {"u1001_484", group("Hand-over", {}, {"u1002"})},
                                                 {"u1001_485", group("Applications", {}, {"u1002"})},
                                                 {"u1001_486", group("Invitations", {}, {"u1002"})},
                                                 {"u1001_487", group("Gone", {"u1002"}, {"u1003"})},
                                             }}}));
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        // The operations do nothing for a group the store does not hold, as the last test shows,
        // so no test may begin before the groups have been listed.
        ASSERT_TRUE(waitUntil([] { return Xmpp::XmppPeerStorage::instance()->group("u1001_486"); }, 15000));
        ASSERT_TRUE(waitUntil([] { return !mainWidget()->showing(); }, 20000));
    }
    void TearDown() override {
        // Runs also when an ASSERT ended the test early, so a refusal set by one test does not
        // meet the requests of the next.
        server->clearFaults();
        MainWidgetTest::TearDown();
    }

    // The group's members on the server with their roles ("u1003 member").
    static QStringList roles(const QString& groupId) {
        // Sorted, so that comparisons do not depend on the order of the server's rows. An unknown
        // group gives an empty list.
        QStringList found;
        for (const QJsonValue& row : server->rows(QStringLiteral("group_members"))) {
            if (row[QStringLiteral("group_id")].toString() == groupId) {
                found << row[QStringLiteral("account")].toString() + ' ' + row[QStringLiteral("role")].toString();
            }
        }
        found.sort();
        return found;
    }
    // Compares the whole list, so a surplus member or a wrong role fails as surely as a missing
    // one. It returns at the first match and does not show that the state lasts.
    static bool rolesBecome(const QString& groupId, const QStringList& expected) {
        return waitUntil([&] { return roles(groupId) == expected; }, 10000);
    }
    // Covers the applications of all groups and keeps the server's row order, unlike roles().
    static QStringList applications() {
        QStringList found;
        for (const QJsonValue& row : server->rows(QStringLiteral("group_applications"))) {
            found << row[QStringLiteral("group_id")].toString() + ' ' + row[QStringLiteral("requester")].toString();
        }
        return found;
    }
    // The account applies from slixmpp; true once the server took it.
    static bool apply(const QString& account, const QString& password, const QString& groupId) {
        QProcess applicant;
        applicant.start(QStringLiteral("/usr/bin/python3"),
                        {TestEnvironment::sourceDir() + QStringLiteral("/tests/window/slixmpp_applicant.py"),
                         QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                         QString::number(server->port()), QStringLiteral("--jid"),
                         QStringLiteral("%1@%2/slixmpp").arg(account, server->domain()), QStringLiteral("--password"),
                         password, QStringLiteral("--ca"), server->certificatePath(),
                         QStringLiteral("--namespace-base"), server->namespaceBase(), QStringLiteral("--group"),
                         groupId, QStringLiteral("--reason"), QStringLiteral("let me in")});
        // Blocks this thread for up to 45 seconds without running its event loop. False also
        // covers an interpreter that did not start.
        const bool done = applicant.waitForFinished(45000);
        if (!done) {
            applicant.kill();
            // Collects the killed process before the QProcess is destroyed.
            applicant.waitForFinished(3000);
        }
        // The exit code means something only once the process has finished, hence done comes
        // first.
        return done && applicant.exitCode() == 0 && applicant.readAllStandardOutput().contains("applied");
    }
    // A box in the layer, as the confirming box stands when its action runs.
    void openBox() {
        window()->showLayer(new InformBox(QStringLiteral("Are you sure?")), true);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(window()->layer());
        // Forgets the chat of the step before, so that expectBackInChat cannot pass on an old
        // value.
        chatPage()->open.clear();
        log.clear();
    }
    // The layer closed and the group's chat is open.
    void expectBackInChat(const QString& groupId) {
        EXPECT_TRUE(waitUntil([] { return !window()->layer(); }, 20000)) << "the box closes";
        // Read once without a further wait: the chat has to be open by the time the layer is gone.
        EXPECT_EQ(chatPage()->open, groupId);
    }
};

TEST_F(GroupOps, RemovingAMemberClosesTheBoxAndOpensTheChatEvenWhenRefusedLater) {
    openBox();
    mainWidget()->kickMember(QStringLiteral("u1001_481"), QStringLiteral("u1003"));
    expectBackInChat(QStringLiteral("u1001_481"));
    EXPECT_TRUE(rolesBecome(QStringLiteral("u1001_481"), {"u1001 owner", "u1002 manager"}));

    // The server refuses, which it can only do after the box has gone.
    DevServer::IqFault refusal;
    // Makes the server answer the removal with an error, so the request goes out but takes no
    // effect.
    refusal.path = QStringLiteral("/protocol/xmpp/iq/mucroom#kickmember");
    refusal.condition = QStringLiteral("forbidden");
    ASSERT_TRUE(server->setIqFault(refusal));
    openBox();
    mainWidget()->kickMember(QStringLiteral("u1001_482"), QStringLiteral("u1003"));
    expectBackInChat(QStringLiteral("u1001_482"));
    // Leaves time for the refusal to come back. Without it the two checks below could pass merely
    // because nothing had been answered yet.
    settle(1500);
    EXPECT_EQ(roles(QStringLiteral("u1001_482")), QStringList({"u1001 owner", "u1003 member"}));
    EXPECT_EQ(chatPage()->open, QStringLiteral("u1001_482")) << "the refusal changes nothing shown";
}

TEST_F(GroupOps, ManagersGoAsTheWholeNewList) {
    const QString id = QStringLiteral("u1001_483");
    // The profile's current list may name a manager twice: both go.
    openBox();
    // Taking u1002 out of the three entries leaves {u1003}, which becomes the complete list. Were
    // one u1002 left in, the account would stay a manager. It loses the role only and remains a
    // member.
    mainWidget()->removeGroupManager(id, {"u1002", "u1003", "u1002"}, QStringLiteral("u1002"));
    expectBackInChat(id);
    EXPECT_TRUE(rolesBecome(id, {"u1001 owner", "u1002 member", "u1003 manager", "u2001 member"}))
        << roles(id).join(", ").toStdString();

    openBox();
    // The list passed is the current one and has to name u1003: the new list replaces the old, so
    // a manager left out of it would lose the role.
    mainWidget()->addGroupManager(id, {"u1003"}, QStringLiteral("u2001"));
    expectBackInChat(id);
    EXPECT_TRUE(rolesBecome(id, {"u1001 owner", "u1002 member", "u1003 manager", "u2001 manager"}))
        << roles(id).join(", ").toStdString();

    openBox();
    // An empty list is a valid request and turns every manager back into a member.
    mainWidget()->setGroupManagers(id, {});
    expectBackInChat(id);
    EXPECT_TRUE(rolesBecome(id, {"u1001 owner", "u1002 member", "u1003 member", "u2001 member"}))
        << roles(id).join(", ").toStdString();
}

TEST_F(GroupOps, HandingTheGroupOverKeepsThePage) {
    mainWidget()->showPeerHistory(QStringLiteral("u1002"), QString());
    ASSERT_EQ(chatPage()->open, QStringLiteral("u1002"));
    // Not openBox(), which would clear the open chat this test expects to find unchanged.
    window()->showLayer(new InformBox(QStringLiteral("Hand it over?")), true);
    // Cleared after u1002's chat was opened, so that only entries caused by the hand-over are left
    // to check.
    log.clear();
    mainWidget()->transferGroupOwner(QStringLiteral("u1001_484"), QStringLiteral("u1002"));
    EXPECT_TRUE(waitUntil([] { return !window()->layer(); }, 20000));
    // The former owner ends as a plain member, not as a manager.
    EXPECT_TRUE(rolesBecome(QStringLiteral("u1001_484"), {"u1001 member", "u1002 owner"}))
        << roles(QStringLiteral("u1001_484")).join(", ").toStdString();
    EXPECT_EQ(chatPage()->open, QStringLiteral("u1002"));
    // The open chat alone would look the same if the page had been shown a second time; the log
    // tells the two apart.
    EXPECT_TRUE(log.filter(QStringLiteral("show ")).isEmpty()) << log.join(" | ").toStdString();
}

TEST_F(GroupOps, ApplicationsAreAcceptedOrRejected) {
    const QString id = QStringLiteral("u1001_485");
    ASSERT_TRUE(apply(QStringLiteral("u1003"), QStringLiteral("demo-1003"), id));
    ASSERT_TRUE(apply(QStringLiteral("u2001"), QStringLiteral("demo-2001"), id));
    // Both have to be waiting before the first decision, so that accepting one is seen to leave
    // the other's role alone.
    ASSERT_EQ(applications(), QStringList({"u1001_485 u1003", "u1001_485 u2001"}));

    openBox();
    mainWidget()->acceptJoinRequest(id, QStringLiteral("u1003"));
    expectBackInChat(id);
    EXPECT_TRUE(rolesBecome(id, {"u1001 owner", "u1002 member", "u1003 member"}));

    openBox();
    mainWidget()->rejectJoinRequest(id, QStringLiteral("u2001"));
    expectBackInChat(id);
    // Empty means that the accepted application has gone from the table as well as the rejected
    // one.
    EXPECT_TRUE(waitUntil([] { return applications().isEmpty(); }, 10000)) << applications().join(", ").toStdString();
    EXPECT_EQ(roles(id), QStringList({"u1001 owner", "u1002 member", "u1003 member"}));
}

TEST_F(GroupOps, InvitationsGoOnlyToGroups) {
    chatPage()->open.clear();
    log.clear();
    mainWidget()->inviteMembers(QStringLiteral("u1001_486"), {"u1003", "u2001"});
    // The invited accounts become members without any step of their own in this test.
    EXPECT_TRUE(rolesBecome(QStringLiteral("u1001_486"), {"u1001 owner", "u1002 member", "u1003 member", "u2001 member"}));
    EXPECT_TRUE(chatPage()->open.isEmpty()) << "an invitation opens nothing";

    // A user is no group: nothing goes, so nothing joins anywhere.
    const int before = server->rows(QStringLiteral("group_members")).size();
    mainWidget()->inviteMembers(QStringLiteral("u1002"), {"u1003"});
    // This id has the form of a group's but was not seeded, so the form alone must not be enough.
    mainWidget()->inviteMembers(QStringLiteral("u1001_999"), {"u1003"});
    settle(1500);
    // Counts the rows of all groups, so a join in any of them would show.
    EXPECT_EQ(server->rows(QStringLiteral("group_members")).size(), before);
}

// The group went from the account (dissolved, left, removed from it) while
// one of its boxes stayed open: the box closes, nothing is asked for the
// group and its chat, closed with it, does not come back.
TEST_F(GroupOps, ABoxOfAGroupThatWentNeitherAsksNorReopensItsChat) {
    const QString id = QStringLiteral("u1001_487");
    const QStringList before = roles(id);
    ASSERT_EQ(before, QStringList({"u1001 owner", "u1002 manager", "u1003 member"}));
    // Removes the group from the local store only. The server still has it with its members, so a
    // request sent by mistake could take effect there and show in roles().
    Xmpp::XmppPeerStorage::instance()->removeGroup(id);
    mainWidget()->inviteMembers(id, {"u2001"});
    struct Case {
        const char* name;
        std::function<void()> confirm;
    };
    for (const Case& c : std::vector<Case>{
             {"remove a member", [&] { mainWidget()->kickMember(id, QStringLiteral("u1003")); }},
             {"drop a manager", [&] { mainWidget()->removeGroupManager(id, {"u1002"}, QStringLiteral("u1002")); }},
             {"add a manager", [&] { mainWidget()->addGroupManager(id, {"u1002"}, QStringLiteral("u1003")); }},
             {"accept", [&] { mainWidget()->acceptJoinRequest(id, QStringLiteral("u2001")); }},
             {"reject", [&] { mainWidget()->rejectJoinRequest(id, QStringLiteral("u2001")); }},
             {"hand over", [&] { mainWidget()->transferGroupOwner(id, QStringLiteral("u1002")); }},
         }) {
        SCOPED_TRACE(c.name);
        openBox();
        c.confirm();
        EXPECT_TRUE(waitUntil([] { return !window()->layer(); }, 20000)) << "the box closes";
        // openBox() emptied the open chat, so anything here was opened by the operation itself.
        EXPECT_TRUE(chatPage()->open.isEmpty()) << chatPage()->open.toStdString();
    }
    // One wait after all the cases gives any request they sent time to reach the server before the
    // roles are compared.
    settle(1500);
    EXPECT_EQ(roles(id), before);
}
