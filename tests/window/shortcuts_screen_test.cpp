// The main widget's shortcuts on a real X screen under a window manager, at
// 100 % and at a device pixel ratio of 2, typed with xdotool into the
// signed-in window: Alt+F1 starts a capture over the window, Alt+F2 hides
// the window first and brings it back once the capture ends, Alt+F3 puts
// the whole desktop on the clipboard and offers it in the preview box, whose
// send goes to the open chat; Ctrl+S is the title bar's security-mode
// switch. The preview's picture goes to the build folder
// (screenshots/shortcuts-preview-<scale>.png).
#include "boxes/photo_send_preview_box.h"
#include "gui/box_button.h"
#include "kxmpp/stream/client_rig.h"
#include "main_widget_fixture.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/screenshot_part.h"
#include "window/title_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

bool press(const char* keys) {
    const bool sent = QProcess::execute(QStringLiteral("xdotool"),
                                        {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                         QString::fromLatin1(keys)}) == 0;
    QTest::qWait(200);
    return sent;
}

bool captureShown() {
    return !ScreenShot::captureWindows.isEmpty() && ScreenShot::captureWindows.first()->isVisible();
}

QString picturePath(const QString& name) {
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString scale = qApp->devicePixelRatio() > 1 ? QStringLiteral("200") : QStringLiteral("100");
    return QStringLiteral("%1/shortcuts-%2-%3.png").arg(folder, name, scale);
}

}  // namespace

// The real title bar, whose switch Ctrl+S is.
class ShortcutsScreenTest : public TitledMainWidgetTest {
protected:
    void SetUp() override {
        TitledMainWidgetTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        ASSERT_TRUE(waitUntil([] { return !mainWidget()->showing(); }, 20000));
        focusMain();
    }
    // The keyboard in the main widget, as after a click into its chat list.
    static void focusMain() {
        window()->show();
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window(), 5000));
        mainWidget()->dialogsWidget()->widget()->setFocus();
        QTest::qWait(200);
    }
    static void endCapture() {
        press("Escape");
        EXPECT_TRUE(QTest::qWaitFor([] { return ScreenShot::captureWindows.isEmpty(); }, 5000));
    }
};

TEST_F(ShortcutsScreenTest, AltF1AndAltF2StartACaptureTheSecondWithTheWindowHidden) {
    ASSERT_TRUE(press("F1"));
    EXPECT_TRUE(ScreenShot::captureWindows.isEmpty()) << "F1 alone is no shortcut";

    ASSERT_TRUE(press("alt+F1"));
    ASSERT_TRUE(QTest::qWaitFor(captureShown, 5000));
    EXPECT_EQ(ScreenShot::captureWindows.size(), QGuiApplication::screens().size());
    EXPECT_TRUE(window()->isVisible()) << "the window stays for the first variant";
    endCapture();

    focusMain();
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(press("alt+F2"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !window()->isVisible(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(captureShown, 5000));
    EXPECT_GE(elapsed.elapsed(), 500) << "the capture waits for the window to be gone";
    EXPECT_FALSE(window()->isVisible());
    endCapture();
    EXPECT_TRUE(QTest::qWaitFor([] { return window()->isVisible(); }, 20000)) << "the window is back";
}

TEST_F(ShortcutsScreenTest, AltF3OffersTheWholeDesktopForTheOpenChat) {
    QApplication::clipboard()->clear();
    ASSERT_TRUE(press("alt+F3"));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() != nullptr; }, 5000));
    auto* box = qobject_cast<PhotoSendPreviewBox*>(shownBox());
    ASSERT_TRUE(box);
    EXPECT_TRUE(ScreenShot::captureWindows.isEmpty());

    const QImage desktop = QApplication::clipboard()->image();
    QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(desktop.size(), screen->geometry().size() * screen->devicePixelRatio());
    QTest::qWait(500);
    EXPECT_TRUE(window()->grab().save(picturePath(QStringLiteral("preview"))));

    takeLog();
    QTest::mouseClick(box->sendButton(), Qt::LeftButton, {}, box->sendButton()->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&desktop] {
        return log.contains(QStringLiteral("send image %1x%2").arg(desktop.width()).arg(desktop.height()));
    }, 20000)) << log.join(" | ").toStdString();
}

TEST_F(ShortcutsScreenTest, CtrlSIsTheSecurityModeSwitch) {
    auto* title = dynamic_cast<TitleWidget*>(window()->titleBar());
    ASSERT_TRUE(title);
    // What the title bar's switch shows by itself, to compare with.
    title->onVelkClicked();
    QTest::qWait(300);
    QWidget* clicked = shownBox();
    const QString expected = clicked ? QString::fromLatin1(clicked->metaObject()->className()) : QString();
    const QString expectedText = shownBoxText();
    window()->hideLayer(true);
    ASSERT_TRUE(QTest::qWaitFor([] { return !shownBox(); }, 20000));

    // The key goes through the X server: the box is waited for, not looked
    // for after a fixed time.
    focusMain();
    ASSERT_TRUE(press("ctrl+s"));
    EXPECT_TRUE(QTest::qWaitFor([] { return shownBox() != nullptr; }, 20000));
    QWidget* typed = shownBox();
    EXPECT_EQ(typed ? QString::fromLatin1(typed->metaObject()->className()) : QString(), expected);
    EXPECT_EQ(shownBoxText(), expectedText);
    EXPECT_FALSE(expected.isEmpty()) << "the local server offers the security mode";
}
