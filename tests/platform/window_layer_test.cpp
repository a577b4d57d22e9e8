// The main window's platform layer over the recording native window: the
// saved position, the system menu, the work area and the frame presses.
#include "storage/settingsvalues.h"
#include "support/log_capture.h"
#include "support/recording_native_window.h"
#include "gui_test_support.h"
#include "window/kwindow.h"
#include "window/window_position.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <climits>

namespace {

using Platform::Monitor;
namespace Menu = Platform::SystemMenu;

TEST(MonitorCrc, IsTheCrcOfTheZeroFilledUtf16Name) {
    EXPECT_EQ(quint32(WindowPosition::monitorCrc(QStringLiteral("\\\\.\\DISPLAY1"))), 0xb69a10f9u);
    // Names longer than the field count only by their first 32 characters.
    const QString longName(40, QLatin1Char('x'));
    EXPECT_EQ(WindowPosition::monitorCrc(longName), WindowPosition::monitorCrc(longName.left(32)));
}

struct RestoreCase {
    const char *what;
    // x and y count from the corner of the monitor, not of its work area; then come width, height,
    // the checksum of the monitor's name and the maximized flag.
    Local::WindowPosition saved;
    QRect expected;
};

TEST(WindowPositionRestore, FollowsTheSavedMonitorOrFallsBackToTheCentre) {
    const qint32 first = WindowPosition::monitorCrc("HDMI-1"), second = WindowPosition::monitorCrc("DP-2");
    // The first monitor has its taskbar at the top, the second at its left.
    const QVector<Monitor> monitors = {
        {"HDMI-1", QRect(0, 0, 1920, 1080), QRect(0, 40, 1920, 1040)},
        {"DP-2", QRect(1920, 0, 1280, 1024), QRect(1980, 0, 1220, 1024)},
        {"tiny", QRect(-800, 0, 800, 500), QRect(-800, 0, 800, 500)},
        {"above-left", QRect(-1280, -1024, 1280, 1024), QRect(-1280, -1024, 1280, 1024)},
    };
    const QRect available(0, 40, 1921, 1041);
    // A saved size is raised to the minimum before the edges are tested: width 5 at x = 0 would
    // end short of the left margin, yet that case is kept, at width 680.
    const QSize defaultSize(1000, 620), minimum(680, 600);
    // (1921 - 1000) / 2 = 460 and 40 + (1041 - 620) / 2 = 250, with the halves dropped.
    const QRect centred(460, 250, 1000, 620);
    // A kept position is the saved one plus the monitor's corner: 100 + 1920 = 2020 on DP-2. A top
    // above the work area is moved down to it (-30 becomes 40), while an overhang on the left
    // stays (-50). Larger sizes are cut to the work area. The margin at the sides is about ten
    // pixels: x = 1909 is kept and 1911 is not; a right edge at -989 + 1000 = 11 is kept and one
    // at 10 is not. "tiny" is 500 high, less than the minimum of 600, so it is not used.
    const RestoreCase cases[] = {
        {"nothing saved", {}, centred},
        {"kept under a top taskbar", {100, 140, 1000, 620, first, 0}, QRect(100, 140, 1000, 620)},
        {"kept beside a left taskbar", {100, 50, 900, 700, second, 0}, QRect(2020, 50, 900, 700)},
        {"above the work area", {100, -30, 1000, 620, first, 0}, QRect(100, 40, 1000, 620)},
        {"left of the monitor", {-50, 100, 1000, 620, first, 0}, QRect(-50, 100, 1000, 620)},
        {"larger than the work area", {0, 40, 3000, 2000, first, 0}, QRect(0, 40, 1920, 1040)},
        {"monitor gone", {100, 100, 1000, 620, 12345, 0}, centred},
        {"work area too small", {0, 0, 700, 480, WindowPosition::monitorCrc("tiny"), 0}, centred},
        {"corner beyond the right edge", {1911, 100, 1000, 620, first, 0}, centred},
        {"corner just inside", {1909, 100, 1000, 620, first, 0}, QRect(1909, 100, 1000, 620)},
        {"corner beyond the bottom", {100, 1071, 1000, 620, first, 0}, centred},
        // Its right edge must reach into the work area as its corner does.
        {"right edge just inside", {-989, 100, 1000, 620, first, 0}, QRect(-989, 100, 1000, 620)},
        {"right edge on the left margin", {-990, 100, 1000, 620, first, 0}, centred},
        {"far left of every monitor", {-5000, 100, 1000, 620, first, 0}, centred},
        {"narrower than the minimum", {0, 100, 5, 620, first, 0}, QRect(0, 100, 680, 620)},
        {"negative size", {100, 100, -1000, -620, first, 0}, QRect(100, 100, 680, 600)},
        // Values no move saves, from a damaged or hand-made file: the sums
        // with the monitor's corner must not wrap round onto the screen.
        {"largest x", {INT_MAX, 100, 1000, 620, second, 0}, centred},
        {"smallest x and y", {INT_MIN, INT_MIN, 1000, 620, WindowPosition::monitorCrc("above-left"), 0}, centred},
        {"smallest y", {10, INT_MIN, 1000, 620, WindowPosition::monitorCrc("above-left"), 0},
         QRect(-1270, -1024, 1000, 620)},
    };
    // INT_MAX + 1920 and INT_MIN - 1280 do not fit 32 bits. In the last case only y is extreme: it
    // moves to the work area's top at -1024, and x becomes 10 - 1280 = -1270.
    for (const RestoreCase &c : cases) {
        EXPECT_EQ(WindowPosition::restored(c.saved, monitors, available, defaultSize, minimum), c.expected) << c.what;
    }
    // A screen smaller than the window (a small one at a large scale): the
    // window starts at its corner, its title bar on the screen.
    EXPECT_EQ(WindowPosition::restored({}, monitors, QRect(0, 30, 800, 500), defaultSize, minimum),
              QRect(0, 30, 1000, 620));
    // Each axis is handled alone: (1200 - 1000) / 2 = 100 centres x, but a height of 500 is less
    // than 620, so y stays at the top instead of going to -60.
    EXPECT_EQ(WindowPosition::restored({}, monitors, QRect(0, 0, 1200, 500), defaultSize, minimum),
              QRect(100, 0, 1000, 620));
}

// Puts a KWindow over a recording native window with two monitors side by side. Tests steer the
// window system through native_ and read the calls made on it with takeLog().
class PlatformWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        startGuiAt(1);
        auto native = std::make_unique<RecordingNativeWindow>();
        // The window takes ownership below; this pointer is good only as long as that window
        // lives.
        native_ = native.get();
        native_->monitorList = {{"HDMI-1", QRect(0, 0, 1920, 1080), QRect(0, 40, 1920, 1040)},
                                {"DP-2", QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)}};
        native_->available = QRect(0, 40, 1920, 1040);
        native_->rect = QRect(100, 140, 1000, 620);
        // The settings outlive a single test, and prepareWindow() restores from them, so a
        // leftover position has to go first.
        Local::settings().windowPosition = Local::WindowPosition();
        window_ = std::make_unique<KWindow>(std::move(native));
        window_->prepareWindow();
    }
    void TearDown() override {
        window_.reset();
        // Objects released with deleteLater() go only when this event is delivered; it is forced
        // here so that they do not outlive the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Local::settings().windowPosition = Local::WindowPosition();
    }
    // Whether the settings file was asked to be written since the capture.
    static bool wroteSettings(const LogCapture &log) { return log.contains("writeSettings"); }

    RecordingNativeWindow *native_ = nullptr;
    std::unique_ptr<KWindow> window_;
};

