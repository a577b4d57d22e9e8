// The window's tray on a recording tray (there is no tray host offscreen):
// the icon's clicks and menu, hiding to the tray, balloons, the tool tip and
// the unread badges.
#include "app/app_registry.h"
#include "boxes/layered_widget.h"
#include "gui/flat_label.h"
#include "gui/popup_menu.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "style/style_font.h"
#include "window/background_widget.h"
#include "window/counter_badges.h"
#include "window/tray_icon.h"
#include "window/tray_tool_tip.h"
#include "window_fixture.h"
#include "xmpp/session/xmppmanager.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>

namespace {

// Tests here share process-wide state: the settings, the tray icon factory and the signed-in user.
// SetUp and TearDown put it back, so a test may change it freely without the next one seeing that.
class TrayTest : public WindowTest {
protected:
    void SetUp() override {
        Local::settings() = Local::SettingsValues();
        // Has to come before the base's SetUp, which brings up the window: a window takes its tray
        // icon from the factory set at that time.
        setTrayIconFactory([] { return std::make_unique<RecordingTrayIcon>(); });
        WindowTest::SetUp();
        window_->show();
        window_->activateWindow();
        // A click on the icon hides the window only when it is active, so the tests start from a
        // window known to be active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override {
        // The base goes first, so the factory and the settings are reset only after its own
        // cleanup.
        WindowTest::TearDown();
        setTrayIconFactory(nullptr);
        Xmpp::setSignedInUser(QString());
        Local::settings() = Local::SettingsValues();
    }
    // The cast holds only while the icon comes from the factory set in SetUp. With a factory that
    // returns null there is nothing to refer to, so a test that switches to one must not call this
    // afterwards.
    RecordingTrayIcon &tray() { return *static_cast<RecordingTrayIcon *>(window_->trayIcon()); }
    QString entry(int index) const { return window_->trayMenu()->rowText(index); }
    // Runs the 1 ms steps the tray queues.
    void settle() { QTest::qWait(20); }
    // Tells three cases apart: an empty string when no box is open, the text of the first label
    // found in the box, and "(no label)" for a box without one. A box lacking a label therefore
    // can't pass for no box.
    QString shownBoxText() const {
        if (!window_->layer() || !window_->layer()->box()) {
            return QString();
        }
        const auto *label = window_->layer()->box()->findChild<FlatLabel *>();
        return label ? label->text() : QStringLiteral("(no label)");
    }
};

TEST_F(TrayTest, SetUpShowsTheIconWithTheFourEntries) {
    ASSERT_NE(window_->trayIcon(), nullptr);
    settle();
    EXPECT_TRUE(tray().shown());
    EXPECT_FALSE(tray().icon().isNull());
    EXPECT_EQ(tray().toolTip(), "VelkChat");
    EXPECT_EQ(QStringList({entry(0), entry(1), entry(2), entry(3)}),
              QStringList({"Minimize to tray", "Disable notifications", "Log Out", "Quit VelkChat"}));
}

// A left click hides the active window and brings the hidden one back; the
// first entry follows; a right click refreshes the menu and pops it up.
TEST_F(TrayTest, ClicksHideAndShowTheWindowAndPopTheMenu) {
    // The window hides within the click itself, but the menu's entries follow in a queued step,
    // hence settle() before the entry is read.
    tray().click(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window_->isVisible());
    settle();
    EXPECT_EQ(entry(0), "Open VelkChat");

    tray().click(QSystemTrayIcon::Context);
    EXPECT_FALSE(window_->isVisible()) << "the menu's click leaves the window as it is";
    settle();
    EXPECT_TRUE(window_->trayMenu()->isVisible());
    EXPECT_EQ(entry(0), "Open VelkChat");
    window_->trayMenu()->hideMenu(true);
    settle();
    ASSERT_NE(window_->trayMenu(), nullptr) << "the tray menu stays when it hides";

    tray().click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window_->isVisible());
    // Activation arrives through the event loop after the window is shown, so it is awaited before
    // the entry and the next hide are tested.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    settle();
    EXPECT_EQ(entry(0), "Minimize to tray");

