// The open group's member grid over the top of the chat page: what the top
// bar's members link toggles, how the grid follows the width and the
// members, and what a press, the keys and another chat do to it.
#include "history_page_fixture.h"

#include "core/qt_printers.h"
#include "historyUI/group_member_dropdown.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/store/peerstore.h"

#include <QImage>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

namespace {

QStringList someMembers(int count) {
    QStringList members;
    for (int i = 0; i < count; ++i) {
        members << QStringLiteral("m%1").arg(i);
    }
    return members;
}

class GroupMembers : public ChatPageTest {
protected:
    void SetUp() override {
        ChatPageTest::SetUp();
        showPage();
    }
    static Xmpp::Group* group() { return Xmpp::XmppPeerStorage::instance()->group(QStringLiteral("u2_1")); }
    GroupMemberDropdown* grid() const { return page->groupMembers(); }
    QWidget* tiles() const { return grid()->findChild<QScrollArea*>()->widget(); }
};

TEST_F(GroupMembers, TheMembersLinkTogglesTheGridOfTheOpenGroupOnly) {
    page->showHistory(QStringLiteral("u2_1"), QString());
    ASSERT_TRUE(grid()->isHidden());
    page->toggleGroupMembers();
    ASSERT_FALSE(grid()->isHidden());
    EXPECT_EQ(grid()->members(), group()->members());
    // One row at the top of the page, across it.
    EXPECT_EQ(grid()->geometry(),
              QRect(0, 0, 720, int(chatMemberCellHeight + chatMemberListPaddingTop + chatMemberListPaddingBottom)));
    EXPECT_TRUE(page->overlaps(QRect(grid()->mapToGlobal(QPoint(10, 10)), QSize(1, 1))));
    page->toggleGroupMembers();
    EXPECT_TRUE(grid()->isHidden());
    EXPECT_FALSE(page->overlaps(QRect(grid()->mapToGlobal(QPoint(10, 10)), QSize(1, 1))));

    // The members change while it is shown: the grid follows them.
    page->toggleGroupMembers();
    group()->setMembers(someMembers(12));
    page->peerUpdated(group());
    EXPECT_EQ(grid()->members(), someMembers(12));
    page->resize(300, 520);
    EXPECT_EQ(grid()->width(), 300);
    EXPECT_EQ(grid()->columns(), 3);

    // Another chat takes it away, and a chat that is no group has none.
    page->showHistory(QStringLiteral("u2"), QString());
    EXPECT_TRUE(grid()->isHidden());
    page->toggleGroupMembers();
    EXPECT_TRUE(grid()->isHidden());
    // Nor does a group without members.
    page->showHistory(QStringLiteral("u2_1"), QString());
    group()->setMembers({});
    page->toggleGroupMembers();
    EXPECT_TRUE(grid()->isHidden());
}

TEST_F(GroupMembers, MembersHiddenFromTheAccountShowNoGridEvenOneOpenAlready) {
    // u1001 is signed in; u2 owns the group.
    group()->setMembers(someMembers(4));
    group()->setOwner(QStringLiteral("u2"));
    page->showHistory(QStringLiteral("u2_1"), QString());
    page->toggleGroupMembers();
    ASSERT_FALSE(grid()->isHidden());

    // The owner hides the members while the grid is open.
    group()->setMemberHide(true);
    group()->setMembers(someMembers(6));
    page->peerUpdated(group());
    EXPECT_TRUE(grid()->isHidden());
    EXPECT_TRUE(grid()->members().isEmpty());
    page->toggleGroupMembers();
    EXPECT_TRUE(grid()->isHidden());

    // A manager, and the owner, still see them.
    for (const QString& owner : {QStringLiteral("u2"), QStringLiteral("u1001")}) {
        group()->setOwner(owner);
        group()->setGroupManagers(owner == QStringLiteral("u2") ? QVariantMap{{QStringLiteral("u1001"), true}}
                                                                 : QVariantMap());
        ASSERT_TRUE(grid()->showMembers(group(), 720)) << owner.toStdString();
        EXPECT_EQ(grid()->members(), someMembers(6));
    }
}

TEST_F(GroupMembers, TheGridFollowsTheWidthAndAtMostAFewRowsShow) {
    const int cell = int(chatMemberCellWidth);
    const int rowHeight = int(chatMemberCellHeight);
    const int padding = int(chatMemberListPaddingTop + chatMemberListPaddingBottom);
    const int sides = int(chatMemberListPaddingLeft + chatMemberListPaddingRight);
    struct Case {
        int members;
        int width;
        int columns;
        int height;
    };
    const Case cases[] = {
        {3, 720, (720 - sides) / cell, rowHeight + padding},
        {9, 9 * cell + sides, 9, rowHeight + padding},
        {10, 9 * cell + sides, 9, 2 * rowHeight + padding},
        {40, 720, (720 - sides) / cell, int(chatMemberListMaxHeight) + padding},
        // Narrower than a tile: still one column.
        {2, 40, 1, 2 * rowHeight + padding},
    };
    for (const Case& c : cases) {
        group()->setMembers(someMembers(c.members));
        ASSERT_TRUE(grid()->showMembers(group(), c.width)) << c.members;
        EXPECT_EQ(grid()->columns(), c.columns) << c.members << " at " << c.width;
        EXPECT_EQ(grid()->height(), c.height) << c.members << " at " << c.width;
        EXPECT_EQ(tiles()->height(), (c.members + c.columns - 1) / c.columns * rowHeight) << c.members;
    }
}

TEST_F(GroupMembers, APressOnATileChoosesItsMemberAndKeysScrollOrClose) {
    group()->setMembers(someMembers(40));
    ASSERT_TRUE(grid()->showMembers(group(), 720));
    const int perRow = grid()->columns();
    ASSERT_GT(perRow, 1);
    EXPECT_EQ(grid()->memberAt(grid()->tileRect(0).center()), QStringLiteral("m0"));
    EXPECT_EQ(grid()->memberAt(grid()->tileRect(perRow + 1).center()), QStringLiteral("m%1").arg(perRow + 1));
    // Between two tiles, past the last one and outside: nobody.
    EXPECT_TRUE(grid()->memberAt(QPoint(int(chatMemberCellWidth), grid()->tileRect(0).center().y())).isEmpty());
    EXPECT_TRUE(grid()->memberAt(QPoint(perRow * int(chatMemberCellWidth) + 2, 20)).isEmpty());
    EXPECT_TRUE(grid()->memberAt(grid()->tileRect(45).center()).isEmpty());
    EXPECT_TRUE(grid()->memberAt(QPoint(-3, 10)).isEmpty());

    // Each tile shows its photo, also where a repaint reaches only one row
    // far down the grid.
    const auto photoShown = [&](const QImage& image, int index, int top) {
        const QRect tile = grid()->tileRect(index);
        return image.pixelColor(tile.center().x(), tile.top() + 20 - top) != windowBg.color();
    };
    const QImage whole = tiles()->grab().toImage();
    EXPECT_TRUE(photoShown(whole, 0, 0));
    EXPECT_TRUE(photoShown(whole, 39, 0));
    const int rowTop = 3 * int(chatMemberCellHeight);
    const QImage row = tiles()->grab(QRect(0, rowTop, tiles()->width(), int(chatMemberCellHeight))).toImage();
    EXPECT_TRUE(photoShown(row, 3 * perRow + 1, rowTop));

    QSignalSpy chosen(grid(), &GroupMemberDropdown::memberChosen);
    QTest::mouseClick(tiles(), Qt::LeftButton, Qt::NoModifier, grid()->tileRect(2).center());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toString(), QStringLiteral("m2"));
    QTest::mouseClick(tiles(), Qt::LeftButton, Qt::NoModifier, QPoint(int(chatMemberCellWidth), 20));
    EXPECT_EQ(chosen.size(), 1) << "a press between tiles chooses nobody";