TEST_F(PlatformWindowTest, TheFirstShowRestoresTheSavedRectangleOnItsMonitor) {
    // The fixture's window was prepared with no saved position, so a new one is made. native_
    // dangles from here on and is not used in this test.
    window_.reset();
    Local::settings().windowPosition = {300, 200, 900, 640, WindowPosition::monitorCrc("DP-2"), 0};
    auto native = std::make_unique<RecordingNativeWindow>();
    native->monitorList = {{"HDMI-1", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                           {"DP-2", QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)}};
    window_ = std::make_unique<KWindow>(std::move(native));
    window_->prepareWindow();
    EXPECT_EQ(window_->geometry(), QRect(2220, 200, 900, 640));
    EXPECT_EQ(window_->minimumSize(), QSize(680, 600));
}

TEST_F(PlatformWindowTest, PositionsAreSavedRelativeToTheirMonitorOnlyWhenTheyChange) {
    LogCapture log;
    // Before the first show nothing is saved.
    window_->psSavePosition(Qt::WindowNoState);
    EXPECT_FALSE(wroteSettings(log));
    // From this call on the window counts as shown and its position can be saved.
    window_->prepareTray();
    native_->takeLog();

    // An index into monitorList: 1 is DP-2. A left edge of 2000 is then saved as 2000 - 1920 = 80.
    native_->nearest = 1;
    native_->rect = QRect(2000, 100, 1000, 700);
    window_->psSavePosition(Qt::WindowNoState);
    const Local::WindowPosition saved = Local::settings().windowPosition;
    EXPECT_EQ(saved, (Local::WindowPosition{80, 100, 1000, 700, WindowPosition::monitorCrc("DP-2"), 0}));
    EXPECT_TRUE(wroteSettings(log));

    struct Case {
        const char *what;
        Qt::WindowState state;
        QRect rect;
    };
    // 679 and 599 are one below the minimum of 680 x 600; such a rectangle is ignored, not raised
    // to the minimum.
    const Case unchanged[] = {
        {"minimized", Qt::WindowMinimized, QRect(10, 10, 900, 700)},
        {"the same place", Qt::WindowNoState, QRect(2000, 100, 1000, 700)},
        {"narrower than the minimum", Qt::WindowNoState, QRect(2000, 100, 679, 700)},
        {"lower than the minimum", Qt::WindowNoState, QRect(2000, 100, 900, 599)},
    };
    for (const Case &c : unchanged) {
        // Each case needs its own capture, since the outer log already holds the write of the
        // first save.
        LogCapture quiet;
        native_->rect = c.rect;
        window_->psSavePosition(c.state);
        EXPECT_EQ(Local::settings().windowPosition, saved) << c.what;
        EXPECT_FALSE(wroteSettings(quiet)) << c.what;
    }

    // Maximized keeps the rectangle of before, on the monitor it is on now.
    native_->nearest = 0;
    native_->rect = QRect(0, 40, 1920, 1040);
    // Only the monitor's checksum and the flag change; 80 and 100 are not recomputed for the other
    // monitor's corner.
    window_->psSavePosition(Qt::WindowMaximized);
    EXPECT_EQ(Local::settings().windowPosition,
              (Local::WindowPosition{80, 100, 1000, 700, WindowPosition::monitorCrc("HDMI-1"), 1}));

    // The "current state" stands for the native window's own.
    native_->state = Qt::WindowNoState;
    native_->rect = QRect(50, 60, 1000, 700);
    window_->psSavePosition();
    EXPECT_EQ(Local::settings().windowPosition,
              (Local::WindowPosition{50, 60, 1000, 700, WindowPosition::monitorCrc("HDMI-1"), 0}));
}