    // The menu's first entry does the same.
    emit window_->trayMenu()->findChildren<QAction *>().first()->triggered(false);
    EXPECT_FALSE(window_->isVisible());
    settle();
    // The signal is emitted directly, so the entry is tested without the menu being popped up.
    // This time it starts from a hidden window and must show it.
    emit window_->trayMenu()->findChildren<QAction *>().first()->triggered(false);
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(TrayTest, TheFirstHideShowsTheTenSecondHintOnce) {
    // The return value says whether the window was hidden, not whether a balloon came, so it is
    // true both times. The hint depends on seenTrayTooltip, which the fresh settings from SetUp
    // leave unset.
    EXPECT_TRUE(window_->minimizeToTray());
    // Taking the balloons also empties the record, so the later call sees only what came after
    // this one.
    const QVector<RecordingTrayIcon::Balloon> first = tray().takeBalloons();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].title, "VelkChat");
    EXPECT_TRUE(first[0].text.startsWith("VelkChat is still running here,\n"));
    EXPECT_EQ(first[0].icon, QSystemTrayIcon::Information);
    EXPECT_EQ(first[0].timeoutMs, 10000);
    EXPECT_TRUE(Local::settings().seenTrayTooltip);
    window_->showFromTray();
    EXPECT_TRUE(window_->minimizeToTray());
    EXPECT_TRUE(tray().takeBalloons().isEmpty());
}

TEST_F(TrayTest, BalloonsFollowTheNotificationsSwitch) {
    window_->showTrayTips("Ada asks to be your contact");
    QVector<RecordingTrayIcon::Balloon> shown = tray().takeBalloons();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, "Ada asks to be your contact");
    EXPECT_EQ(shown[0].timeoutMs, 5000);

    window_->toggleDisplayNotifyFromTray();
    EXPECT_FALSE(Local::settings().desktopNotify);
    // The entry names what a click will do, not the present state: with notifications off it
    // offers to enable them.
    EXPECT_EQ(entry(1), "Enable notifications");
    window_->showTrayTips("not shown");
    EXPECT_TRUE(tray().takeBalloons().isEmpty());

    window_->toggleDisplayNotifyFromTray();
    EXPECT_TRUE(Local::settings().desktopNotify);
    EXPECT_EQ(entry(1), "Disable notifications");
}

// While the lock screen shows, the switch changes nothing and tells why,
// bringing a hidden window back first.
TEST_F(TrayTest, TheNotificationsSwitchWhileLockedOnlyAsksToUnlock) {
    window_->lockWithPasscode();
    window_->minimizeToTray();
    // Drops the hint that the first hide has just shown.
    tray().takeBalloons();
    window_->toggleDisplayNotifyFromTray();
    EXPECT_TRUE(Local::settings().desktopNotify);
    EXPECT_EQ(entry(1), "Disable notifications");
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(shownBoxText(), "You need to unlock me first.");
}

TEST_F(TrayTest, ABalloonClickBringsTheWindowBack) {
    window_->minimizeToTray();
    tray().clickBalloon();
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(shownBoxText(), QString()) << "no pending application, no box";
}

