// The department tree against the organisation data set: what is asked of
// the server (read back from its state), which rows show where, paging,
// Spread All and Fold All, the click throttle, the search and the failures.
#include "box_input.h"
#include "boxes/organization_contact_box.h"
#include "boxes/organization_tree_inner.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "support/log_capture.h"
#include "organization_fixture.h"
#include "style/style_constants.h"
#include "style_test_support.h"
#include "gui_test_support.h"
#include "gui/kwidget.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The paths pick which requests a server fault applies to: this one the department pages, the next
// one the people search.
const QString kDepartmentPath = QStringLiteral("/protocol/xmpp/iq/publicuserdepartment");
const QString kPublicUserPath = QStringLiteral("/protocol/xmpp/iq/publicuser");

// The tree reads its time from "now", so these tests step the click throttle by adding to a number
// instead of waiting. "now" is declared before the tree and so outlives it, which the clock's
// lambda relies on.
class OrganisationTree : public LiveOrganisation {
protected:
    void SetUp() override {
        LiveOrganisation::SetUp();
        tree.resize(364, 600);
        tree.show();
        tree.setClock([this] { return now; });
        // Moves past the gap that starts with a new tree; without it the first click of a test
        // would be dropped.
        now += OrganizationTreeInner::actionGapMs;
    }

    // The rows that follow the key's row, as many as asked.
    QVector<OrganizationNodeKey> rowsAfter(const OrganizationNodeKey &key, int count) {
        // A key without a row gives -1, so the slice would then start at the top row; callers pass
        // keys that are showing.
        return tree.rowKeys().mid(tree.rowOf(key) + 1, count);
    }
    int peopleAfter(const OrganizationNodeKey &key) {
        int people = 0;
        for (const OrganizationNodeKey &row : tree.rowKeys().mid(tree.rowOf(key) + 1)) {
            // A person's row has id 0 and a name, so the count ends at the first row of another
            // kind. With 300 people followed by a "Load more" row it gives 300.
            if (row.id != 0 || row.name.isEmpty()) {
                break;
            }
            ++people;
        }
        return people;
    }

    // Milliseconds. Time stands still for the tree until a test adds to this.
    qint64 now = 5000;
    OrganizationTreeInner tree;
};

TEST_F(OrganisationTree, NothingIsAskedBeforeRefreshAndTheRootPageEndsTheTopLevel) {
    EXPECT_EQ(tree.statusText(), langText(lng_public_load_finished));
    EXPECT_TRUE(tree.rowKeys().isEmpty());
    EXPECT_TRUE(departmentQueries().isEmpty());

    tree.onRefresh();
    EXPECT_EQ(tree.statusText(), langText(lng_channel_filtering));
    ASSERT_TRUE(settle(tree));
    // A query reads as department, offset and page size: here the root, from 0, at most 300.
    EXPECT_EQ(departmentQueries(), QStringList{"0 0 300"});
    // A full root page: the top-level departments by priority, then its
    // "Load more"; the people went under their departments.
    EXPECT_EQ(tree.rowKeys(), (QVector<OrganizationNodeKey>{dep(1), dep(2), dep(3), dep(4), status(0)}));
    EXPECT_EQ(statusRowText(tree, 0), langText(lng_public_load_more));
    EXPECT_TRUE(tree.statusText().isEmpty());
    // The root page filed these people under their own department, although that department was
    // never asked about itself.
    EXPECT_EQ(tree.department(10)->loadedNames.size(), 295);
    // Counts what the root's page brought, wherever the people were filed. It is the offset of the
    // next page, which is asked as "0 300 300".
    EXPECT_EQ(tree.department(0)->pagedCount, 300);
    // The size of the whole department, not the number loaded: 295 of 650 are here so far.
    EXPECT_EQ(tree.department(10)->count, 650);
    // Levels count from 0 at the top: 1 is level 0, 12 under it is level 1, and 104 under 12 is
    // level 2.
    EXPECT_EQ(tree.department(104)->level(), 2);
    // Every department is known after the root page, even though four of them have a row.
    EXPECT_EQ(DepartmentManager::instance()->departments().size(), 40);
}

