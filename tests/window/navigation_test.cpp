// The main widget's navigation after a real sign-in: chats, profile and
// overview pages (doubles that record what they are asked) and the back
// stack between them, the layout of the columns in both layouts, the
// forward confirmation of the one-column layout, the slide-in, and the
// chat background's fit.
#include <QTest>

#include "app/window_state.h"
#include "boxes/confirm_box.h"
#include "gui/animation.h"
#include "kxmpp/stream/client_rig.h"
#include "page_doubles.h"
#include "painting/background_fit.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/stack_item.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

namespace {

// A null result means the storage does not hold the peer yet. SetUp() waits until the peers it
// names are there, which is why the tests use these pointers unchecked.
Xmpp::Peer* peer(const char* name) {
    return Xmpp::XmppPeerStorage::instance()->peer(QString::fromLatin1(name));
}

}  // namespace

// Each test starts in the wide layout with the sign-in's slide over and the log empty. The page
// factories and the layout mode belong to the application and not to one test, so a test that
// changes them has to put them back or rely on TearDown().
class NavigationTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        // Done once for the suite: the factories keep the address of the log, and tests that clear
        // the log leave that address valid.
        installPageDoubles(&log);
    }

    void SetUp() override {
        // Set before the base set-up, so the layout an earlier test left behind has no effect on
        // this one.
        App::setWideMode(true);
        MainWidgetTest::SetUp();
        ASSERT_TRUE(waitUntil([] { return peer("u1002") && peer("u1003") && peer("u1001_1"); }, 15000));
        // The sign-in's slide-in is over.
        ASSERT_TRUE(waitUntil([] { return !main()->showing(); }, 20000));
        // Sign-in fills the log as well; dropping that here lets a test read the entries as
        // results of its own calls.
        log.clear();
    }

    void TearDown() override {
        App::setWideMode(true);
        MainWidgetTest::TearDown();
    }

    static MainWidget* main() { return mainWidget(); }
    // Lists the stack from its oldest entry to its newest as "kind:peer", where the tests expect 0
    // for a chat and 2 for an overview. The page now on screen is not in it, only those under it.
    // An entry without a peer would crash here.
    static QStringList kinds() {
        QStringList result;
        const PageStack& stack = main()->pageStack();
        for (int i = 0; i < stack.size(); ++i) {
            result << QStringLiteral("%1:%2").arg(stack.at(i)->kind()).arg(stack.at(i)->peer->name());
        }
        return result;
    }
    // Two steps: the mode is a setting of the application, and applyLayoutMode() then arranges
    // this main widget by it.
    static void setOneColumn() {
        App::setWideMode(false);
        main()->applyLayoutMode();
    }
    // Runs the pending deleteLater() calls of all objects at once, so replaced pages are really
    // gone before the test goes on. Without it they would wait for an event loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(NavigationTest, TheStackRemembersTheChatUnderAProfileAndGoingBackReturnsToIt) {
    main()->showPeerHistory(QStringLiteral("u1002"), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("list scrolled to u1002")));
    main()->showPeerProfile(peer("u1003"), false);
    // The entry is pushed when the profile covers the chat, and it names the chat underneath, not
    // the profile.
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("0:u1002")});
    ASSERT_TRUE(main()->profilePage());
    EXPECT_TRUE(chatPage()->open.isEmpty()) << "the chat page is cleared under the profile";
    // The chat page is empty by now, so the current peer has to come from somewhere other than the
    // open page.
    EXPECT_EQ(main()->currentPeer(), peer("u1002"));

    // Opening the lone entry's chat is a return: a backwards slide, the
    // list stays where it is.
    settle();
    log.clear();
    // Hidden by hand, so that opening the chat has to bring the page on screen again.
    chatPage()->widget()->hide();
    main()->showPeerHistory(QStringLiteral("u1002"), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("page slides in back"))) << log.join('\n').toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("list scrolled to u1002")));
    EXPECT_TRUE(main()->pageStack().empty());
    EXPECT_FALSE(main()->profilePage());

    // Back from a profile over a chat gives the chat its reply returns.
    main()->showPeerProfile(peer("u1003"), false);
    log.clear();
    main()->showBackFromStack();
    EXPECT_EQ(chatPage()->open, QStringLiteral("u1002"));
    // The double's replyReturns() gives r1 when the chat is covered. Seeing r1 handed back through
    // setReplyReturns() shows that the ids travelled in the stack entry.
    EXPECT_TRUE(log.contains(QStringLiteral("returns u1002 r1"))) << log.join('\n').toStdString();
    EXPECT_TRUE(main()->pageStack().empty());
}