// Signed in, a close hides the window to the tray; without a tray the
// window cannot hide.
TEST_F(TrayTest, ACloseWhileSignedInHidesToTheTray) {
    Xmpp::setSignedInUser("u1001");
    // A new close event counts as accepted, so finding it not accepted proves that the window
    // refused to close. sendEvent delivers it at once, which lets the result be read on the next
    // line.
    QCloseEvent close;
    QCoreApplication::sendEvent(window_.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(window_->isVisible());

    // A new factory does not touch the window that already has an icon, so start() must bring up
    // another one before the missing tray can be seen.
    setTrayIconFactory([] { return std::unique_ptr<TrayIcon>(); });
    start(1);
    window_->show();
    EXPECT_EQ(window_->trayIcon(), nullptr);
    EXPECT_FALSE(window_->minimizeToTray());
    EXPECT_TRUE(window_->isVisible());
}

TEST(TrayToolTip, NamesLongerThanFifteenCharactersAreCut) {
    struct Case {
        const char *department;
        const char *group;
        const char *expected;
    };
    // Up to 15 characters stay whole; a longer name keeps 15 and gains three dots, so "East coast
    // team B" with 17 loses its last two. Empty names leave no blank line. Lengths count UTF-16
    // units: in the last case 14 units precede a character of two, so a cut at 15 would split it
    // and 14 remain.
    for (const Case &c : std::vector<Case>{
             {"", "", "VelkChat: Ada"},
             {"Fifteen letters", "", "VelkChat: Ada\nFifteen letters"},
             {"Sixteen letters!", "", "VelkChat: Ada\nSixteen letters..."},
             {"Sales", "East coast team B", "VelkChat: Ada\nSales\nEast coast team..."},
             {"", "Team", "VelkChat: Ada\nTeam"},
             // The cut falls inside a character beyond the basic plane: it
             // goes whole rather than leave half of it in the tip.
             {"Department no1\xF0\x9F\x98\x80x", "", "VelkChat: Ada\nDepartment no1..."},
         }) {
        SCOPED_TRACE(c.department);
        EXPECT_EQ(trayToolTipText("VelkChat", "Ada", QString::fromUtf8(c.department), QString::fromUtf8(c.group)),
                  QString::fromUtf8(c.expected));
    }
}

// Text of the badges by count, and where they are drawn: always inside
// their icon, in its bottom right corner.
TEST(TrayBadges, TextsAndPlacesByCount) {
    // This test has no window fixture, so it starts the GUI itself; fonts and images below depend
    // on it.
    startGuiAt(1);
    // The badge image shows up to three digits, then two dots and the last two digits, zero
    // included: 1005 becomes "..05". The icon's text has room for less: two digits, or the dots
    // and the last digit, so 123 becomes "..3".
    EXPECT_EQ(badgeImageText(5), "5");
    EXPECT_EQ(badgeImageText(1234), "..34");
    EXPECT_EQ(badgeImageText(1005), "..05");
    EXPECT_EQ(badgeImageText(999), "999");
    EXPECT_EQ(iconBadgeText(123), "..3");
    EXPECT_EQ(iconBadgeText(99), "99");

    // A 16 px badge image with one digit: font 11 px, margin 5.
    const QImage badge = counterBadgeImage(16, 5, Qt::red, Qt::white);
    ASSERT_EQ(badge.size(), QSize(16, 16));
    const StyleFont font(11, 0, 0);
    // The margin counts on both sides, 2 * 5 = 10. A digit 6 px wide gives 16 - 6 - 10 = 0; a
    // wider one would go below zero, which the check limits to the image's edge.
    const int expectedLeft = 16 - font->metrics.horizontalAdvance("5") - 10;
    // The bounds start inside out, so an image with nothing drawn leaves right and bottom at -1
    // and fails.
    int left = 16, top = 16, right = -1, bottom = -1;
    for (int y = 0; y != 16; ++y) {
        for (int x = 0; x != 16; ++x) {
            // Faint pixels of the smoothed outline do not count as part of the badge.
            if (qAlpha(badge.pixel(x, y)) > 128) {
                left = qMin(left, x), top = qMin(top, y), right = qMax(right, x), bottom = qMax(bottom, y);
            }
        }
    }
    EXPECT_NEAR(left, qMax(0, expectedLeft), 1);
    EXPECT_NEAR(top, 16 - font->height, 1);
    EXPECT_EQ(right, 15);
    EXPECT_EQ(bottom, 15);
    EXPECT_EQ(counterBadgeImage(-7, 5, Qt::red, Qt::white).size(), QSize(32, 32)) << "other sides are 32";
}

TEST_F(TrayTest, IconsCarryTheirBadgeInside) {
    struct Case {
        int size;
        int count;
        bool small;
        int side;
    };
    // The side of the result is not always the size asked for: 48 yields 64, while a negative size
    // yields its absolute value, as -20 gives 20.
    for (const Case &c : std::vector<Case>{{16, 5, true, 16}, {32, 34, true, 32}, {16, 123, true, 16},
                                           {32, 1234, false, 32}, {64, 1005, false, 64}, {48, 7, false, 64},
                                           {-16, 3, false, 16}, {-32, 123, false, 32}, {-20, 12, false, 20}}) {
        SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(c.size).arg(c.count).toStdString());
        // A count of 0 gives the picture that the far corner is compared with.
        const QImage plain = window_->iconWithCounter(c.size, 0, trayCounterBg, c.small);
        const QImage counted = window_->iconWithCounter(c.size, c.count, trayCounterBg, c.small);
        // Ends the test on a wrong size, since the loops below read pixels up to c.side.
        ASSERT_EQ(counted.size(), QSize(c.side, c.side));
        // The badge's red reaches the bottom right corner; on the large
        // icons it stays in the bottom right quarter.
        const bool quarter = c.size > 0 && !c.small;
        int red = 0, right = -1, bottom = -1;
        for (int y = 0; y != c.side; ++y) {
            for (int x = 0; x != c.side; ++x) {
                const QColor pixel = counted.pixelColor(x, y);
                // Only the badge's background passes: the white of the digits has too much green,
                // and half-transparent edge pixels too little alpha.
                if (pixel.red() > 200 && pixel.green() < 100 && pixel.alpha() > 200) {
                    ++red, right = qMax(right, x), bottom = qMax(bottom, y);
                    if (quarter) {
                        // The quarter is taken from the result's side: for size 48 it begins at
                        // 32, not 24.
                        EXPECT_TRUE(x >= c.side / 2 && y >= c.side / 2) << x << "," << y;
                    }
                }
            }
        }
        EXPECT_GT(red, 0);
        // The last pixel is side - 1, so one pixel is left for a rounded or smoothed corner: on a
        // 16 px icon the red must reach 14 or 15.
        EXPECT_GE(right, c.side - 2);
        EXPECT_GE(bottom, c.side - 2);
        if (c.size > 0) {
            EXPECT_EQ(plain.pixelColor(1, 1), counted.pixelColor(1, 1)) << "the icon's far corner is untouched";
        }
    }
}

}  // namespace