TEST_F(PlatformWindowTest, TheWorkAreaIsKeptForASecond) {
    const QRect first = window_->psWorkArea();
    EXPECT_EQ(first, QRect(0, 40, 1920, 1040));
    native_->nearest = 1;
    // The limit is inclusive: an area 1000 ms old is still used, one of 1001 ms is read again.
    native_->advance(1000);
    EXPECT_EQ(window_->psWorkArea(), first);
    native_->advance(1);
    EXPECT_EQ(window_->psWorkArea(), QRect(1920, 0, 1280, 984));
    // With no nearest monitor the area comes from available, again only once the kept one has run
    // out.
    native_->nearest = -1;
    native_->advance(1001);
    EXPECT_EQ(window_->psWorkArea(), native_->available);
}

// Restore, move, size, minimize, maximize, a separator, close, an item
// without id and one in the default state.
QVector<Platform::SystemMenuItem> windowsMenu() {
    // The fields are id, type and state. The separator and the item without id both have id 0, so
    // only the type tells them apart.
    return {{Menu::Restore, 0, 0},  {Menu::Move, 0, 0},     {Menu::Size, 0, 0},
            {Menu::Minimize, 0, 0}, {Menu::Maximize, 0, 0}, {0, Menu::Separator, Menu::Disabled},
            {Menu::Close, 0, 0},    {0, 0, Menu::Disabled}, {0x1234, 0, Menu::Default}};
}

