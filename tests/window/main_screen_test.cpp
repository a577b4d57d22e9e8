// The signed-in main page on a real X screen under a window manager: its
// pictures in both layouts with the title bar and the test-mode strip go to
// the build folder (screenshots/main-*-<scale>.png), and the window is
// dragged by its title bar with xdotool as a user drags it. The window
// manager runs before the program starts, so that the toolkit knows it can
// hand it the move.
#include <QDir>
#include <QProcess>
#include <QTest>

#include "app/window_state.h"
#include "core/start_options.h"
#include "kxmpp/stream/client_rig.h"
#include "history/history.h"
#include "page_doubles.h"
#include "window/top_bar_widget.h"
#include "xmpp/store/peerstore.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/title_widget.h"
#include "window/window_hooks.h"

namespace {

// True only when the tool ran and ended with exit code 0. QProcess::execute blocks until then and
// gives a negative code if the program cannot be started, so a machine without xdotool yields
// false.
bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Presses at the window's point, moves by (dx, dy) in steps and releases.
bool dragBy(QWidget* widget, const QPoint& local, int dx, int dy) {
    // xdotool moves the pointer in screen coordinates, so the widget's point is mapped first. It
    // is mapped anew on each call, since an earlier drag may have moved the window.
    const QPoint start = widget->mapToGlobal(local);
    const auto move = [](const QPoint& p) {
        return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    };
    if (!move(start)) {
        return false;
    }
    QTest::qWait(300);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    QTest::qWait(300);
    // Each target is reckoned from the start, so rounding does not add up: for (100, 80) the
    // pointer goes to +20,+16, then +40,+32, and ends at exactly +100,+80.
    for (int step = 1; step <= 5; ++step) {
        move(start + QPoint(dx * step / 5, dy * step / 5));
        QTest::qWait(100);
    }
    // The result is kept until after the wait, which gives the window manager time to finish the
    // move before the caller reads the geometry.
    const bool released = xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTest::qWait(1000);
    return released;
}

}  // namespace

class MainScreenTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        // The title bar is made together with the window, so the hooks must be filled before that.
        // The base setup then puts its recording widgets into the main widget's parts, which is
        // why the hooks are filled a second time after it.
        fillWindowHooks();
        MainWidgetTest::SetUpTestSuite();
        // The real top bar over the page doubles.
        fillWindowHooks();
        installPageDoubles(&log);
    }

    // With TVX_SCREEN_SCALE unset, the name "wide" gives main-wide-100.png. The folder is made
    // first because saving a picture does not create it, and a failed save is reported without
    // ending the test.
    static void picture(const QString& name) {
        const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        const QString scale = qEnvironmentVariable("TVX_SCREEN_SCALE", QStringLiteral("100"));
        settle(400);
        EXPECT_TRUE(window()->grab().save(QStringLiteral("%1/main-%2-%3.png").arg(folder, name, scale)));
    }
    static TitleWidget* title() { return dynamic_cast<TitleWidget*>(window()->titleBar()); }
};

TEST_F(MainScreenTest, TheWindowIsDraggedByItsEmptyTitleAreaNotByTheName) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    ASSERT_TRUE(title());
    // The press points below are worked out from the name's box and text width, so the name has to
    // be there first.
    ASSERT_TRUE(waitUntil([] { return title()->nameShown(); }, 10000));
    const QSize wide = window()->size();
    picture(QStringLiteral("wide"));

    startOptions().testMode = true;
    title()->update();
    picture(QStringLiteral("test-mode"));
    startOptions().testMode = false;

    // Three fifths of the width, 600 for a window of 1000, must be narrow enough to leave the wide
    // layout.
    window()->resize(wide.width() * 3 / 5, wide.height());
    ASSERT_TRUE(waitUntil([] { return !App::wideMode(); }, 5000));
    picture(QStringLiteral("one-column"));
    window()->resize(wide);
    ASSERT_TRUE(waitUntil([] { return App::wideMode(); }, 5000));
    settle(500);

    const QRect name = title()->nameBox();
    const int y = title()->height() / 2;
    // A point 20 pixels past the end of the name's text: with the box at 50 and a text 60 wide, x
    // is 130. It serves as a title bar point in hitTest and as a window point in dragBy, so the
    // bar must sit at the window's top left corner.
    const QPoint empty(name.left() + title()->nameTextWidth() + 20, y);
    ASSERT_EQ(title()->hitTest(empty), 4);
    const QPoint before = window()->geometry().topLeft();
    ASSERT_TRUE(dragBy(window(), empty, 100, 80));
    const QPoint after = window()->geometry().topLeft();
    // The window need not follow the whole path of the pointer: of 100 across and 80 down, 60 and
    // 40 are enough.
    EXPECT_GE(after.x() - before.x(), 60) << "moved from " << before.x() << "," << before.y();
    EXPECT_GE(after.y() - before.y(), 40);

    ASSERT_TRUE(dragBy(window(), QPoint(name.left() + 3, y), 100, 80));
    EXPECT_EQ(window()->geometry().topLeft(), after) << "the name text does not drag";
}

TEST_F(MainScreenTest, TheChatTopBarForEachKindOfChatAndASelection) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    MainWidget* main = mainWidget();
    // The peers come in after the sign-in, and the bot's chat is among those opened below.
    ASSERT_TRUE(waitUntil([] {
        return Xmpp::XmppPeerStorage::instance()->peer(QStringLiteral("bot_helpdesk")) != nullptr;
    }, 15000));
    auto* bar = dynamic_cast<TopBarWidget*>(main->chatHeader());
    ASSERT_TRUE(bar);
    // Peer name and picture name. The fixture signs in as u1001, so the chat with u1001 is the
    // user's own notebook.
    const std::pair<const char*, const char*> chats[] = {
        {"u1002", "user"}, {"u1001_1", "group"}, {"c1", "channel"}, {"bot_helpdesk", "bot"}, {"u1001", "notebook"}};
    for (const auto& [chat, name] : chats) {
        main->showPeerHistory(QString::fromLatin1(chat), QString());
        main->onHistoryShown(Histories::findOrInsert(QString::fromLatin1(chat), 0), QString());
        ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && !main->showing(); }, 20000)) << name;
        EXPECT_FALSE(bar->visibleControls().isEmpty()) << name;
        picture(QStringLiteral("topbar-") + QLatin1String(name));
    }
    // The cast holds because the suite setup installed the page doubles.
    auto* page = static_cast<NavChatPage*>(main->historyWidget());
    page->selected = {{QStringLiteral("u1001"), 1}};
    main->showPeerHistory(QStringLiteral("u1002"), QString());
    bar->setSelectionInfo(2, true, true);
    picture(QStringLiteral("topbar-selection"));
    bar->setSelectionInfo(0, false, false);
}
