// The public directory lists against the organisation data set: their pages
// and filters as the directory receives them.
#include "box_input.h"
#include "boxes/organization_public_peer_box.h"
#include "boxes/public_peer_box_inner.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "gui/scroll_area.h"
#include "kxmpp/stream/client_rig.h"
#include "organization_fixture.h"
#include "xmpp/store/peerstore.h"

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

// The box shows one list at a time; the filter asks the shown list's
// directory once typing paused, the other list asks with it when shown, and a
// chosen row opens its chat.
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

    clickOn(box.usersTab());
    ASSERT_TRUE(answered(*box.shownList()));
    box.shownList()->itemEvent(box.shownList()->listView(), 0, Click);
    EXPECT_EQ(opened, QStringList{"u40029"});
    EXPECT_EQ(closed.count(), 1);
}

}  // namespace
