// The lock screen on a real X screen at 100 % and 200 %: it slides in over
// the main page, a wrong passcode typed with xdotool shows its error, the
// right one brings the main page back. Pictures go to the build folder.
#include "gui/flat_input.h"
#include "lang/langtext.h"
#include "lock_fixture.h"
#include "storage/localkeys.h"
#include "storage/mapfile.h"
#include "support/test_environment.h"
#include "support/xdotool.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

class LockScreenTest : public LockTest {
protected:
    void SetUp() override {
        // The skip returns from here, so without an X screen the base SetUp does not run.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs a real X screen";
        }
        recordingTitle_ = false;
        LockTest::SetUp();
    }

    void picture(const QString &name, int scale) {
        // Reads the pixels off the screen, so anything lying over the window is in the picture
        // too. Scale 1 is named 100 and any other scale 200: "wrong" at 4 gives
        // window-lock-wrong-200.png.
        const QPixmap shot = window_->screen()->grabWindow(window_->winId());
        const QString path =
            TestEnvironment::binaryDir() + QStringLiteral("/window-lock-%1-%2.png").arg(name).arg(scale == 1 ? 100 : 200);
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }
};

bool typeWithXdotool(const QString &text) {
    // Return is sent only if the typing succeeded.
    return xdotool({"type", "--delay", "30", text}) && xdotool({"key", "Return"});
}

TEST_F(LockScreenTest, TheTypedPasscodeBringsTheMainPageBack) {
    writePasscodeMap("open sesame");
    for (int scale : {1, 4}) {
        SCOPED_TRACE(scale);
        start(scale);
        // Has to follow start, which puts the recording page back and so undoes the call made in
        // SetUp.
        usePasscodeScreen();
        // The real animation manager on the process clock.
        clock_.reset();
        AnimationManager manager;
        // The second round would otherwise begin with the pass key of the first still in memory.
        Local::passKey().clear();
        ASSERT_EQ(Local::readMap("open sesame"), Local::ReadMapDone);
        window_->setupMain(false);
        window_->activate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        App::WindowPage *main = window_->mainPage();
        ASSERT_NE(main, nullptr);

        window_->lockWithPasscode();
        ASSERT_TRUE(QTest::qWaitFor([&] { return lock() && lock()->field()->isVisible(); }, 20000)) << "the slide ended";
        FlatInput *field = lock()->field();
        const QPoint centre = field->mapToGlobal(field->rect().center());
        // xdotool types into whatever has the keyboard focus, so a real click puts it in the field
        // first.
        ASSERT_TRUE(xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())}));
        ASSERT_TRUE(xdotool({"click", "1"}));
        QTest::qWait(100);

        // One letter short of the passcode. The keys arrive through the X server, so the result is
        // waited for and not checked at once.
        ASSERT_TRUE(typeWithXdotool("open sesam"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return lock()->errorText() == langText(lng_passcode_wrong); }, 5000));
        EXPECT_TRUE(main->pageWidget()->isHidden());
        QTest::qWait(400);
        picture("wrong", scale);

        // Empties the field so that the second try consists of the newly typed text alone.
        field->clear();
        ASSERT_TRUE(typeWithXdotool("open sesame"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_->passcodePage() == nullptr; }, 5000));
        EXPECT_FALSE(main->pageWidget()->isHidden());
    }
}

}  // namespace
