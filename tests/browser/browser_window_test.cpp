// The browser window and its panel with the web engine, offscreen: the drag
// bands and resizing, the title-bar layout, page messages, boxes, the window
// state, position reports and reuse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineHistory>

#include "browser/browser_panel.h"
#include "browser/browser_style.h"
#include "browser/download_panel.h"
#include "browser/velk_web_view.h"
#include "browser/inform_box.h"
#include "browser/velk_chat_web_broswer.h"
#include "browser/velk_js_bridge.h"
#include "engine_setup.h"

namespace {

// Each test gets a fresh window on a blank page, opened through the same static calls the program
// uses. The style store and the current window are shared by the whole process, so SetUp() sets
// the scale and rectangle again and TearDown() closes whatever window is current, not the one in
// the member.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override {
        BrowserStyle::initFor(96, 1.0);
        // This has to come before showUrl(), because the window takes its geometry from the style
        // store when it is made; the sizes expected in the tests follow from 600 x 500.
        BrowserStyle::setWindowsRect(QRect(100, 100, 600, 500));
        VelkChatWebBroswer::showUrl(QStringLiteral("about:blank"));
        window = VelkChatWebBroswer::current();
        ASSERT_TRUE(window);
        panel = window->content();
        QTest::qWait(50);
    }
    void TearDown() override {
        VelkChatWebBroswer::closeWindow();
        // The window is deleted from the event loop, so the loop has to run before the next test
        // opens another one.
        QTest::qWait(50);
    }

    // Sends the event straight to the panel, past the window system, so that the offscreen
    // platform's pointer plays no part. The shift goes into the global position alone: the panel
    // sees the pointer travel across the screen while the local position stays the same.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               QPoint globalShift = QPoint()) {
        const QPoint global = panel->mapToGlobal(pos) + globalShift;
        QMouseEvent event(type, pos, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(panel, &event);
    }
    // A left-button drag from the panel point by the offset.
    void drag(QPoint from, QPoint by) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A move has no button of its own, so the held one is passed in the button set. The global
        // position is worked out anew for each event; once the window has moved, a second move
        // with the same offset would land further away, which is why a drag here is a single move.
        mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton, by);
        mouse(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton, by);
    }

    // A test that closes the window itself must set this to null, as the pointer does not notice
    // the deletion.
    VelkChatWebBroswer* window = nullptr;
    VelkChatWebBroswer_impl* panel = nullptr;
};

TEST_F(WindowTest, PanelSitsInsideAOnePixelFrame) {
    EXPECT_EQ(window->size(), QSize(600, 500));
    EXPECT_EQ(panel->geometry(), QRect(1, 1, 598, 498));
    EXPECT_EQ(window->minimumWidth(), 520);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
}

// The edge bands are 6 pixels deep, but the corners reach 12 pixels both ways and are tested
// first. So (11, 11) is a corner although it lies outside both edge bands, (12, 5) is already
// plain top, and at mid-height x = 5 is the left edge while x = 6 moves the window.
TEST_F(WindowTest, HitTestBands) {
    const int w = panel->width();
    const int h = panel->height();
    const struct { int x, y; DragRegion region; } cases[] = {
        {3, 3, DragRegion::TopLeft},         {20, 3, DragRegion::Top},
        {20, 20, DragRegion::Move},          {11, 11, DragRegion::TopLeft},
        {12, 5, DragRegion::Top},            {5, 12, DragRegion::Left},
        {w - 3, 3, DragRegion::TopRight},    {3, h - 3, DragRegion::BottomLeft},
        {w - 3, h - 3, DragRegion::BottomRight}, {w - 3, 200, DragRegion::Right},
        {200, h - 3, DragRegion::Bottom},    {5, 200, DragRegion::Left},
        {6, 200, DragRegion::Move},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panel->hitTest(c.x, c.y), c.region) << c.x << "," << c.y;
    }
}

