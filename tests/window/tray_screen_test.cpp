// The tray icon in a real tray (trayer on a virtual X screen) at 100 % and
// 200 %: a click on it hides the window and a second one brings it back, a
// right click pops the tray menu up. Pictures go to the build folder.
#include "gui/popup_menu.h"
#include "support/test_environment.h"
#include "support/xdotool.h"
#include "window/tray_icon.h"
#include "window_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

class TrayScreenTest : public WindowTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs a real X screen";
        }
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            GTEST_FAIL() << "no tray host on the screen";
        }
        recordingTitle_ = false;
        WindowTest::SetUp();
    }

    // The tray and the top of the window beside it.
    void picture(const QString &name, int scale, const QRect &around) {
        const QRect area = around.adjusted(-720, -8, 8, 400).intersected(QGuiApplication::primaryScreen()->geometry());
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                          area.height());
        const QString path = TestEnvironment::binaryDir() +
                             QStringLiteral("/window-tray-%1-%2.png").arg(name).arg(scale == 1 ? 100 : 200);
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }

    bool clickAt(const QPoint &point, const char *button) {
        return xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())}) &&
               xdotool({"click", button});
    }
};

TEST_F(TrayScreenTest, ClicksOnTheTrayIconHideAndShowTheWindow) {
    for (int scale : {1, 4}) {
        SCOPED_TRACE(scale);
        start(scale);
        ASSERT_NE(window_->trayIcon(), nullptr);
        QRect icon;
        // Until the tray host has taken the icon in, it stands at the origin.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (icon = window_->trayIcon()->geometry()).isValid() && icon.topLeft() != QPoint(); }, 5000))
            << "the icon stays at " << icon.x() << "," << icon.y();
        // The window beside the tray, below its row.
        window_->move(icon.right() - window_->width() - 40, icon.bottom() + 20);
        window_->activate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), 5000));
        QTest::qWait(200);
        picture("shown", scale, icon);

        ASSERT_TRUE(clickAt(icon.center(), "1"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->isVisible(); }, 5000));
        QTest::qWait(200);
        picture("hidden", scale, icon);

        ASSERT_TRUE(clickAt(icon.center(), "1"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_->isVisible() && window_->isActiveWindow(); }, 5000));

        ASSERT_TRUE(clickAt(icon.center(), "3"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_->trayMenu()->isVisible(); }, 5000));
        QTest::qWait(300);
        picture("menu", scale, icon);
        EXPECT_EQ(window_->trayMenu()->rowText(0), "Minimize to tray");
        window_->trayMenu()->hideMenu(true);
    }
}

}  // namespace