TEST_F(PlatformWindowTest, TheSystemMenuFollowsTheState) {
    const int D = Menu::Disabled, F = Menu::Default;
    struct Case {
        Qt::WindowState state;
        QVector<int> states;
    };
    // Columns follow windowsMenu(). Move and Size are off in all three states, Close becomes the
    // default item, Restore is off only for a normal window, and Minimize and Maximize are each
    // off in their own state. The last column and the two items with id 0 keep the state they came
    // with.
    const Case cases[] = {
        {Qt::WindowNoState, {D, D, D, 0, 0, D, F, D, F}},
        {Qt::WindowMaximized, {0, D, D, 0, D, D, F, D, F}},
        {Qt::WindowMinimized, {0, D, D, D, 0, D, F, D, F}},
    };
    for (const Case &c : cases) {
        native_->menu = windowsMenu();
        // A disabled item that must be enabled again comes back.
        native_->menu[3].state = D;
        window_->psSyncSystemMenu(c.state);
        QVector<int> states;
        for (const Platform::SystemMenuItem &item : native_->menu) {
            states.push_back(item.state);
        }
        EXPECT_EQ(states, c.states) << int(c.state);
    }
}

TEST_F(PlatformWindowTest, AMenuItemThatFailsDropsTheMenu) {
    struct Case {
        bool read;
        const char *line;
    };
    // Position 2 counts from zero and is Size, with id 61440 (0xF000). Syncing takes its state
    // from 0 to 3, the disabled one, and that write fails in the second case.
    const Case cases[] = {
        {true, "PS Error: could not get state, menu item 2 of 9, error 5"},
        {false, "PS Error: could not set state 3 to menu item 61440, old state 0, error 5"},
    };
    for (const Case &c : cases) {
        window_.reset();
        auto native = std::make_unique<RecordingNativeWindow>();
        native_ = native.get();
        // The menu and the failures are set before prepareWindow(), which already reads and writes
        // the items.
        native_->menu = windowsMenu();
        native_->errorCode = 5;
        (c.read ? native_->failReadAt : native_->failWriteAt) = 2;
        window_ = std::make_unique<KWindow>(std::move(native));
        LogCapture log;
        window_->prepareWindow();
        EXPECT_TRUE(log.contains(c.line)) << c.line << "\n" << log.text().toStdString();
        EXPECT_FALSE(native_->hasSystemMenu());
        // Drops the calls made while preparing, so an empty log below means that syncing no longer
        // touches the native menu.
        native_->takeLog();
        window_->psSyncSystemMenu(Qt::WindowMaximized);
        EXPECT_TRUE(native_->takeLog().isEmpty());
    }
}

TEST_F(PlatformWindowTest, PressesOnTheCaptionAndEdgesGoToTheWindowSystem) {
    // No title factory: the plain bar is caption over its whole width.
    window_->setGeometry(100, 100, 1000, 620);
    window_->prepareTray();
    struct Case {
        QPoint point;
        const char *call;
    };
    // The numbers are Qt::Edges bits: top 1, left 2, right 4, bottom 8, so bottom right is 12 and
    // top left is 3. Points are in window coordinates. (500, 1) is at the caption's height too,
    // and there the edge wins.
    const Case cases[] = {
        {{500, 10}, "startSystemMove"},
        {{1, 300}, "startSystemResize 2"},      // left
        {{998, 619}, "startSystemResize 12"},   // bottom right
        {{500, 1}, "startSystemResize 1"},      // top
        {{2, 1}, "startSystemResize 3"},        // top left
        {{500, 300}, nullptr},                  // client
    };
    for (const Case &c : cases) {
        native_->takeLog();
        const bool taken = window_->psStartFrameDrag(c.point);
        const QStringList calls = native_->takeLog().filter("startSystem");
        EXPECT_EQ(taken, c.call != nullptr) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(calls, c.call ? QStringList{c.call} : QStringList()) << c.point.x() << "," << c.point.y();
    }
}

}  // namespace