// A click on a link that names a peer in a text opens that peer's profile.
TEST_F(NavigationTest, AClickOnAPeersLinkOpensItsProfile) {
    peer("u1003")->link()->onClick();
    ASSERT_TRUE(main()->profilePage());
    EXPECT_EQ(main()->profilePage()->peer(), peer("u1003"));
    main()->showBackFromStack();
}

TEST_F(NavigationTest, TheOwnProfileIsTheSettingsPageAndLeavesTheStack) {
    main()->showPeerHistory(QStringLiteral("u1002"), QString());
    // u1001 is the signed-in account. Its profile belongs to the window's settings page, so the
    // main widget pushes nothing and the chat below stays open.
    main()->showPeerProfile(peer("u1001"), false);
    EXPECT_TRUE(main()->pageStack().empty());
    EXPECT_FALSE(main()->profilePage());
    EXPECT_TRUE(window()->settingsPage() || !App::windowPages().createSettings)
        << "the settings page shows where the program has one";
    EXPECT_EQ(chatPage()->open, QStringLiteral("u1002"));
}

TEST_F(NavigationTest, OverviewsKeepTheirCategoryAndGoBackWithoutNewEntries) {
    main()->showPeerHistory(QStringLiteral("u1001"), QString());
    // The own peer's category: -3 stays, any other becomes 1.
    main()->showOverview(peer("u1001"), 3, -2, false);
    EXPECT_TRUE(log.contains(QStringLiteral("overview u1001 made 3 1"))) << log.join('\n').toStdString();
    main()->showOverview(peer("u1002"), 3, -4, false);
    main()->showOverview(peer("u1003"), 0, -3, false);
    // Four pages were opened and three entries exist: the overview of u1003 is the one on screen
    // and gets its entry only when something covers it.
    EXPECT_EQ(kinds(), (QStringList{"0:u1001", "2:u1001", "2:u1002"}));
    settle();
    log.clear();

    // The same peer and kind does nothing; another kind switches; kind 2
    // on the same peer goes back.
    main()->showOverview(peer("u1003"), 0, -3, false);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    main()->showOverview(peer("u1003"), 2, -3, false);
    // The filter keeps every entry that mentions an overview. A single "kind 2" line therefore
    // proves that the page was switched in place and no new one was made.
    EXPECT_EQ(log.filter(QStringLiteral("overview")), QStringList{QStringLiteral("overview kind 2")});
    log.clear();
    // The page already shows kind 2, and asking for that again is the exception to the rule above:
    // it goes back instead of doing nothing.
    main()->showOverview(peer("u1003"), 2, -3, false);
    // Back to the earlier overview re-creates it with its own category and
    // pushes nothing.
    EXPECT_TRUE(log.contains(QStringLiteral("overview u1002 made 3 -4"))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("overview slides in back -1")));
    // The entry of u1002 was taken off to rebuild its page, and u1003 was not pushed in its place,
    // so three entries became two.
    EXPECT_EQ(kinds(), (QStringList{"0:u1001", "2:u1001"}));
    main()->showBackFromStack();
    // The category returns as 1, the value the page was made with, not as the -2 first asked for.
    EXPECT_TRUE(log.contains(QStringLiteral("overview u1001 made 3 1"))) << log.join('\n').toStdString();
    main()->showBackFromStack();
    EXPECT_EQ(chatPage()->open, QStringLiteral("u1001"));
    EXPECT_TRUE(main()->pageStack().empty());
    EXPECT_FALSE(main()->overviewPage());

    // Back on an empty stack: no chat, the list alone in one column.
    setOneColumn();
    main()->showBackFromStack();
    EXPECT_TRUE(chatPage()->open.isEmpty());
    EXPECT_TRUE(chatPage()->isHidden());
    EXPECT_FALSE(chatList()->isHidden());
}

