// The category and passcode boxes against the local organisation server.
#include "box_input.h"
#include "boxes/application_inform_box.h"
#include "boxes/category_name_boxes.h"
#include "boxes/group_info_box.h"
#include "boxes/passcode_box.h"
#include "gui/box_button.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "xmpp/model/group.h"
#include "xmpp/store/peerstore.h"
#include "kxmpp/kxmpprostermanager.h"
#include "lang/langtext.h"
#include "live_box_fixture.h"
#include "support/test_environment.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Category = QMap<QString, QString>;

// The signed-in account's category of that id on the server; empty if none.
QString serverCategoryName(DevServer &server, const QString &account, const QString &id) {
    // Ids are compared as decimal text. Going through a number makes the JSON values 12 and "12"
    // both read as "12".
    for (const QJsonValue &row : server.rows(QStringLiteral("categories"))) {
        const QJsonObject category = row.toObject();
        if (category.value("account").toString() == account &&
            QString::number(category.value("id").toVariant().toULongLong()) == id) {
            return category.value("name").toString();
        }
    }
    return QString();
}

TEST_F(LiveBoxes, CategoryNamesAreCheckedThenCreatedAndRenamedOnTheServer) {
    const QString taken = QStringLiteral("Receipts");
    // True means the name may be used. The box asks this on confirming, and a false gives the
    // "exists" error.
    const auto test = [&](const QString &name) { return name != taken; };
    struct Case {
        QString name;
        LanguageKey error;  // lngkeys_cnt: created
    };
    // The length limit sits between the two long names: 46 characters are refused and 45 accepted.
    // The accepted one is made of a letter that takes two bytes in UTF-8, so 90 bytes pass and the
    // limit counts characters.
    const Case cases[] = {
        {QString(), lng_overview_type_add_new_name_empty},
        {QString(46, QLatin1Char('n')), lng_overview_type_add_new_name_length},
        {taken, lng_overview_type_add_new_name_exist},
        {QStringLiteral("q"), lngkeys_cnt},
        {QString(45, QChar(0x00e9)), lngkeys_cnt},
    };
    QString createdId;
    for (const Case &c : cases) {
        QList<Category> done;
        CreateVelkCloudCategoryBox box(test, [&](const Category &category) { done << category; });
        appear(box);
        QSignalSpy closed(&box, &LayeredWidget::closed);
        typeInto(box.field(), c.name);
        pressEnter(box.field());
        // A refused name shows its error at once, with no wait, and the callback is not called.
        // Only an accepted name goes to the server.
        if (c.error != lngkeys_cnt) {
            EXPECT_EQ(box.errorText(), langText(c.error)) << c.name.size();
            EXPECT_TRUE(done.isEmpty());
            continue;
        }
        // The box closes when the server has answered, so this wait covers the whole round trip.
        // On a timeout the message shows what the box reported.
        ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 15000)) << qPrintable(box.errorText());
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done[0].value("categoryName"), c.name);
        // The id is handed on as text, and the rename below needs it as a number, so it must be
        // plain decimal digits.
        bool decimal = false;
        done[0].value("categoryId").toULongLong(&decimal, 10);
        EXPECT_TRUE(decimal) << done[0].value("categoryId").toStdString();
        EXPECT_EQ(serverCategoryName(*server, account(), done[0].value("categoryId")), c.name);
        // Each success overwrites it, so the rename works on the last category created.
        createdId = done[0].value("categoryId");
    }

    // Renamed: the same checks, then the server holds the new name.
    ASSERT_FALSE(createdId.isEmpty());
    QList<Category> done;
    RenameVelkCloudCategoryBox rename(QStringLiteral("q"), createdId.toULongLong(), test,
                                      [&](const Category &category) { done << category; });
    appear(rename);
    EXPECT_EQ(rename.text(), QStringLiteral("q"));
    typeInto(rename.field(), taken);
    pressEnter(rename.field());
    // The refusal leaves the box open, and the same box is then used again with a name that is
    // free.
    EXPECT_EQ(rename.errorText(), langText(lng_overview_type_add_new_name_exist));
    QSignalSpy closed(&rename, &LayeredWidget::closed);
    typeInto(rename.field(), QStringLiteral("Travel"));
    clickOn(rename.confirmButton());
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 15000)) << qPrintable(rename.errorText());
    ASSERT_EQ(done.size(), 1);
    // The callback gets the same two keys as on creation, with the new name and the unchanged id.
    EXPECT_EQ(done[0], (Category{{"categoryName", "Travel"}, {"categoryId", createdId}}));
    EXPECT_EQ(serverCategoryName(*server, account(), createdId), QStringLiteral("Travel"));
}