// Pulling the left edge in by 30 takes the width from 600 to 570, still above the minimum of 520,
// and the right edge must stay put, so position and width have to change together. The corner drag
// keeps the top left instead, and a drag from the middle changes the position alone.
TEST_F(WindowTest, DraggingEdgesAndCornersResizes) {
    const QRect start = window->geometry();
    drag(QPoint(2, 200), QPoint(30, 0));
    QRect now = window->geometry();
    EXPECT_EQ(now.width(), start.width() - 30);
    EXPECT_EQ(now.right(), start.right());
    EXPECT_EQ(now.top(), start.top());

    // Back to the starting rectangle, so that the next expectation does not build on the previous
    // drag.
    window->setGeometry(start);
    drag(QPoint(panel->width() - 2, panel->height() - 2), QPoint(40, 25));
    now = window->geometry();
    EXPECT_EQ(now.topLeft(), start.topLeft());
    EXPECT_EQ(now.size(), start.size() + QSize(40, 25));

    window->setGeometry(start);
    drag(QPoint(200, 20), QPoint(-15, 33));
    EXPECT_EQ(window->geometry(), start.translated(-15, 33));
}

TEST_F(WindowTest, OnlyALeftDragMoves) {
    const QRect start = window->geometry();
    mouse(QEvent::MouseButtonPress, QPoint(200, 20), Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, QPoint(200, 20), Qt::NoButton, Qt::RightButton, QPoint(50, 50));
    EXPECT_EQ(window->geometry(), start);
    mouse(QEvent::MouseButtonPress, QPoint(200, 20), Qt::LeftButton, Qt::LeftButton);
    // The left press alone is not enough: with a second button held during the move the window
    // stays where it is, so the set of buttons has to be exactly the left one.
    mouse(QEvent::MouseMove, QPoint(200, 20), Qt::NoButton, Qt::LeftButton | Qt::RightButton, QPoint(50, 50));
    EXPECT_EQ(window->geometry(), start);
    mouse(QEvent::MouseButtonRelease, QPoint(200, 20), Qt::LeftButton, Qt::NoButton);
}

// The slot gets text that any page can send, so each way of being wrong is tried: an empty id, a
// number for an id, text that does not parse, another action and an array in place of an object.
// These must be dropped quietly, leaving the one request for c42.
TEST_F(WindowTest, PageMessagesAskForAChannelOnlyWithATextId) {
    QStringList asked;
    QObject::connect(panel, &VelkChatWebBroswer_impl::goToChannel, [&](const QString& id) { asked << id; });
    for (const char* message :
         {"{\"action\":\"go_to_channel_info\",\"data\":\"\"}", "{\"action\":\"go_to_channel_info\",\"data\":5}",
          "not json", "{\"action\":\"other\",\"data\":\"c1\"}", "[1,2]",
          "{\"action\":\"go_to_channel_info\",\"data\":\"c42\"}"}) {
        panel->onGetWebMessage(QString::fromLatin1(message));
    }
    EXPECT_EQ(asked, QStringList({"c42"}));
}

TEST_F(WindowTest, HidingCollectAndShareMovesTheNextButtonsLeft) {
    Button* refresh = panel->titleButton(QStringLiteral("refresh"));
    Button* webFile = panel->titleButton(QStringLiteral("webFile"));
    Button* channel = panel->titleButton(QStringLiteral("channel"));
    Button* collect = panel->titleButton(QStringLiteral("collect"));
    Button* share = panel->titleButton(QStringLiteral("share"));
    const int skip = BrowserStyle::titleSkip();
    EXPECT_EQ(webFile->x(), share->x() + share->width() + skip);
    EXPECT_EQ(channel->x(), webFile->x() + webFile->width() + skip);
    // The setters change just the style store; an open window follows when the refresh calls make
    // it lay out its title bar again.
    BrowserStyle::setStoreButtonVisible(false);
    BrowserStyle::setShareButtonVisible(false);
    VelkChatWebBroswer::refreshStoreButton();
    VelkChatWebBroswer::refreshShareButton();
    EXPECT_TRUE(collect->isHidden());
    EXPECT_TRUE(share->isHidden());
    // A hidden button gives up its width and its gap too, so the file button now stands where the
    // first of the hidden pair stood, directly after refresh.
    EXPECT_EQ(webFile->x(), refresh->x() + refresh->width() + skip);
    EXPECT_EQ(channel->x(), webFile->x() + webFile->width() + skip);
    Button* close = panel->titleButton(QStringLiteral("close"));
    // QRect::right() is the last column inside the rectangle, one less than x plus width, hence
    // the added 1.
    EXPECT_EQ(close->geometry().right() + 1, panel->width() - BrowserStyle::titleRight());
    EXPECT_EQ(close->y(), (BrowserStyle::titleHeight() - close->height()) / 2);
}