    // Down and Up move by half a tile; Escape closes.
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(-tiles()->y(), int(chatMemberCellHeight) / 2);
    QTest::keyClick(grid(), Qt::Key_Up);
    QTest::keyClick(grid(), Qt::Key_Up);
    EXPECT_EQ(tiles()->y(), 0);
    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_TRUE(grid()->isHidden());
    EXPECT_TRUE(grid()->members().isEmpty());
}

TEST_F(GroupMembers, AHoveredTileShowsItsMembersWholeNameAsWrittenNeverAsMarkup) {
    // A member chooses his own name in a group: the tip shows it as written.
    const QStringList names = {QStringLiteral("<b>Director</b>"),
                               QStringLiteral("<img src=\"file:///etc/passwd\" width=20000 height=20000>"),
                               QStringLiteral("a  <  b & c"), QStringLiteral("Plain Name")};
    const QStringList members = someMembers(names.size());
    QVariantMap nicks;
    for (int i = 0; i < names.size(); ++i) {
        nicks.insert(members[i], names[i]);
    }
    group()->setMembers(members);
    group()->setMemberNicks(nicks);
    ASSERT_TRUE(grid()->showMembers(group(), 720));
    for (int i = 0; i < names.size(); ++i) {
        QTest::mouseMove(tiles(), grid()->tileRect(i).center());
        const QString tip = tiles()->toolTip();
        // What a tip shows: markup when it looks like markup, else the text.
        QString shown = tip;
        if (Qt::mightBeRichText(tip)) {
            QTextDocument document;
            document.setHtml(tip);
            shown = document.toPlainText();
        }
        EXPECT_EQ(shown, names[i]) << tip.toStdString();
    }
}

}  // namespace