// A chat that goes away (the server removed the peer, or another copy of
// the program deleted the conversation) while a profile or an overview
// stands over it is closed with it: going back must not open it again and
// bring its row back to the list.
TEST_F(NavigationTest, AChatRemovedUnderAStackPageIsNotReopenedByBack) {
    // Both kinds of page run through the same steps. The second round relies on the first having
    // left an empty stack and no open chat.
    for (const bool overview : {false, true}) {
        SCOPED_TRACE(overview ? "overview" : "profile");
        main()->showPeerHistory(QStringLiteral("u1002"), QString());
        if (overview) {
            main()->showOverview(peer("u1003"), 3, -2, false);
        } else {
            main()->showPeerProfile(peer("u1003"), false);
        }
        ASSERT_EQ(kinds(), QStringList{QStringLiteral("0:u1002")});
        main()->removeConversation(QStringLiteral("u1002"), false);
        EXPECT_TRUE(main()->pageStack().empty());
        EXPECT_EQ(main()->currentPeer(), nullptr);
        settle();
        // Cleared after the removal, so that a "row u1002" entry found below could come only from
        // going back.
        log.clear();
        main()->showBackFromStack();
        EXPECT_TRUE(chatPage()->open.isEmpty());
        EXPECT_FALSE(log.contains(QStringLiteral("row u1002"))) << log.join('\n').toStdString();
    }
}

TEST_F(NavigationTest, WithoutItsFactoryAProfileOrOverviewOpensNothing) {
    // A full copy, since mainWidgetParts() hands out the shared object itself. The factories are
    // installed once per suite, so the tests after this one need them restored.
    const App::MainWidgetParts saved = App::mainWidgetParts();
    App::mainWidgetParts().createProfilePage = nullptr;
    App::mainWidgetParts().createOverviewPage = nullptr;
    main()->showPeerHistory(QStringLiteral("u1002"), QString());
    main()->showPeerProfile(peer("u1003"), false);
    // Both calls must leave the stack alone too: an entry pushed before the missing factory is
    // noticed would make going back reopen a chat that was never covered.
    main()->showOverview(peer("u1003"), 3, -2, false);
    App::mainWidgetParts() = saved;
    EXPECT_TRUE(main()->pageStack().empty());
    EXPECT_EQ(chatPage()->open, QStringLiteral("u1002"));
}

TEST_F(NavigationTest, SearchInAPeerKeepsTheChatWhenWideAndClosesItInOneColumn) {
    main()->showPeerHistory(QStringLiteral("u1002"), QString());
    main()->searchInPeer(QStringLiteral("u1002"));
    EXPECT_TRUE(log.contains(QStringLiteral("search in u1002")));
    EXPECT_EQ(chatPage()->open, QStringLiteral("u1002"));

    setOneColumn();
    EXPECT_TRUE(chatList()->isHidden()) << "one column with a chat shows the chat alone";
    // The search in the wide layout has logged entries already; clearing them ties the ones below
    // to the one-column call.
    log.clear();
    main()->searchInPeer(QStringLiteral("u1002"));
    EXPECT_TRUE(log.contains(QStringLiteral("list to top")));
    EXPECT_TRUE(chatPage()->open.isEmpty());
    EXPECT_FALSE(chatList()->isHidden());
    EXPECT_TRUE(log.contains(QStringLiteral("list slides in"))) << log.join('\n').toStdString();
}

TEST_F(NavigationTest, TheColumnsFollowTheWidthInBothLayouts) {
    struct Case {
        int width;
        bool wide;
        int list;
    } cases[] = {{300, true, 200}, {559, true, 200}, {700, true, 250}, {979, true, 349},
                 {980, true, 350}, {2000, true, 350}, {600, false, 600}};
    // The wide cases fit width * 5 / 14, rounded down and held between 200 and 350: 559 gives 199
    // and is raised to 200, 979 gives 349, 980 reaches 350 and 2000 stays there. In one column the
    // list takes the full width.
    for (const Case& c : cases) {
        EXPECT_EQ(MainWidget::chatListWidthFor(c.width, c.wide), c.list) << c.width;
    }
    // At a width of 1000 the list has reached its limit of 350, so the chat page has to begin at x
    // = 350.
    window()->resize(1000, 700);
    main()->showPeerHistory(QStringLiteral("u1002"), QString());
    main()->onHistoryShown(nullptr, QString());
    EXPECT_EQ(chatList()->geometry(), QRect(0, 0, 350, main()->height()));
    EXPECT_EQ(chatPage()->geometry().x(), 350);

    // A profile keeps its place over a layout change, its shadow only wide.
    main()->showPeerProfile(peer("u1003"), false);
    // The cast holds because the suite's factory makes a PageDouble for profiles. The pointer is
    // used across both layout changes, so the page must be kept and not built anew.
    auto* profile = static_cast<PageDouble*>(main()->profilePage());
    EXPECT_TRUE(profile->shadow);
    setOneColumn();
    EXPECT_FALSE(profile->isHidden());
    EXPECT_FALSE(profile->shadow);
    EXPECT_TRUE(chatList()->isHidden());
    EXPECT_EQ(profile->geometry().x(), 0);
    App::setWideMode(true);
    main()->applyLayoutMode();
    EXPECT_TRUE(profile->shadow);
    EXPECT_FALSE(chatList()->isHidden());
}