TEST_F(OrganisationTree, ADepartmentSpreadsItsPeopleItsStatusRowThenItsSubDepartments) {
    ASSERT_TRUE(loadRoot(tree));
    click(tree, dep(1));
    // Engineering's people came with the root page: nothing more is asked.
    EXPECT_EQ(rowsAfter(dep(1), 6), (QVector<OrganizationNodeKey>{person("u1001"), person("u1002"), person("u1003"),
                                                                 dep(10), dep(11), dep(12)}));
    click(tree, dep(11));
    click(tree, dep(12));
    ASSERT_TRUE(settle(tree));
    EXPECT_EQ(departmentQueries(), (QStringList{"0 0 300", "11 0 300", "12 0 300"}));
    struct Case {
        qint64 department;
        int people;
        bool statusRow;
        QVector<OrganizationNodeKey> subDepartments;
    };
    // The two sizes lie on either side of a full page. 300 people fill it, so there may be more
    // and a status row follows; 299 leave it short, which ends the department without a status
    // row.
    const Case cases[] = {{11, 300, true, {dep(102), dep(103)}}, {12, 299, false, {dep(104), dep(105)}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.department);
        EXPECT_EQ(peopleAfter(dep(c.department)), c.people);
        // The first row past the people. For 12 at row r the people take r + 1 to r + 299, so this
        // is r + 300.
        const int after = tree.rowOf(dep(c.department)) + c.people + 1;
        if (c.statusRow) {
            EXPECT_EQ(tree.rowKeys().value(after), status(c.department));
            EXPECT_EQ(statusRowText(tree, c.department), langText(lng_public_load_more));
        }
        // A status row, where there is one, stands between the people and the sub-departments and
        // is stepped over.
        EXPECT_EQ(tree.rowKeys().mid(after + (c.statusRow ? 1 : 0), 2), c.subDepartments);
    }
    // Folding takes every row under it away.
    const int rows = tree.rowKeys().size();
    click(tree, dep(11));
    // 303 is 300 people, the status row and the two sub-departments 102 and 103, which are folded
    // and so add no rows of their own.
    EXPECT_EQ(tree.rowKeys().size(), rows - 303);
    // The list view keeps its own count, which has to follow the tree's rows after each change.
    EXPECT_EQ(tree.listView()->inner().count(), tree.rowKeys().size());
}