TEST_F(LiveBoxes, PasscodeOpensOnlyOnTheRightDigestAndAFailedCheckIsNoSuccess) {
    // The passcode query is addressed by this domain, so it is set to the server's before a box is
    // opened.
    XmppServerInfo::instance()->xmppDomain = server->domain();
    // The server keeps the MD5 digest of the passcode as hex text and not the passcode itself, so
    // the seed holds the digest of "2468".
    const QByteArray digest = QCryptographicHash::hash("2468", QCryptographicHash::Md5).toHex();
    ASSERT_TRUE(server->seed(QJsonObject{
        {"security_keys", QJsonObject{{"u1001", QJsonObject{{"sn", "SN-1"}, {"passcode", QString::fromLatin1(digest)}}}}}}));
    enum class Fault { None, ErrorAnswer };
    struct Case {
        const char *typed;
        Fault fault;
        bool opens;
        LanguageKey error;
    };
    // The second case types the right passcode, so only the failed query can keep the box shut,
    // and its error must differ from that of a wrong passcode. The third types the same text
    // without the fault and opens.
    const Case cases[] = {
        {"2469", Fault::None, false, lng_bad_passcode},
        {"2468", Fault::ErrorAnswer, false, lng_velk_error_server_error},
        {"2468", Fault::None, true, lngkeys_cnt},
    };
    for (const Case &c : cases) {
        if (c.fault == Fault::ErrorAnswer) {
            // Set before the box is confirmed, so that it meets the query of this case.
            ASSERT_TRUE(server->setIqFault(faults::error(QStringLiteral("/protocol/xmpp/iq/queryvskeydata"))));
        }
        PasscodeBox box;
        appear(box);
        QSignalSpy authed(&box, &PasscodeBox::passcodeAuthed), closed(&box, &LayeredWidget::closed);
        typeInto(box.field(), QString::fromLatin1(c.typed));
        pressEnter(box.field());
        // A box that stays shut never closes, so the wait also ends on an error text.
        ASSERT_TRUE(waitUntil([&] { return closed.count() > 0 || !box.errorText().isEmpty(); }, 20000)) << c.typed;
        EXPECT_EQ(authed.count(), c.opens ? 1 : 0) << c.typed;
        EXPECT_EQ(closed.count(), c.opens ? 1 : 0) << c.typed;
        if (!c.opens) {
            EXPECT_EQ(box.errorText(), langText(c.error)) << c.typed;
        }
        // The typed text leaves the field once its check answered.
        EXPECT_TRUE(box.field()->text().isEmpty());
        // Without this the fault could still be in place for the next case, which expects a real
        // answer.
        server->clearFaults();
    }
}

// A join application of the rig's account, as the group's page sends it.
bool applyToJoin(DevServer &server, OrgRig &rig, const QString &group, const QString &reason) {
    // The values go into JSON inside XML as they are, with no escaping. Callers must pass text
    // without quotes, backslashes, angle brackets or ampersands.
    const QString payload =
        QStringLiteral("<mucroom xmlns='%1/protocol/xmpp/iq/mucroom#sub'><req>{\"mucroomname\":\"%2\","
                       "\"reason\":\"%3\"}</req></mucroom>")
            .arg(server.namespaceBase(), group, reason);
    // Waits for the server's reply to this very request; a reply of type "error" gives false.
    return rig.waitForIq(rig.sendIq(QStringLiteral("set"), payload)).attribute(QStringLiteral("type")) ==
           QLatin1String("result");
}

