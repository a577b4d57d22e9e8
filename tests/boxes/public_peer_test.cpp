// The public directory lists against the organisation data set: their pages
// and filters as the directory receives them.
#include "box_input.h"
#include "boxes/contacts_box.h"
#include "boxes/organization_public_peer_box.h"
#include "boxes/public_peer_box_inner.h"
#include "boxes/public_user_select_box.h"
#include "gui/box_button.h"
#include "lang/langtext.h"
#include "xmpp/model/group.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "gui/scroll_area.h"
#include "kxmpp/stream/client_rig.h"
#include "organization_fixture.h"
#include "gui_test_support.h"
#include "style_test_support.h"
#include "xmpp/store/peerstore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PublicDirectory : public LiveOrganisation {
protected:
    static bool answered(PublicPeerBoxInner &list) {
        return waitUntil([&] { return !list.loading(); }, 10000);
    }
};

TEST_F(PublicDirectory, PeoplePageByThirtyOneRequestAtATimeAndAFilterAsksOnce) {
    PublicUserBoxInner list;
    list.resize(364, 400);
    list.show();
    list.setFilter(QString());
    list.loadMore();
    ASSERT_TRUE(answered(list));
    EXPECT_EQ(list.names().size(), 30);
    EXPECT_EQ(list.listView()->inner().count(), 30);
    EXPECT_EQ(list.names().value(0), QStringLiteral("u1001"));

    // Scrolled to its end, the list asks the next page.
    ScrollArea &scroll = list.listView()->scroll();
    scroll.scrollToY(scroll.verticalScrollBar()->maximum());
    EXPECT_TRUE(list.loading());
    ASSERT_TRUE(answered(list));
    EXPECT_EQ(list.names().size(), 60);
    EXPECT_EQ(directoryQueries(), (QStringList{"users 0 30  1", "users 30 30  1"}));

    // A filter asks once for 200; a page under way is dropped.
    list.loadMore();
    list.setFilter(QStringLiteral("Person 1-29"));
    ASSERT_TRUE(answered(list));
    QTest::qWait(300);
    EXPECT_EQ(list.names().size(), 11);
    EXPECT_EQ(list.names().value(0), QStringLiteral("u40029"));
    EXPECT_EQ(directoryQueries().mid(2), (QStringList{"users 60 30  1", "users 0 200 Person 1-29 1"}));
    list.loadMore();
    EXPECT_FALSE(list.loading());

    QSignalSpy chosen(&list, &PublicPeerBoxInner::choose);
    list.itemEvent(list.listView(), 0, Click);
    EXPECT_EQ(chosen.value(0).value(0).toString(), QStringLiteral("u40029"));
    EXPECT_TRUE(Xmpp::XmppPeerStorage::instance()->user(QStringLiteral("u40029")));
}

TEST_F(PublicDirectory, GroupsAskedFromIndexZeroGoOutFromOne) {
    PublicGroupBoxInner list;
    list.resize(364, 400);
    list.setFilter(QString());
    ASSERT_TRUE(answered(list));
    list.setFilter(QStringLiteral("Launch"));
    ASSERT_TRUE(answered(list));
    EXPECT_EQ(directoryQueries(), (QStringList{"groups 1 30  1", "groups 1 200 Launch 1"}));
    // The demo group never switched itself public.
    EXPECT_TRUE(list.names().isEmpty());
    EXPECT_TRUE(list.allLoaded());
}

// Each list hears the other's page too: it keeps only its own.
TEST_F(PublicDirectory, TwoGroupListsOpenAtOnceEachKeepTheirOwnPage) {
    PublicGroupBoxInner first, second;
    first.setFilter(QString());
    second.setFilter(QString());
    ASSERT_TRUE(answered(first));
    ASSERT_TRUE(answered(second));
    EXPECT_TRUE(first.names().contains(QStringLiteral("u30000_1")));
    EXPECT_EQ(first.names(), second.names());
}

