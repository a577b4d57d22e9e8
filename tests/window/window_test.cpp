// The main window's pages, layout flag, frame hit test, user activity and
// local clearing, offscreen.
#include "app/window_state.h"
#include "storage/storagepaths.h"
#include "style/style_constants.h"
#include "window_fixture.h"
#include "xmpp/session/xmppmanager.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST_F(WindowTest, ShowingTheLoginPageAgainChangesNothing) {
    window_->showIntro(false, true);
    EXPECT_EQ(takeLog(), QStringList({"title buttons", "intro made", "intro next"}));
    RecordingPage *intro = static_cast<RecordingPage *>(window_->introPage());
    window_->showIntro(true, false);
    EXPECT_TRUE(takeLog().isEmpty());
    EXPECT_EQ(window_->introPage(), intro);

    // Over the main page it replaces it, sliding in over its picture.
    window_->setupMain(false);
    takeLog();
    window_->showIntro(true, false);
    EXPECT_EQ(takeLog(), QStringList({"title buttons", "intro made", "intro slides in over a picture"}));
    EXPECT_EQ(window_->mainPage(), nullptr);
}

TEST_F(WindowTest, TheSettingsPageTogglesOverTheMainPageOnlyForASignedInUser) {
    window_->setupMain(false);
    takeLog();
    window_->showSettings();
    EXPECT_EQ(window_->settingsPage(), nullptr);

    Xmpp::setSignedInUser(QStringLiteral("u1001"));
    window_->showSettings();
    EXPECT_EQ(takeLog(), QStringList({"settings made", "settings slides in over a picture", "title buttons"}));
    EXPECT_TRUE(window_->mainPage()->pageWidget()->isHidden());

    window_->showSettings();
    EXPECT_EQ(takeLog(), QStringList({"main slides back over a picture", "title buttons"}));
    EXPECT_EQ(window_->settingsPage(), nullptr);
    EXPECT_FALSE(window_->mainPage()->pageWidget()->isHidden());

    // A program without a settings page keeps the page below in view.
    const App::WindowPages::Factory create = App::windowPages().createSettings;
    App::windowPages().createSettings = nullptr;
    window_->showSettings();
    App::windowPages().createSettings = create;
    EXPECT_EQ(window_->settingsPage(), nullptr);
    EXPECT_FALSE(window_->mainPage()->pageWidget()->isHidden());

    window_->lockWithPasscode();
    takeLog();
    window_->showSettings();
    EXPECT_EQ(window_->settingsPage(), nullptr);
    Xmpp::setSignedInUser(QString());
}

TEST_F(WindowTest, TheWideLayoutFlipsOnceAtItsWidth) {
    const int wide = int(windowWideWidth);
    window_->setMinimumSize(0, 0);
    window_->resize(wide, 620);
    EXPECT_TRUE(App::wideMode());
    takeLog();
    window_->resize(wide - 1, 620);
    EXPECT_FALSE(App::wideMode());
    EXPECT_EQ(takeLog(), QStringList({"title buttons", "title badge"}));
    window_->resize(wide - 50, 620);
    EXPECT_TRUE(takeLog().isEmpty());
    window_->resize(wide, 620);
    EXPECT_TRUE(App::wideMode());
    EXPECT_EQ(takeLog(), QStringList({"title buttons"}));
}

TEST_F(WindowTest, ResizedCarriesTheSizeBelowTheTitleAtEachScale) {
    for (int scale : {1, 4}) {
        start(scale);
        QSignalSpy resized(window_.get(), &KWindow::resized);
        const QSize size = window_->size() + QSize(10, 10);
        window_->resize(size);
        ASSERT_EQ(resized.count(), 1) << scale;
        const int title = scale == 1 ? 39 : 78;
        EXPECT_EQ(resized[0][0].toSize(), QSize(size.width(), size.height() - title)) << scale;
        EXPECT_EQ(window_->titleBar()->titleWidget()->geometry(), QRect(0, 0, size.width(), title)) << scale;
    }
}