TEST_F(NavigationTest, OneColumnWithTheForwardChooserConfirmsOnce) {
    setOneColumn();
    auto* chooser = new ChooserDouble(main());
    main()->setForwardChooser(chooser);
    // Repeated on purpose: each call finds the chooser still waiting, and only the first may open
    // a confirmation.
    main()->showPages();
    main()->showPages();
    main()->showPages();
    auto* layer = window()->layer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->findChildren<ConfirmBox*>().size(), 1);
    EXPECT_TRUE(chooser->isHidden());
    EXPECT_FALSE(chatList()->isHidden());
    // Navigation waits for the chooser.
    main()->showBackFromStack();
    EXPECT_EQ(main()->forwardChooser(), chooser);
    ConfirmBox* box = layer->findChildren<ConfirmBox*>().first();
    // Stands for the user's consent; the chooser's forward() has to be reached through the box's
    // signal, and exactly once.
    emit box->confirmed();
    EXPECT_EQ(chooser->forwarded, 1);
    // The list double would answer u1002+ and m, so an empty pair shows that the main widget did
    // not pass the question on or dropped the answer.
    EXPECT_EQ(main()->nextChat(QStringLiteral("u1002"), QStringLiteral("m")), (std::pair<QString, QString>()));
}

TEST_F(NavigationTest, TheNeighbourChatsComeFromTheList) {
    using Chat = std::pair<QString, QString>;
    // The double adds "-" for the previous chat and "+" for the next and returns the message id as
    // it came, so both the direction and the id are checked.
    EXPECT_EQ(main()->previousChat(QStringLiteral("u1002"), QStringLiteral("m")), (Chat{"u1002-", "m"}));
    EXPECT_EQ(main()->nextChat(QStringLiteral("u1002"), QStringLiteral("m")), (Chat{"u1002+", "m"}));
}

TEST_F(NavigationTest, TheBackgroundIsMadeSecondsAfterANewSizeIsAskedFor) {
    const QRect area(0, 0, 400, 300);
    int x = -1, y = -1;
    EXPECT_TRUE(main()->cachedBackground(area, x, y).isNull()) << "a new size: nothing yet";
    QTest::qWait(1500);
    // Asked again meanwhile: the timer keeps its time.
    EXPECT_TRUE(main()->cachedBackground(area, x, y).isNull());
    // Each poll asks for the background again. If a request restarted the timer, the polling
    // itself would keep putting the picture off and this wait would run out.
    EXPECT_TRUE(waitUntil([&] { return !main()->cachedBackground(area, x, y).isNull(); }, 2500));
    EXPECT_LE(x, 0) << "drawn from the area's corner or beyond it";
    EXPECT_LE(y, 0);
    // The picture is kept for one size: 500 x 300 does not get the one made for 400 x 300.
    EXPECT_TRUE(main()->cachedBackground(QRect(0, 0, 500, 300), x, y).isNull()) << "another size";
}

TEST_F(NavigationTest, TheSlideInRunsOverTheOldContentAndSwitchesTakeNoPicturesMeanwhile) {
    ASSERT_TRUE(animationManager());
    window()->resize(1000, 700);
    // A plain red stands in for the old content, so that one pixel of a grabbed frame tells which
    // layer is on top.
    QPixmap old(main()->size());
    old.fill(Qt::red);
    main()->slideIn(old, true);
    EXPECT_TRUE(main()->showing());
    EXPECT_TRUE(chatList()->isHidden()) << "the pages hide while their picture slides";
    // Going back: the old content is the over layer moving out to the right.
    QImage frame = main()->grab().toImage();
    // The old content leaves to the right, so the right edge is the last part it uncovers. The
    // check therefore does not depend on how far the slide has got.
    EXPECT_EQ(frame.pixelColor(main()->width() - 2, 10), QColor(Qt::red));

    log.clear();
    chatPage()->hide();
    main()->showPeerHistory(QStringLiteral("u1003"), QString());
    // Joined into one text because contains() on the list matches whole entries, and here any
    // entry with these words counts.
    EXPECT_FALSE(log.join('\n').contains(QStringLiteral("slides in")));
    EXPECT_TRUE(chatPage()->isHidden()) << "the slide's end shows the pages";
    EXPECT_TRUE(waitUntil([] { return !main()->showing(); }, 20000));
    EXPECT_FALSE(chatPage()->isHidden());
    EXPECT_FALSE(chatList()->isHidden());
    // The switch made during the slide was not lost: only showing the page was put off until the
    // end.
    EXPECT_EQ(chatPage()->open, QStringLiteral("u1003"));
}