// Who switched the public directory off stays out of its lists, while the
// contacts chooser, which asks without the switch, still finds them.
TEST_F(PublicDirectory, PeopleAndGroupsWhoAreNotSearchableStayOutOfThePublicLists) {
    const QString hidden = QStringLiteral("u50007"), filter = QStringLiteral("Person 2-7");
    PublicUserBoxInner people;
    people.setFilter(filter);
    ASSERT_TRUE(answered(people));
    // Quality's people numbered 7 and 70 to 79, but the one switched off.
    EXPECT_EQ(people.names().size(), 10);
    EXPECT_FALSE(people.names().contains(hidden));
    EXPECT_TRUE(people.names().contains(QStringLiteral("u50070")));

    PublicGroupBoxInner groups;
    groups.setFilter(QString());
    ASSERT_TRUE(answered(groups));
    EXPECT_TRUE(groups.names().contains(QStringLiteral("u30000_1")));
    EXPECT_FALSE(groups.names().contains(QStringLiteral("u30000_2")));

    ContactsBox chooser(ContactsBox::Chooser);
    appear(chooser);
    typeInto(chooser.filter(), filter);
    ASSERT_TRUE(waitUntil([&] { return chooser.shownNames().contains(hidden) && !chooser.searching(); }, 10000))
        << qPrintable(chooser.shownNames().join(' '));
    EXPECT_EQ(directoryQueries().value(0), QStringLiteral("users 0 200 Person 2-7 1"));
}

// The box shows one list at a time; the filter asks the shown list's
// directory once typing paused, the other list asks with it when shown, and a
// chosen contact's row opens its chat.
TEST_F(PublicDirectory, TheBoxFiltersTheShownListAndOpensTheChosenChat) {
    OrganizationPublicPeerBox box;
    QStringList opened;
    box.openChat = [&](const QString &name) { opened << name; };
    appear(box);
    QSignalSpy closed(&box, &LayeredWidget::closed);
    ASSERT_EQ(box.shownList(), box.findChild<PublicUserBoxInner *>());
    ASSERT_TRUE(answered(*box.shownList()));
    EXPECT_EQ(box.shownList()->names().size(), 30);

    typeInto(box.filter(), QStringLiteral("Person 1-29"));
    QTest::qWait(OrganizationPublicPeerBox::filterDelayMs - 300);
    EXPECT_EQ(directoryQueries(), QStringList{"users 0 30  1"});
    ASSERT_TRUE(waitUntil([&] { return directoryQueries().size() == 2 && !box.shownList()->loading(); }, 10000));
    EXPECT_EQ(directoryQueries().value(1), QStringLiteral("users 0 200 Person 1-29 1"));
    EXPECT_EQ(box.shownList()->names().value(0), QStringLiteral("u40029"));

    clickOn(box.groupsTab());
    ASSERT_EQ(box.shownList(), box.findChild<PublicGroupBoxInner *>());
    ASSERT_TRUE(answered(*box.shownList()));
    EXPECT_EQ(directoryQueries().mid(2), QStringList{"groups 1 200 Person 1-29 1"});
    EXPECT_FALSE(box.findChild<PublicUserBoxInner *>()->isVisible());

    // A public colleague who is no contact gets no chat, whose answers would
    // never be filed; a contact's opens.
    clickOn(box.usersTab());
    ASSERT_TRUE(answered(*box.shownList()));
    box.shownList()->itemEvent(box.shownList()->listView(), 0, Click);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(closed.count(), 0);
    typeInto(box.filter(), QStringLiteral("Bruno"));
    ASSERT_TRUE(waitUntil([&] { return box.shownList()->names() == QStringList{QStringLiteral("u1002")}; }, 10000))
        << qPrintable(box.shownList()->names().join(' '));
    box.shownList()->itemEvent(box.shownList()->listView(), 0, Click);
    EXPECT_EQ(opened, QStringList{"u1002"});
    EXPECT_EQ(closed.count(), 1);
}