TEST_F(WindowTest, TheDefaultSizeFollowsTheScale) {
    for (int scale : {1, 2, 3, 4}) {
        start(scale);
        const QSize expected[] = {{1000, 620}, {1250, 775}, {1500, 930}, {2000, 1240}};
        EXPECT_EQ(window_->size(), expected[scale - 1]) << scale;
    }
}

struct HitCase {
    QPoint point;
    int area;
};

TEST_F(WindowTest, HitTestNamesTheFrameAreas) {
    window_->setGeometry(100, 100, 1000, 620);
    const int w = 1000, h = 620;
    const HitCase cases[] = {
        {{-1, -1}, 12}, {{500, -1}, 5},  {{w, -1}, 6},    {{w, 300}, 7},   {{w, h}, 8},
        {{500, h}, 9},  {{-1, h}, 10},   {{-1, 300}, 11}, {{10, 10}, 2},   {{500, 10}, 4},
        {{500, 300}, 1}, {{0, 619}, 1},
    };
    for (const HitCase &c : cases) {
        EXPECT_EQ(window_->hitTest(c.point), c.area) << c.point.x() << "," << c.point.y();
    }
    // Maximized there is no edge to resize; outside the window is nothing.
    window_->setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(window_->hitTest(QPoint(-1, -1)), 0);
    EXPECT_EQ(window_->hitTest(QPoint(500, 10)), 4);
}

TEST_F(WindowTest, KeyPressesAndClicksStampTheLastUserAction) {
    App::setLastUserAction(0);
    App::setDesktopLocked(true);
    QTest::qWait(2);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(window_->centralWidget(), &key);
    const qint64 stamped = App::lastUserAction();
    EXPECT_GT(stamped, 0);
    EXPECT_FALSE(App::desktopLocked());

    QTest::qWait(5);
    Pointer::press(window_->centralWidget(), QPoint(300, 300));
    EXPECT_GT(App::lastUserAction(), stamped);
}

// Local storage pointed at a fresh working folder with a downloads folder.
class ClearTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        const QString working = dir_.path() + QLatin1Char('/');
        Local::setWorkingDir(working);
        Local::setBasePath(working + QStringLiteral("kdata/"));
        Local::setUserBasePath(working + QStringLiteral("kdata/user/"));
        ASSERT_TRUE(QDir().mkpath(Local::userBasePath()));
        ASSERT_TRUE(QDir().mkpath(Local::tempDownloadsPath()));
        QFile file(Local::tempDownloadsPath() + QStringLiteral("photo.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        Local::setRunning(true);
    }
    void TearDown() override {
        Local::setRunning(false);
        Local::setUserBasePath(QString());
        Local::setBasePath(QString());
        Local::setWorkingDir(QString());
        WindowTest::TearDown();
    }
    QTemporaryDir dir_;
};

TEST_F(ClearTest, ClearingTheDownloadsThenEverythingReportsOnceEach) {
    QSignalSpy cleared(window_.get(), &KWindow::tempDirCleared), failed(window_.get(), &KWindow::tempDirClearFailed);
    EXPECT_EQ(window_->downloadsFolderState(), 1);
    window_->startLocalClear(1);
    window_->startLocalClear(0xFFFF);
    EXPECT_EQ(window_->downloadsFolderState(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cleared.isEmpty() && cleared.last()[0].toInt() == 0xFFFF; }, 30000));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(window_->downloadsFolderState(), 2);
    EXPECT_FALSE(QDir(Local::tempDownloadsPath()).exists());
}

TEST_F(ClearTest, AClearingThatFailsIsReported) {
    const QString stuck = Local::tempDownloadsPath();
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), stuck}) != 0) {
        GTEST_SKIP() << "this file system keeps no immutable flag";
    }
    QSignalSpy cleared(window_.get(), &KWindow::tempDirCleared), failed(window_.get(), &KWindow::tempDirClearFailed);
    window_->startLocalClear(1);
    const bool reported = QTest::qWaitFor([&] { return !failed.isEmpty(); }, 30000);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), stuck});
    ASSERT_TRUE(reported);
    EXPECT_EQ(failed[0][0].toInt(), 1);
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_EQ(window_->downloadsFolderState(), 1);
}

}  // namespace