TEST_F(OrganisationTree, LoadMoreBecomesLoadingAndTheLastPageEndsFinished) {
    ASSERT_TRUE(loadRoot(tree));
    click(tree, dep(1));
    click(tree, dep(11));
    ASSERT_TRUE(settle(tree));
    int cursor = Qt::ArrowCursor;
    tree.itemCursor(tree.listView(), tree.rowOf(status(11)), Hover, cursor);
    EXPECT_EQ(cursor, Qt::PointingHandCursor);

    click(tree, status(11));
    EXPECT_EQ(statusRowText(tree, 11), langText(lng_public_load_excute));
    ASSERT_TRUE(settle(tree));
    // The second page starts at 300, after the people already loaded.
    EXPECT_EQ(departmentQueries().last(), QStringLiteral("11 300 300"));
    EXPECT_EQ(statusRowText(tree, 11), langText(lng_public_load_finished));
    // Still 301 rows below its department: the page was empty, since the department has exactly
    // 300 people. A full first page cannot tell this, so it takes one more query to reach
    // "Finished".
    EXPECT_EQ(tree.rowOf(status(11)), tree.rowOf(dep(11)) + 301);
    // Reset, so that the hand left by the check above is not taken for this row's answer.
    cursor = Qt::ArrowCursor;
    tree.itemCursor(tree.listView(), tree.rowOf(status(11)), Hover, cursor);
    EXPECT_EQ(cursor, Qt::ArrowCursor);
    // A finished status row must not ask again, so the number of queries is compared around the
    // click.
    const int asked = departmentQueries().size();
    click(tree, status(11));
    EXPECT_EQ(departmentQueries().size(), asked);

    // The root's pages bring everyone, placed or not: each next page starts
    // after all it brought, and the last one ends in "Finished".
    while (statusRowText(tree, 0) == langText(lng_public_load_more)) {
        click(tree, status(0));
        ASSERT_TRUE(settle(tree));
    }
    EXPECT_EQ(statusRowText(tree, 0), langText(lng_public_load_finished));
    // The space after the 0 keeps this to the root's own queries, leaving out those for 11.
    QStringList rootPages = departmentQueries().filter(QRegularExpression("^0 "));
    // Department 11's people were already loaded by its own pages, yet the offsets still go up by
    // 300: they count what the root's pages brought, not what was new to the tree.
    EXPECT_EQ(rootPages, (QStringList{"0 0 300", "0 300 300", "0 600 300", "0 900 300", "0 1200 300"}));
    // The three people of a department the tree does not hold have no row.
    EXPECT_EQ(tree.node(person("u60000")), nullptr);
    EXPECT_NE(tree.node(person("u50298")), nullptr);
}

TEST_F(OrganisationTree, SpreadAllAsksEachDepartmentOnceAndFoldAllClearsEveryLevel) {
    ASSERT_TRUE(loadRoot(tree));
    // Counts the header's changes; spreading and folding must each announce at least one.
    QSignalSpy header(&tree, &OrganizationTreeInner::headerChanged);
    tree.onSpreadAll();
    EXPECT_TRUE(tree.allSpread());
    // At once, one first page for each department without people.
    EXPECT_EQ(tree.pendingDepartments().size(), 37);
    ASSERT_TRUE(settle(tree));
    // Skips the root page asked by loadRoot.
    const QStringList asked = departmentQueries().mid(1);
    EXPECT_EQ(asked.size(), 37) << qPrintable(asked.join(", "));
    // A department asked twice would make the set smaller than the list.
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()).size(), 37);
    // The trailing space is part of the match: without it "1" would also find the queries for 10,
    // 11 and 12.
    for (const char *loaded : {"1 ", "2 ", "10 "}) {
        EXPECT_TRUE(asked.filter(QRegularExpression(QStringLiteral("^") + loaded)).isEmpty()) << loaded;
    }
    EXPECT_EQ(asked.filter(QRegularExpression("^\\d+ 0 300$")).size(), asked.size());
    for (const DepartmentManager::Department &d : DepartmentManager::instance()->departments()) {
        ASSERT_TRUE(tree.department(d.id)->spread) << d.id;
        EXPECT_GE(tree.rowOf(dep(d.id)), 0) << d.id;
    }
    EXPECT_EQ(tree.rowOf(status(11)) + 1, tree.rowOf(dep(102)));
    EXPECT_EQ(tree.listView()->inner().count(), tree.rowKeys().size());

    tree.onFoldAll();
    EXPECT_FALSE(tree.allSpread());
    EXPECT_GE(header.count(), 2);
    for (const DepartmentManager::Department &d : DepartmentManager::instance()->departments()) {
        // Folding has to reach the hidden levels too, or a department opened later would show its
        // old sub-levels at once.
        EXPECT_FALSE(tree.department(d.id)->spread) << d.id;
    }
    EXPECT_EQ(tree.rowKeys(), (QVector<OrganizationNodeKey>{dep(1), dep(2), dep(3), dep(4), status(0)}));
    EXPECT_EQ(tree.listView()->inner().count(), tree.rowKeys().size());
    // Spreading again shows one level only and asks nothing more.
    click(tree, dep(1));
    EXPECT_EQ(rowsAfter(dep(1), 3).last(), person("u1003"));
    // -1 means no row: the department is known, but the ones above it are not all open.
    EXPECT_EQ(tree.rowOf(dep(100)), -1);
    // The root page and the 37 first pages. People stay loaded through folding, so opening again
    // costs no query.
    EXPECT_EQ(departmentQueries().size(), 38);

    // Spread All from a partly open tree lays out the rows that opening
    // each department in turn, top down, gives.
    tree.onSpreadAll();
    const QVector<OrganizationNodeKey> all = tree.rowKeys();
    EXPECT_EQ(tree.listView()->inner().count(), all.size());
    tree.onFoldAll();
    // Walks the copy, because each click changes the live rows. Going top down opens a parent
    // before its sub-departments are reached, so they have a row to be clicked. Rows with a name
    // are people and are left alone.
    for (const OrganizationNodeKey &row : all) {
        if (row.name.isEmpty()) {
            click(tree, row);
        }
    }
    EXPECT_EQ(tree.rowKeys(), all);
    EXPECT_EQ(departmentQueries().size(), 38);
}

