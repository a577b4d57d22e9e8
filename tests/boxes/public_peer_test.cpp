// The public directory lists against the organisation data set: their pages
// and filters as the directory receives them.
#include "boxes/public_peer_box_inner.h"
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

}  // namespace