// The picker of public people makes a group of those picked, with the shown
// name and picture the caller gave, or invites them into a group.
TEST_F(PublicDirectory, ThePublicPeoplePickerCreatesAGroupOrInvitesIntoOne) {
    PublicUserSelectBox create(PublicUserSelectBox::CreateGroup);
    QVector<QPair<QString, QSize>> uploaded;
    create.uploadPhoto = [&](const QImage &photo, const QString &id) { uploaded.append({id, photo.size()}); };
    create.setSelectedNames({QStringLiteral("u1002"), account()});
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::red);
    create.setCreatePhoto(photo);
    appear(create);
    QSignalSpy created(&create, &PublicUserSelectBox::groupCreated), closed(&create, &LayeredWidget::closed);
    ASSERT_TRUE(answered(*create.list()));
    const QStringList names = create.list()->names();
    ASSERT_GE(names.size(), 5);
    ASSERT_EQ(names.value(1), QStringLiteral("u1002"));
    EXPECT_EQ(names.value(0), account());

    // A click picks a row and a second drops it; the account never counts.
    for (int row : {0, 2, 3, 3}) {
        create.list()->itemEvent(create.list()->listView(), row, Click);
    }
    EXPECT_EQ(create.selectedNames().join(' '), QStringLiteral("u1002 ") + names.value(2));

    // Enter in the filter only filters; the shown name is the caller's.
    pressEnter(create.field());
    EXPECT_TRUE(create.errorText().isEmpty());
    const struct {
        QString subject;
        LanguageKey error;
    } refused[] = {{QStringLiteral("  "), lng_set_groupname_empty},
                   {QString(PublicUserSelectBox::nameLimit + 1, QLatin1Char('n')), lng_create_group_title_toolong}};
    for (const auto &c : refused) {
        create.setCreateSubject(c.subject);
        clickOn(create.confirmButton());
        EXPECT_EQ(create.errorText(), langText(c.error));
    }
    EXPECT_EQ(created.count(), 0);

    create.setCreateSubject(QStringLiteral("Night desk"));
    clickOn(create.confirmButton());
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 15000)) << qPrintable(create.errorText());
    ASSERT_EQ(created.count(), 1);
    const QString id = created.value(0).value(0).toString();
    EXPECT_TRUE(id.startsWith(account() + QLatin1Char('_')));
    const QJsonArray groups = rowsWhere(QStringLiteral("groups"), QStringLiteral("id"), id);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].toObject().value("name").toString(), QStringLiteral("Night desk"));
    const auto members = [&] {
        QStringList accounts;
        for (const QJsonValue &row : rowsWhere(QStringLiteral("group_members"), QStringLiteral("group_id"), id)) {
            accounts << row.toObject().value("account").toString();
        }
        accounts.sort();
        return accounts;
    };
    QStringList expected{account(), QStringLiteral("u1002"), names.value(2)};
    expected.sort();
    EXPECT_EQ(members().join(' '), expected.join(' '));
    // The picture goes up only once the server made the group.
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_EQ(uploaded[0].first, id);
    EXPECT_EQ(uploaded[0].second, photo.size());

    // The invitation leaves out those in the group, as the account's store
    // knows them.
    ASSERT_TRUE(Xmpp::XmppPeerStorage::instance()->fillGroup(id, [&](Xmpp::Group &group) {
        group.setOwner(account());
        group.setMembers(expected);
    }));
    PublicUserSelectBox invite(PublicUserSelectBox::InviteToGroup);
    invite.setGroup(id);
    appear(invite);
    QSignalSpy inviteClosed(&invite, &LayeredWidget::closed);
    ASSERT_TRUE(answered(*invite.list()));
    invite.list()->itemEvent(invite.list()->listView(), 4, Click);
    clickOn(invite.confirmButton());
    EXPECT_EQ(inviteClosed.count(), 1);
    expected << names.value(4);
    expected.sort();
    EXPECT_TRUE(waitUntil([&] { return members() == expected; }, 15000)) << qPrintable(members().join(' '));
}

// The picker with its first page, a row picked, at both scales.
TEST_F(PublicDirectory, ThePublicPeoplePickerIsPicturedAtBothScales) {
    for (int scale : {k100, k200}) {
        startGuiAt(scale);
        PublicUserSelectBox box(PublicUserSelectBox::CreateGroup);
        box.setSelectedNames({QStringLiteral("u1002")});
        appear(box);
        ASSERT_TRUE(answered(*box.list()));
        const QString folder = qEnvironmentVariable("TVX_BINARY_DIR", QDir::tempPath());
        EXPECT_TRUE(grabWidget(&box).save(
            QStringLiteral("%1/public_people_picker_%2.png").arg(folder).arg(scale == k100 ? 100 : 200)));
    }
    startGuiAt(k100);
}

}  // namespace