TEST_F(OrganisationTree, ClicksWithin300MsOfADoubleClickAreDropped) {
    ASSERT_TRUE(loadRoot(tree));
    click(tree, dep(1));
    QSignalSpy chosen(&tree, &OrganizationTreeInner::choose);
    QSignalSpy opened(&tree, &OrganizationTreeInner::doubleSelect);
    struct Case {
        const char *name;
        qint64 after;  // ms since the step before
        bool twice;
        int chosen, opened;  // signals so far
    };
    // On a running clock the double-click falls at 10 ms. The click and the double-click at 309
    // are dropped, and the click at 310 passes. So a dropped click does not start the gap anew, or
    // the one at 310 would be 1 ms into it. A plain click starts no gap either: the double-click
    // comes 10 ms after one and is taken.
    const Case cases[] = {
        {"a click", 0, false, 1, 0},
        {"a second click at once", 0, false, 2, 0},
        {"a double-click", 10, true, 2, 1},
        {"a click 299 ms after it", 299, false, 2, 1},
        {"a double-click too", 0, true, 2, 1},
        {"a click 300 ms after it", 1, false, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        now += c.after;
        click(tree, person("u1002"), c.twice);
        EXPECT_EQ(chosen.count(), c.chosen);
        EXPECT_EQ(opened.count(), c.opened);
    }
    EXPECT_EQ(opened.value(0).value(0).toString(), QStringLiteral("u1002"));
    EXPECT_EQ(tree.chosenName(), QStringLiteral("u1002"));
    // A double-click on a department does nothing.
    now += 1000;
    click(tree, dep(10), true);
    EXPECT_FALSE(tree.department(10)->spread);

    // Right after it is made a tree takes no click either.
    OrganizationTreeInner fresh;
    fresh.setClock([this] { return now; });
    QSignalSpy freshOpened(&fresh, &OrganizationTreeInner::doubleSelect);
    fresh.itemEvent(fresh.listView(), 0, DoubleClick);
    EXPECT_EQ(freshOpened.count(), 0);
}

TEST_F(OrganisationTree, TypingSearchesOnce900MsAfterTheLastChange) {
    ASSERT_TRUE(loadRoot(tree));
    QSignalSpy answers(manager, &Xmpp::XmppManager::publicUsersSearchReceived);
    tree.onFilterUpdate(QStringLiteral("Bru"));
    EXPECT_TRUE(tree.searchMode());
    EXPECT_EQ(tree.statusText(), langText(lng_public_load_excute));
    // The search delay runs on real time, not on "now", so this test has to wait.
    QTest::qWait(500);
    tree.onFilterUpdate(QStringLiteral("Brun"));
    QTest::qWait(700);
    // 1200 ms have passed since the first change but 700 since the second. A delay that was not
    // started again by typing would have run out by now.
    EXPECT_TRUE(tree.searchRequestId().isEmpty()) << "searched before 900 ms had passed";
    ASSERT_TRUE(waitUntil([&] { return answers.count() > 0; }, 10000));
    // Leaves time for a second answer to turn up, had both texts been searched.
    QTest::qWait(200);
    EXPECT_EQ(answers.count(), 1);
    EXPECT_EQ(tree.searchResultNames(), QStringList{"u1002"});
    EXPECT_EQ(tree.listView()->inner().count(), 1);
    EXPECT_TRUE(tree.statusText().isEmpty());

    // Emptied before the answer: the tree is back, the late answer fills
    // the hidden results.
    tree.onFilterUpdate(QStringLiteral("Person 2-1"));
    // The request id is set once the search has gone out. Emptying the filter before that would
    // leave no answer to come late.
    ASSERT_TRUE(waitUntil([&] { return !tree.searchRequestId().isEmpty(); }, 5000));
    tree.onFilterUpdate(QString());
    EXPECT_EQ(tree.listView()->inner().count(), tree.rowKeys().size());
    ASSERT_TRUE(waitUntil([&] { return answers.count() == 2; }, 10000));
    EXPECT_FALSE(tree.searchResultNames().isEmpty());

    tree.onFilterUpdate(QStringLiteral("nobody here"));
    ASSERT_TRUE(waitUntil([&] { return answers.count() == 3; }, 10000));
    EXPECT_EQ(tree.statusText(), langText(lng_public_load_empty));
}

TEST_F(OrganisationTree, FoundPeersOfOtherKindsAndFoundGroupsAreHandledApart) {
    AccountStores stores(server->domain());
    ASSERT_TRUE(stores.isOpen());
    // With the server silent the request stays open, so the test can give the answer itself, with
    // peers of its own choosing.
    ASSERT_TRUE(server->setIqFault(faults::silence(kPublicUserPath)));
    tree.onFilterUpdate(QStringLiteral("Launch"));
    ASSERT_TRUE(waitUntil([&] { return !tree.searchRequestId().isEmpty(); }, 5000));
    Xmpp::XmppPeerStorage *store = Xmpp::XmppPeerStorage::instance();
    const QStringList storedMembers{QStringLiteral("u2001"), QStringLiteral("u2002")};
    // This group is stored with two members beforehand, to see that showing it as its owner's does
    // not overwrite them.
    ASSERT_TRUE(store->fillGroup(QStringLiteral("u2001_7"), [&](Xmpp::Group &group) {
        group.setOwner(QStringLiteral("u2001"));
        group.setMembers(storedMembers);
    }));

    auto *channel = new Xmpp::Channel(QStringLiteral("c77"));
    channel->persist = false;
    auto *fresh = new Xmpp::PublicGroup(QStringLiteral("u2002_9"));
    fresh->setOwner(QStringLiteral("u2002"));
    fresh->setMembers({QStringLiteral("u2002"), QStringLiteral("u1003")});
    auto *again = new Xmpp::PublicGroup(QStringLiteral("u2001_7"));
    again->setOwner(QStringLiteral("u2001"));
    // Sent under the tree's own request id, so that the tree takes it as the answer to its search.
    emit manager->publicUsersSearchReceived(tree.searchRequestId(), Xmpp::XmppResultSuccess,
                                            {channel, fresh, again});
    EXPECT_EQ(tree.searchResultNames(), (QStringList{"c77", "u2002_9", "u2001_7"}));

    // The channel's row is empty and takes neither click nor hand cursor.
    QSignalSpy chosen(&tree, &OrganizationTreeInner::choose);
    click(tree, person("c77"));
    int cursor = Qt::ArrowCursor;
    tree.itemCursor(tree.listView(), 0, Hover, cursor);
    EXPECT_EQ(cursor, Qt::ArrowCursor);
    EXPECT_EQ(chosen.count(), 0);
    // The click must not have put the channel into the store.
    EXPECT_EQ(store->peer(QStringLiteral("c77")), nullptr);

    // A group the account is not in shows as its owner's, in memory only.
    for (const QString &name : {QStringLiteral("u2002_9"), QStringLiteral("u2001_7")}) {
        SCOPED_TRACE(qPrintable(name));
        click(tree, person(name));
        Xmpp::Group *group = store->group(name);
        ASSERT_TRUE(group);
        // u2002_9 came with u1003 as a second member and u2001_7 had u2002 in the store; neither
        // is left in the group in memory.
        EXPECT_EQ(group->members(), QStringList{group->owner()});
        // A new object reads the stored properties, past the group changed in memory. An
        // owner-only list here would mean the change had been written.
        Xmpp::Group reread(name);
        reread.loadAllProperties();
        EXPECT_NE(reread.members(), QStringList{group->owner()});
    }
    Xmpp::Group reread(QStringLiteral("u2001_7"));
    ASSERT_TRUE(reread.loadAllProperties());
    EXPECT_EQ(reread.members(), storedMembers);
    // One for each group and none for the channel.
    EXPECT_EQ(chosen.count(), 2);
    server->clearFaults();
}

TEST_F(OrganisationTree, LateAndFailedAnswersLeaveTheTreeAsItWas) {
    LogCapture log;
    // A failed root page is asked again at once.
    ASSERT_TRUE(server->setIqFault(faults::error(kDepartmentPath)));
    ASSERT_TRUE(loadRoot(tree));
    // (the failed page never reached the directory)
    EXPECT_EQ(departmentQueries(), QStringList{"0 0 300"});
    EXPECT_TRUE(log.contains(QStringLiteral("query dialog address failed! 0, ")));

    // Another department's failure keeps its "Loading" and asks no more.
    click(tree, dep(1));
    click(tree, dep(11));
    ASSERT_TRUE(settle(tree));
    ASSERT_TRUE(server->setIqFault(faults::error(kDepartmentPath)));
    click(tree, status(11));
    ASSERT_TRUE(settle(tree));
    EXPECT_TRUE(log.contains(QStringLiteral("query dialog address failed! 11, ")));
    // Since the row never returns to "Load more", neither a click on it nor folding and spreading
    // the department sends the page again.
    EXPECT_EQ(statusRowText(tree, 11), langText(lng_public_load_excute));
    EXPECT_EQ(peopleAfter(dep(11)), 300);
    EXPECT_EQ(tree.department(11)->count, 300);
    const int asked = departmentQueries().size();
    click(tree, status(11));
    click(tree, dep(11));
    click(tree, dep(11));
    EXPECT_EQ(departmentQueries().size(), asked);

    // An answer for a tree forgotten by Refresh is dropped.
    click(tree, dep(12));
    // Comes while the page for 12 is still under way, so its answer finds a tree that has started
    // over.
    tree.onRefresh();
    ASSERT_TRUE(settle(tree));
    // Gives the late answer time to do harm before the rows are checked.
    QTest::qWait(300);
    // Both queries reached the server, so the page for 12 was really answered. Nothing for 11
    // stands among them, so the clicks above sent nothing late either.
    EXPECT_EQ(departmentQueries().mid(asked), (QStringList{"12 0 300", "0 0 300"}));
    EXPECT_EQ(tree.rowKeys(), (QVector<OrganizationNodeKey>{dep(1), dep(2), dep(3), dep(4), status(0)}));
    // Department 12 is back from the new root page, without the people of the dropped answer.
    EXPECT_TRUE(tree.department(12)->loadedNames.isEmpty());
}

}  // namespace