TEST_F(WindowTest, ANewBoxReplacesTheOldOne) {
    VelkChatWebBroswer::showBoxMessage(QStringLiteral("first"));
    VelkChatWebBroswer::showBoxMessage(QStringLiteral("second"));
    // The first box is removed through the event loop; counting without this wait could still find
    // two.
    QTest::qWait(20);
    QList<InformBox*> boxes = panel->findChildren<InformBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->textLabel()->text(), QStringLiteral("second"));
    // The box is 300 x 100 at this scale, which centres it at (149, 199) in the 598 x 498 panel.
    EXPECT_EQ(boxes[0]->pos(), QPoint((panel->width() - 300) / 2, (panel->height() - 100) / 2));
    QTest::mouseClick(boxes[0]->confirm(), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_TRUE(panel->findChildren<InformBox*>().isEmpty());
}

TEST_F(WindowTest, StateButtonsFollowTheWindowState) {
    Button* max = panel->titleButton(QStringLiteral("max"));
    Button* restore = panel->titleButton(QStringLiteral("restore"));
    EXPECT_FALSE(max->isHidden());
    EXPECT_TRUE(restore->isHidden());
    // The states are passed in directly, so the test does not depend on the offscreen platform
    // carrying out a maximize.
    panel->applyStateButtons(Qt::WindowMaximized);
    EXPECT_TRUE(max->isHidden());
    EXPECT_FALSE(restore->isHidden());
    // Minimizing leaves the buttons as they were: after the maximized state the maximize button is
    // still hidden, so that the right one shows when the window comes back.
    panel->applyStateButtons(Qt::WindowMinimized);
    EXPECT_TRUE(max->isHidden());
    panel->applyStateButtons(Qt::WindowNoState);
    EXPECT_FALSE(max->isHidden());
    EXPECT_TRUE(restore->isHidden());
}

// Counting the top-level widgets also catches a second window that was opened without becoming the
// current one.
TEST_F(WindowTest, ASecondAddressReusesTheWindow) {
    VelkChatWebBroswer::showUrl(QStringLiteral("about:blank#two"));
    EXPECT_EQ(VelkChatWebBroswer::current(), window);
    int windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        windows += qobject_cast<VelkChatWebBroswer*>(widget) ? 1 : 0;
    }
    EXPECT_EQ(windows, 1);
}

TEST_F(WindowTest, BackAfterNewTabsLeadsToThePageOfTheLatestRequest) {
    VelkChatWebView* view = panel->webView();
    const auto open = [view](const QString& page) {
        // The spy is set up before load(), as a signal sent before it exists would be missed and
        // the wait would run out.
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        view->load(QUrl(QStringLiteral("data:text/html,") + page));
        return loaded.wait(10000);
    };
    ASSERT_TRUE(open(QStringLiteral("a")));
    ASSERT_TRUE(open(QStringLiteral("b")));
    // A new tab from b replaces the page; its own history starts afresh.
    view->rememberHistory();
    // QWebEngineHistory::clear() keeps the current entry, so the engine alone could no longer lead
    // back beyond b. The addresses have to be remembered before this call.
    view->page()->history()->clear();
    ASSERT_TRUE(open(QStringLiteral("c")));
    // Another one from c: "back" leads to c, the newest addresses first.
    view->rememberHistory();
    const QUrl c(QStringLiteral("data:text/html,c"));
    ASSERT_FALSE(view->backUrls().isEmpty());
    EXPECT_EQ(view->backUrls().first(), c);
    // More calls than the list may hold: it stays at its limit by dropping from the old end, so
    // the latest page is still first.
    for (int hop = 0; hop < 20; ++hop) {
        view->rememberHistory();
    }
    EXPECT_EQ(view->backUrls().size(), int(VelkChatWebView::kMaxBackUrls));
    EXPECT_EQ(view->backUrls().first(), c);
}