TEST_F(LiveBoxes, ApplicationsOfASecondAccountAreAcceptedAndRefused) {
    ASSERT_TRUE(server->seed(QJsonObject{
        {"groups", QJsonObject{{"u1001_8", QJsonObject{{"name", "Night shift"}, {"owner", "u1001"}}}}}}));
    // The group was seeded on the server behind the client's back, so the client's own store has
    // to be told of it.
    Xmpp::XmppPeerStorage::instance()->addGroup(Xmpp::Group(QStringLiteral("u1001_8")), false);
    OrgRig elif(*server, QStringLiteral("u2002"), QStringLiteral("demo-2002"), QStringLiteral("desktop_1"));
    ASSERT_TRUE(elif.signedIn());
    // For the signed-in account a subscription request is a friend request. The text becomes the
    // one shown in the box.
    elif.rig.client->rosterManager()->subscribe(account() + QLatin1Char('@') + server->domain(),
                                                QStringLiteral("we met at the launch"));
    ASSERT_TRUE(waitUntil([&] { return manager->hasFriendRequest(QStringLiteral("u2002")); }));
    ASSERT_TRUE(applyToJoin(*server, elif, QStringLiteral("u1001_1"), QStringLiteral("let me help")));
    ASSERT_TRUE(applyToJoin(*server, elif, QStringLiteral("u1001_8"), QStringLiteral("night owl")));
    // Asks again every two seconds, for up to fifteen, because one early fetch may come back
    // before both applications are listed.
    ASSERT_TRUE(waitUntil([&] {
        manager->fetchGroupApplicationRecords();
        return waitUntil([&] { return manager->groupApplicationLists().size() == 2; }, 2000);
    }, 15000));

    ApplicationInformBox box;
    appear(box);
    QStringList shown;
    for (const ApplicationInformBox::Application &application : box.applications()) {
        shown << application.user + "/" + application.group + "/" + application.text;
    }
    // A friend request has no group, hence the empty middle part in "u2002//we met at the launch".
    // It comes before the two group applications.
    EXPECT_EQ(shown, (QStringList{"u2002//we met at the launch", "u2002/u1001_1/let me help",
                                  "u2002/u1001_8/night owl"}));
    EXPECT_TRUE(box.grab().save(TestEnvironment::binaryDir() + QStringLiteral("/boxes-applications-loaded.png")));
    // Accept the friend, refuse the first group, accept the second; each
    // answered row leaves the list, so the next one is always the first.
    clickOn(box.acceptLink(0));
    // Index 0 is now the first group, since the friend's row left the list with the click before.
    clickOn(box.refuseLink(0));
    clickOn(box.acceptLink(0));
    EXPECT_TRUE(box.applications().isEmpty());

    // The friend's side is checked on the second account's own stream. The "@" after the account
    // keeps a longer name with the same beginning from matching, and whatever follows the domain
    // is ignored.
    EXPECT_TRUE(waitUntil([&] {
        for (const KXmppPresence &presence : elif.rig.presences) {
            if (presence.from().startsWith(account() + QLatin1Char('@')) &&
                presence.type() == KXmppPresence::Subscribed) {
                return true;
            }
        }
        return false;
    }));
    // Asks the server and not the client's store, so it shows what was really carried out.
    const auto member = [&](const QString &group) {
        for (const QJsonValue &row : rowsWhere(QStringLiteral("group_members"), QStringLiteral("group_id"), group)) {
            if (row.toObject().value("account").toString() == QStringLiteral("u2002")) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(waitUntil([&] { return member(QStringLiteral("u1001_8")); }, 15000));
    // First the application has to be gone. Only then does the missing membership below mean a
    // refusal and not an answer that has yet to arrive.
    EXPECT_TRUE(waitUntil([&] {
        return rowsWhere(QStringLiteral("group_applications"), QStringLiteral("group_id"), QStringLiteral("u1001_1"))
            .isEmpty();
    }, 15000));
    EXPECT_FALSE(member(QStringLiteral("u1001_1")));
}

// An answered row leaves the list and the next one moves up under the
// pointer: a double click on a link answers the row clicked, not that one.
TEST_F(LiveBoxes, ADoubleClickOnAnApplicationsLinkAnswersThatApplicationOnly) {
    // Groups of their own: the server outlives each test.
    const QStringList groups{QStringLiteral("u1001_21"), QStringLiteral("u1001_22"), QStringLiteral("u1001_23")};
    // The groups are seeded in one call, with u1001 as owner, so that the applications come to the
    // signed-in account.
    QJsonObject seeded;
    for (const QString &group : groups) {
        seeded.insert(group, QJsonObject{{"name", group}, {"owner", "u1001"}});
    }
    ASSERT_TRUE(server->seed(QJsonObject{{"groups", seeded}}));
    OrgRig elif(*server, QStringLiteral("u2002"), QStringLiteral("demo-2002"), QStringLiteral("desktop_1"));
    ASSERT_TRUE(elif.signedIn());
    for (const QString &group : groups) {
        Xmpp::XmppPeerStorage::instance()->addGroup(Xmpp::Group(group), false);
        ASSERT_TRUE(applyToJoin(*server, elif, group, QStringLiteral("let me in")));
    }
    // Lists only this test's groups, in the order of the groups list, so that it can be compared
    // with that list directly whatever else is waiting.
    const auto waiting = [&] {
        QStringList listed;
        for (const QString &group : groups) {
            if (manager->groupApplicationLists().contains(group)) {
                listed << group;
            }
        }
        return listed;
    };
    ASSERT_TRUE(waitUntil([&] {
        manager->fetchGroupApplicationRecords();
        return waitUntil([&] { return waiting() == groups; }, 2000);
    }, 15000));

    ApplicationInformBox box;
    appear(box);
    // The clicks below go to the window itself, which has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Only this test's applications in the box.
    ASSERT_EQ(box.applications().size(), 3);
    // Accepted, then refused, each by a double click on the first row's link.
    for (const bool accept : {true, false}) {
        // Looked up anew in each round, because after an answer the first row is another
        // application with its own link.
        LinkButton *link = accept ? box.acceptLink(0) : box.refuseLink(0);
        ASSERT_TRUE(link);
        // Sent to the window at the link's centre, in the box's coordinates, and not to the link.
        // Qt then delivers each press to whatever lies under the pointer at that moment, as with a
        // real mouse, so the second click can reach the row that moved up.
        QTest::mouseDClick(box.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           link->mapTo(&box, QPoint(link->width() / 2, link->height() / 2)));
    }
    // Two double clicks answer two of the three rows. If the second click of each counted as well,
    // no row would be left.
    ASSERT_EQ(box.applications().size(), 1);
    EXPECT_EQ(box.applications().at(0).group, groups.at(2));
    // On the server: the first admitted, the second turned down, the third
    // still waiting.
    const auto applications = [&](const QString &group) {
        return rowsWhere(QStringLiteral("group_applications"), QStringLiteral("group_id"), group).size();
    };
    // The sum is zero only when both answered applications are gone, so one wait covers the two.
    ASSERT_TRUE(waitUntil([&] { return applications(groups.at(0)) + applications(groups.at(1)) == 0; }, 15000));
    EXPECT_EQ(applications(groups.at(2)), 1);
    bool admitted = false;
    for (const QJsonValue &row : rowsWhere(QStringLiteral("group_members"), QStringLiteral("group_id"), groups.at(0))) {
        admitted |= row.toObject().value("account").toString() == QStringLiteral("u2002");
    }
    EXPECT_TRUE(admitted);
}

// With the stream down a friend request's answer cannot go out: the row
// stays, with a reason, to be answered once the stream is back.
TEST_F(LiveBoxes, AFriendRequestAnsweredWhileOfflineStaysInTheBox) {
    const QString stranger = QStringLiteral("u2002");
    // Put straight into the manager: the request needs no second account, since only the way the
    // answer leaves is tested.
    manager->addFriendRequest(stranger, QStringLiteral("hello"));
    ApplicationInformBox box;
    appear(box);
    // Found by user and empty group, not by a fixed index. The server keeps the applications of
    // earlier tests, so the same user may also have a group row here. Gives -1 if there is no such
    // row.
    const auto rowOf = [&] {
        for (int i = 0; i < box.applications().size(); ++i) {
            if (box.applications().at(i).user == stranger && box.applications().at(i).group.isEmpty()) {
                return i;
            }
        }
        return -1;
    };
    ASSERT_GE(rowOf(), 0);
    const int shown = box.applications().size();

    signOut();
    // Accepting and refusing are both tried on the same row, which works only because the first
    // attempt leaves it in place.
    for (const bool accept : {true, false}) {
        ASSERT_GE(rowOf(), 0) << accept;
        clickOn(accept ? box.acceptLink(rowOf()) : box.refuseLink(rowOf()));
        EXPECT_EQ(box.applications().size(), shown) << accept;
        EXPECT_TRUE(manager->hasFriendRequest(stranger)) << accept;
        // Checked right after the click: being offline is reported at once, without waiting for an
        // answer.
        EXPECT_EQ(box.errorText(), langText(lng_velk_error_server_tiemout)) << accept;
    }

    ASSERT_TRUE(signIn());
    // The row has to survive signing in again, and is looked up anew because its position may have
    // changed.
    ASSERT_GE(rowOf(), 0);
    clickOn(box.refuseLink(rowOf()));
    EXPECT_EQ(box.applications().size(), shown - 1);
    EXPECT_LT(rowOf(), 0);
    EXPECT_FALSE(manager->hasFriendRequest(stranger));
    // The answer that went out also clears the error left by the offline attempts.
    EXPECT_TRUE(box.errorText().isEmpty());
}

TEST_F(LiveBoxes, GroupInfoBoxCreatesTheGroupWithItsMembers) {
    {
        // A channel is turned down even with a usable name: there is an error and no group id.
        GroupInfoBox channel(GroupInfoBox::ChannelKind);
        appear(channel);
        typeInto(channel.field(), QStringLiteral("News"));
        pressEnter(channel.field());
        EXPECT_FALSE(channel.errorText().isEmpty());
        EXPECT_TRUE(channel.groupId().isEmpty());
    }
    // The members are given up front; the box itself asks only for the name.
    GroupInfoBox box(GroupInfoBox::GroupKind, {QStringLiteral("u1002"), QStringLiteral("u1003")});
    appear(box);
    QSignalSpy created(&box, &GroupInfoBox::groupCreated), closed(&box, &LayeredWidget::closed);
    // A single space counts as an empty name, and 16 characters are too many. "Night team" below
    // has 10 and passes.
    const struct {
        QString typed;
        LanguageKey error;
    } refused[] = {{QStringLiteral(" "), lng_set_groupname_empty},
                   {QString(16, QLatin1Char('g')), lng_create_group_title_toolong}};
    for (const auto &c : refused) {
        typeInto(box.field(), c.typed);
        pressEnter(box.field());
        EXPECT_EQ(box.errorText(), langText(c.error));
    }
    // Checked before the good name is typed, so the one creation counted later can't come from a
    // refused name.
    EXPECT_EQ(created.count(), 0);
    typeInto(box.field(), QStringLiteral("Night team"));
    clickOn(box.confirmButton());
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 15000)) << qPrintable(box.errorText());
    ASSERT_EQ(created.count(), 1);
    // The new group's id is the first argument of the signal. It begins with the creator's account
    // and an underscore, as in "u1001_8" above.
    const QString id = created.at(0).at(0).toString();
    EXPECT_TRUE(id.startsWith(account() + QLatin1Char('_')));
    const QJsonArray groups = rowsWhere(QStringLiteral("groups"), QStringLiteral("id"), id);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].toObject().value("name").toString(), QStringLiteral("Night team"));
    EXPECT_EQ(groups[0].toObject().value("owner").toString(), account());
    QStringList members;
    for (const QJsonValue &row : rowsWhere(QStringLiteral("group_members"), QStringLiteral("group_id"), id)) {
        members << row.toObject().value("account").toString();
    }
    // Sorted, because the order of the server's rows is not part of what is tested.
    members.sort();
    // Three members from a list of two: the creator joins the group without being named.
    EXPECT_EQ(members, (QStringList{"u1001", "u1002", "u1003"}));
}

}  // namespace
