// The topic panel of the signed-in messenger on a real X screen under a
// window manager: a "#plan" tag in a group chat is clicked with xdotool as a
// user clicks it, the panel slides in with the chat's messages of the topic,
// and the window is pictured into the build folder
// (screenshots/topic-panel-<scale>.png).
#include <QDir>
#include <QProcess>
#include <QTest>

#include "app/interaction_slots.h"
#include "gui/text/text_links.h"
#include "history/history.h"
#include "history/history_item.h"
#include "historyUI/history_inner.h"
#include "historyUI/history_widget.h"
#include "gui/scroll_area.h"
#include "kxmpp/stream/client_rig.h"
#include "main_widget_fixture.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/topic_bar.h"
#include "window/topic_side_list.h"
#include "window/topic_side_panel.h"
#include "window/window_hooks.h"
#include "xmpp/model/message.h"

namespace {

const QString kGroup = QStringLiteral("u1001_1");

// Blocks until xdotool has exited. A missing program or a crash gives a negative code and so
// yields false like any other failure. The window's own reaction comes later, when the test runs
// the event loop again in a wait.
bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Where the item shows a topic tag, in the list's coordinates; null when
// the list does not show one.
QPoint hashtagPoint(HistoryInner* list, const HistoryItem* item) {
    // getState takes coordinates inside the item, so the item's top is added to y only on return,
    // while x passes through. A hit at y 24 in an item whose top is 300 gives y 324.
    const int top = list->itemTop(item);
    // Rows are probed from the top down and the first hit ends the search. Testing every second
    // pixel in both directions costs a quarter of the calls and still lands on a line of text.
    for (int y = 0; y < item->height; y += 2) {
        for (int x = 0; x < list->width(); x += 2) {
            TextLinkPtr link;
            int cursor = 0;
            item->getState(link, cursor, x, y);
            if (link && link->type() == QLatin1String("HashtagLink")) {
                return QPoint(x, top + y);
            }
        }
    }
    return QPoint();
}

}  // namespace

class TopicScreenTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        // This static function hides the base's one of the same name, so the base set-up has to be
        // called by hand, ahead of the page and the hooks.
        MainWidgetTest::SetUpTestSuite();
        HistoryUI::installChatPage();
        // The real top bar and side panel, and the tag's click.
        fillWindowHooks();
    }

    static HistoryWidget* page() { return dynamic_cast<HistoryWidget*>(mainWidget()->historyWidget()); }
    static SideBarWidget* panel() { return dynamic_cast<SideBarWidget*>(mainWidget()->sidePanel()); }
    static void picture(const QString& name) {
        const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        const QString scale = qEnvironmentVariable("TVX_SCREEN_SCALE", QStringLiteral("100"));
        settle(400);
        EXPECT_TRUE(window()->grab().save(QStringLiteral("%1/topic-%2-%3.png").arg(folder, name, scale)));
    }
};

TEST_F(TopicScreenTest, ClickingATopicTagOpensItsPanel) {
    ASSERT_TRUE(panel());
    const QStringList senders = {QStringLiteral("u1002"), QStringLiteral("u1003"), QStringLiteral("u1001")};
    const QDateTime start = QDateTime::currentDateTime().addDays(-2);
    // Messages stand four hours apart, so the last one, 44 hours after the start two days ago, is
    // still in the past and the list spans more than one day. Numbers 1, 4, 7 and 10 go without
    // the tag.
    for (int i = 0; i < 12; ++i) {
        const bool topic = i % 3 != 1;
        Xmpp::Message* message = storeMessage(QStringLiteral("plan-%1").arg(i), kGroup, senders.at(i % 3), i % 3 == 2);
        message->setContent(topic ? QStringLiteral("#plan step %1: %2").arg(i).arg(
                                        i % 2 ? QStringLiteral("book the room") : QStringLiteral("send the agenda"))
                                  : QStringLiteral("Other talk %1").arg(i));
        message->setTimestamp(QString::number(start.addSecs(i * 4 * 3600).toMSecsSinceEpoch()));
    }
    window()->resize(1100, 760);
    window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    mainWidget()->showPeerHistory(kGroup, QString());
    ASSERT_TRUE(waitUntil([] { return page() && page()->history() && page()->list()->isVisible(); }, 20000));
    settle(800);
    picture(QStringLiteral("chat"));

    // The newest tag in view.
    QPoint at;
    // The part of the list now in the viewport, in the list's own coordinates: its top is the
    // scroll offset. hashtagPoint answers in the same coordinates, so the two can be compared
    // directly; a click on a tag scrolled out of view would land on something else.
    const QRect visible(QPoint(0, page()->scrollArea()->scrollTop()), page()->scrollArea()->viewport()->size());
    // Stops at the first visible tag from the end. Untagged messages give a null point and are
    // passed over, as 10 is after 11.
    for (int i = 11; i >= 0 && at.isNull(); --i) {
        if (HistoryItem* item = historyItem(kGroup, QStringLiteral("plan-%1").arg(i))) {
            const QPoint point = hashtagPoint(page()->list(), item);
            if (!point.isNull() && visible.contains(point)) {
                at = point;
            }
        }
    }
    ASSERT_FALSE(at.isNull());
    // xdotool places the pointer on the whole screen, so the point in the list is turned into a
    // global one.
    const QPoint global = page()->list()->mapToGlobal(at);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())}));
    settle(300);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    // A visible panel can still be moving, so the end of the slide is awaited too, before its
    // geometry is compared below. The rows have a wait of their own, since loading is a separate
    // state.
    ASSERT_TRUE(waitUntil([] { return panel()->isVisible() && !panel()->sliding(); }, 10000));
    ASSERT_TRUE(waitUntil([] { return !panel()->list()->loading(); }, 10000));
    EXPECT_EQ(panel()->peerName(), kGroup);
    EXPECT_EQ(panel()->list()->topic(), QStringLiteral("#plan"));
    EXPECT_EQ(panel()->topicBar()->title(), QStringLiteral("#plan"));
    QStringList shown;
    // The rows mix day separators with message ids; only the ids are counted.
    for (const QString& row : panel()->list()->rows()) {
        if (!row.startsWith(QLatin1String("day:"))) {
            shown << row;
        }
    }
    // Twelve messages less the four untagged ones.
    EXPECT_EQ(shown.size(), 8);
    EXPECT_FALSE(shown.contains(QStringLiteral("plan-1")));
    EXPECT_EQ(panel()->geometry().width(), page()->width());
    picture(QStringLiteral("panel"));

    // Back on the bar's arrow slides it out again.
    const QPoint back = panel()->topicBar()->mapToGlobal(panel()->topicBar()->backArea().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(back.x()), QString::number(back.y())}));
    settle(300);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([] { return panel()->isHidden(); }, 10000));
    // Once closed, the panel names no chat.
    EXPECT_TRUE(panel()->peerName().isEmpty());
}