TEST_F(WindowTest, TheDownloadHistoryTakesThePagesPlace) {
    QStringList lists;
    QObject::connect(panel, &VelkChatWebBroswer_impl::requestFileList, [&](const QString& key) { lists << key; });
    Button* back = panel->titleButton(QStringLiteral("back"));
    EXPECT_TRUE(back->isHidden());
    // Called twice in a row on purpose: the second call must neither build another panel nor send
    // another request, so one key is collected.
    panel->onWebFile();
    panel->onWebFile();
    ASSERT_TRUE(panel->downloadHistory());
    EXPECT_EQ(lists.size(), 1);
    EXPECT_TRUE(panel->webView()->isHidden());
    EXPECT_FALSE(back->isHidden());
    // The list has to lie exactly over the page's area, as the two take turns in the same place
    // under the title bar.
    EXPECT_EQ(panel->downloadHistory()->geometry(), panel->webView()->geometry());
    // Back and forth within a second asks once; later it asks again.
    panel->onWebFileBack();
    EXPECT_FALSE(panel->webView()->isHidden());
    EXPECT_TRUE(panel->downloadHistory()->isHidden());
    panel->onWebFile();
    EXPECT_EQ(lists.size(), 1);
    panel->onWebFileBack();
    // Just over the one second during which a reopened list is not asked for again.
    QTest::qWait(1050);
    panel->onWebFile();
    EXPECT_EQ(lists.size(), 2);
    // Opening an address returns to the page.
    VelkChatWebBroswer::showUrl(QStringLiteral("about:blank#three"));
    EXPECT_FALSE(panel->webView()->isHidden());
    EXPECT_TRUE(back->isHidden());
}

// The request signals must leave the panel only once the question is confirmed. Single removals
// are recorded as key/file and a full clearing as the key alone, so the final list tells which
// question was answered: r3 without any trace of r1, which was cancelled, or r2, whose box was
// replaced.
TEST_F(WindowTest, RemovalsAreAskedFirst) {
    QStringList sent;
    QObject::connect(panel, &VelkChatWebBroswer_impl::removeDownloadFile,
                     [&](const QString& key, const QString& file) { sent << key + "/" + file; });
    QObject::connect(panel, &VelkChatWebBroswer_impl::removeAllDownloadFile, [&](const QString& key) { sent << key; });
    panel->onRemoveDownloadFile(QStringLiteral("r1"), QStringLiteral("f1"));
    QTest::qWait(10);
    QList<InformBox*> boxes = panel->findChildren<InformBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->textLabel()->text(), BrowserStyle::webFileRemoveTipsText());
    EXPECT_EQ(boxes[0]->confirm()->text(), BrowserStyle::infoBoxDelete());
    QTest::mouseClick(boxes[0]->cancel(), Qt::LeftButton);
    QTest::qWait(10);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(panel->findChildren<InformBox*>().isEmpty());

    panel->onRemoveDownloadFile(QStringLiteral("r2"), QStringLiteral("f2"));
    // Another box replaces the question without answering it.
    panel->onRemoveAllDownloadFile(QStringLiteral("r3"));
    QTest::qWait(10);
    boxes = panel->findChildren<InformBox*>();
    ASSERT_EQ(boxes.size(), 1);
    // The confirm text tells the two questions apart, so this shows that the box left over is the
    // later one.
    EXPECT_EQ(boxes[0]->confirm()->text(), BrowserStyle::infoBoxClean());
    QTest::mouseClick(boxes[0]->confirm(), Qt::LeftButton);
    QTest::qWait(10);
    EXPECT_EQ(sent, QStringList({"r3"}));
}