namespace {

TEST_F(LiveOrganisation, TheContactBoxBrowsesTheTreeAndOpensAChatOnADoubleClick) {
    OrganizationContactBox box{int(baseBoxWideWidth)};
    QStringList opened, profiles;
    box.openChat = [&](const QString &name) { opened << name; };
    box.openProfile = [&](const QString &name) { profiles << name; };
    appear(box);
    QSignalSpy closed(&box, &LayeredWidget::closed);
    OrganizationTreeInner &tree = *box.tree();
    // Made, it loads the tree at once.
    ASSERT_TRUE(settle(tree));
    EXPECT_EQ(departmentQueries(), QStringList{"0 0 300"});
    EXPECT_EQ(tree.rowKeys(), (QVector<OrganizationNodeKey>{dep(1), dep(2), dep(3), dep(4), status(0)}));
    EXPECT_TRUE(box.spreadAllButton()->isVisible());
    EXPECT_FALSE(box.foldAllButton()->isVisible());
    EXPECT_GE(tree.geometry().top(), box.filter()->geometry().bottom());

    clickOn(box.spreadAllButton());
    EXPECT_FALSE(box.spreadAllButton()->isVisible());
    EXPECT_TRUE(box.foldAllButton()->isVisible());
    ASSERT_TRUE(settle(tree));
    clickOn(box.foldAllButton());
    // The four top departments and the root's status row.
    EXPECT_EQ(tree.rowKeys().size(), 5);

    // Searching hides the links. A colleague who is no contact gets no chat,
    // whose answers would never be filed: the box stays.
    typeInto(box.filter(), QStringLiteral("Person 2-29"));
    EXPECT_FALSE(box.spreadAllButton()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return tree.searchResultNames().contains(QStringLiteral("u50029")); }, 10000));
    // The box's tree runs on real time, so the gap is waited out. Otherwise the throttle could
    // drop the double-click, and the chat would stay closed for the wrong reason.
    QTest::qWait(int(OrganizationTreeInner::actionGapMs));
    click(tree, person("u50029"), true);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(closed.count(), 0);

    // A contact is chosen, then opened.
    typeInto(box.filter(), QStringLiteral("Bruno"));
    ASSERT_TRUE(waitUntil([&] { return tree.searchResultNames() == QStringList{QStringLiteral("u1002")}; }, 10000));
    // The double-click above started a new gap, even though it opened nothing.
    QTest::qWait(int(OrganizationTreeInner::actionGapMs));
    click(tree, person("u1002"));
    EXPECT_EQ(profiles, QStringList{"u1002"});
    EXPECT_EQ(closed.count(), 0);
    // Needs no wait, as the single click before it starts no gap.
    click(tree, person("u1002"), true);
    EXPECT_EQ(opened, QStringList{"u1002"});
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(LiveOrganisation, TheContactBoxIsPicturedAtBothScales) {
    for (int scale : {k100, k200}) {
        // The scale is set before the box is made, so each round builds a new box with the sizes
        // of its own scale.
        startGuiAt(scale);
        OrganizationContactBox box{int(baseBoxWideWidth)};
        appear(box);
        ASSERT_TRUE(settle(*box.tree()));
        // The tree is new in each round, and its first clicks would fall into the gap.
        QTest::qWait(int(OrganizationTreeInner::actionGapMs));
        click(*box.tree(), dep(1));
        click(*box.tree(), dep(12));
        ASSERT_TRUE(settle(*box.tree()));
        const QString folder = qEnvironmentVariable("TVX_BINARY_DIR", QDir::tempPath());
        // The pictures are for looking at, as organization_box_100.png and
        // organization_box_200.png; the test checks that they were saved and compares nothing.
        EXPECT_TRUE(grabWidget(&box).save(QStringLiteral("%1/organization_box_%2.png")
                                              .arg(folder)
                                              .arg(scale == k100 ? 100 : 200)));
    }
    // Puts the scale back for the tests that run after this one.
    startGuiAt(k100);
}

}  // namespace