TEST(WindowBackgroundFit, FillsTheAreaFromTheMiddleOfThePicture) {
    struct Case {
        QSize area, picture;
        QRect target, source;
    } cases[] = {
        // Relatively narrower: the middle 500 of 1000 columns.
        {{400, 400}, {1000, 500}, {0, 0, 400, 400}, {250, 0, 500, 500}},
        // Relatively wider: 250 rows needed, 251 for the parity of 501.
        {{800, 200}, {1000, 501}, {0, 0, 800, 201}, {0, 125, 1000, 251}},
        {{300, 300}, {600, 600}, {0, 0, 300, 300}, {0, 0, 600, 600}},
    };
    // In the second case 800 x 200 needs 1000 * 200 / 800 = 250 rows. 251 is odd like 501, so the
    // margin is a whole (501 - 251) / 2 = 125. Scaled, 251 rows give 200.8, rounded up to 201,
    // which still covers the area.
    for (const Case& c : cases) {
        const App::BackgroundFit fit = App::fitBackground(c.area, c.picture);
        EXPECT_EQ(fit.source, c.source) << c.area.width() << "x" << c.area.height();
        EXPECT_EQ(fit.target, c.target) << c.area.width() << "x" << c.area.height();
    }
    // Counts are rounded up so the last tile may stick out: 250 / 100 gives 3 and 120 / 100 gives
    // 2. A factor of 2 doubles the area first, so 500 x 240 needs 5 by 3.
    EXPECT_EQ(App::tileCount({250, 120}, {100, 100}, 1), QSize(3, 2));
    EXPECT_EQ(App::tileCount({250, 120}, {100, 100}, 2), QSize(5, 3));
    // An area without width has nothing to fill and gives an empty source.
    EXPECT_TRUE(App::fitBackground({0, 10}, {10, 10}).source.isEmpty());

    QPixmap tile(100, 100);
    tile.fill(Qt::blue);
    const App::BackgroundCache tiled = App::cacheBackground(tile, true, {250, 120}, 1, 1.);
    EXPECT_EQ(tiled.picture.size(), QSize(250, 120));
    // The bottom right pixel lies in the last of the 3 x 2 tiles, so its colour shows that the
    // tiling reaches the corner, while the picture is cut to the area.
    EXPECT_EQ(tiled.picture.toImage().pixelColor(249, 119), QColor(Qt::blue));
    QPixmap wide(1000, 500);
    wide.fill(Qt::green);
    const App::BackgroundCache fitted = App::cacheBackground(wide, false, {400, 400}, 2, 2.);
    // The size is in device pixels: 400 x 400 at a factor of 2.
    EXPECT_EQ(fitted.picture.size(), QSize(800, 800));
    EXPECT_EQ(fitted.position, QPoint(0, 0));
}

TEST(WindowPageStack, ClearingDeletesEveryEntry) {
    // Static because a local class cannot use the function's automatic variables.
    static int deleted = 0;
    struct Counted : StackItemProfile {
        Counted() : StackItemProfile(nullptr, 0) {}
        ~Counted() override { ++deleted; }
    };
    PageStack stack;
    for (int i = 0; i < 3; ++i) {
        stack.push(std::make_unique<Counted>());
    }
    // The only chat entry, on top of three profiles. It is not a Counted, so its removal below
    // leaves the count alone.
    stack.push(std::make_unique<StackItemHistory>(nullptr, QStringLiteral("m1"), QStringList()));
    EXPECT_EQ(stack.lastHistory()->messageId, QStringLiteral("m1"));
    stack.takeLast();
    // The three profiles are still there, but none is a chat, so the search ends with null.
    EXPECT_EQ(stack.lastHistory(), nullptr);
    stack.clear();
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(stack.takeLast(), nullptr);
}