// A page of the application server waits in the script bridge for the
// user's information while the events run; the link dropping or the close
// button in that time must not take the window, and the bridge with it,
// from under the waiting call.
TEST_F(WindowTest, AWindowClosedWhileAPageWaitsGoesOnlyAfterTheCallReturns) {
    // The bridge's page address below is given this same origin, so that the page counts as one of
    // the application server's and its call is answered.
    BrowserStyle::setAppServerOrigin(QStringLiteral("https://localhost:8443"));
    // Both ways out are tried, the static close and the close button's own slot. The second one
    // reads the member when it runs, so the member has to hold the window of the current round by
    // then.
    const std::function<void()> closings[] = {[] { VelkChatWebBroswer::closeWindow(); },
                                              [this] { window->onClosed(); }};
    for (const auto& close : closings) {
        // The first round uses the window from SetUp(); the second has to open its own, as the
        // first one is gone.
        if (!window) {
            VelkChatWebBroswer::showUrl(QStringLiteral("about:blank"));
            window = VelkChatWebBroswer::current();
            ASSERT_TRUE(window);
        }
        // A QPointer turns null when its object is deleted, which makes the moment of deletion
        // visible without touching freed memory.
        QPointer<VelkChatWebBroswer> kept(window);
        VelkJsBridge* bridge = window->content()->jsBridge();
        bridge->setPageAddress([] { return QUrl(QStringLiteral("https://localhost:8443/article")); });
        // Closed first, answered after.
        QObject::connect(bridge, &VelkJsBridge::currentUserInfo, bridge, [bridge, close](const QString& id) {
            // Both timers run in the event loop inside getCurrentUserInfo(): the close comes at 30
            // ms, the answer at 200 ms. The bridge is the second timer's context, so if it were
            // deleted early the answer would be cancelled, not delivered to a dead object.
            QTimer::singleShot(30, close);
            QTimer::singleShot(200, bridge, [bridge, id] {
                bridge->setCurrentUserInfo(QStringLiteral("{\"key\":\"%1\",\"info\":\"6e\"}").arg(id).toUtf8());
            });
        });
        EXPECT_EQ(bridge->getCurrentUserInfo(), QStringLiteral("6e"));
        // Closed long before, yet still alive here: the deletion had to wait for the call to
        // return, and it happens while the next line runs the events.
        EXPECT_TRUE(kept);
        EXPECT_TRUE(QTest::qWaitFor([&] { return kept.isNull(); }, 5000));
        window = nullptr;
    }
    BrowserStyle::setAppServerOrigin(QString());
}

// What the desktop was asked to open.
class DesktopOpens : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it must stay a
    // slot that takes one QUrl.
    void open(const QUrl& url) { urls << url; }
};

// The engine hands a link of a scheme it does not show itself to the
// system's handler when the user clicks it: from a page only a mail address
// may get there, not a custom handler or a share.
TEST_F(WindowTest, APageClickReachesTheSystemOnlyWithAMailAddress) {
    const struct {
        const char* link;
        bool opened;
    } cases[] = {{"tvxprobe://host/run", false}, {"smb://host/share/tool.desktop", false},
                 {"mailto:someone@example.org", true}};
    DesktopOpens desktop;
    // While these handlers are registered, QDesktopServices passes the addresses to the recorder
    // and starts no program of the system.
    for (const char* scheme : {"tvxprobe", "smb", "mailto"}) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "open");
    }
    VelkChatWebView* view = panel->webView();
    for (const auto& c : cases) {
        desktop.urls.clear();
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        // The link fills a block far larger than the view, so the click at (50, 50) hits it
        // whatever the layout.
        view->setHtml(QStringLiteral("<body style='margin:0'><a href='%1'><div style='width:2000px;height:2000px'>"
                                     "</div></a></body>")
                          .arg(QString::fromLatin1(c.link)));
        ASSERT_TRUE(loaded.wait(10000)) << c.link;
        ASSERT_TRUE(view->focusProxy());
        // The engine takes its input in an inner widget, which the view names as its focus proxy;
        // a click sent to the view itself would not reach the page.
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        if (c.opened) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop.urls.isEmpty(); }, 5000)) << c.link;
        } else {
            // Nothing can be seen to come; the mail case shows the click gets through.
            QTest::qWait(1000);
            EXPECT_EQ(desktop.urls, QList<QUrl>()) << c.link;
        }
    }
    for (const char* scheme : {"tvxprobe", "smb", "mailto"}) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
}

// The text is x, y, width and height, with the flag as a last 0 or 1. The negative x stands for a
// window partly off the left of the screen and must keep its sign.
TEST(WindowText, PositionText) {
    EXPECT_EQ(VelkChatWebBroswer::positionText(QRect(10, 10, 520, 850), false), QStringLiteral("10,10,520,850,0"));
    EXPECT_EQ(VelkChatWebBroswer::positionText(QRect(-5, 3, 800, 600), true), QStringLiteral("-5,3,800,600,1"));
}

}  // namespace

#include "browser_window_test.moc"
