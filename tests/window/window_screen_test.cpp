// The window on a real X screen: an inform box in the dimmed layer at 100 %
// and 200 %, written as pictures to the build folder for a person to look
// at, and closed by a real click on its button.
#include "boxes/confirm_box.h"
#include "gui/box_button.h"
#include "support/test_environment.h"
#include "support/xdotool.h"
#include "window/background_widget.h"
#include "window_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

class WindowScreenTest : public WindowTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs a real X screen";
        }
        recordingTitle_ = false;
        WindowTest::SetUp();
    }
};

TEST_F(WindowScreenTest, AnInformBoxShowsInTheDimmedLayerAndClosesOnAClick) {
    for (int scale : {1, 4}) {
        start(scale);
        // The real animation manager on the process clock.
        clock_.reset();
        AnimationManager manager;
        window_->setupMain(false);
        window_->activate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        auto *box = new InformBox(QStringLiteral("The file was saved to your downloads folder."));
        window_->showLayer(box, false, true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_->layer() && window_->layer()->dim() == 1.; }, 20000));
        BackgroundWidget *layer = window_->layer();
        ASSERT_NE(layer, nullptr);

        // Dimmed white around the box, the box itself white, once the X
        // server has the painted window: the screen is looked at until then
        // rather than after a fixed time.
        QPixmap shot;
        QImage image;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                shot = window_->screen()->grabWindow(window_->winId());
                image = shot.toImage();
                return qRed(image.pixel(5, window_->height() - 5)) < 160 &&
                       image.pixel(box->x() + 5, box->y() + 5) == qRgb(255, 255, 255);
            },
            20000));
        const QString path = TestEnvironment::binaryDir() + QStringLiteral("/window-inform-box-%1.png").arg(scale == 1 ? 100 : 200);
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        EXPECT_EQ(shot.size(), window_->size() * shot.devicePixelRatio());
        EXPECT_LT(qRed(image.pixel(5, window_->height() - 5)), 160);
        EXPECT_EQ(image.pixel(box->x() + 5, box->y() + 5), qRgb(255, 255, 255));

        // A real click on the button closes the box and the layer.
        BoxButton *ok = box->confirmButton();
        const QPoint centre = ok->mapToGlobal(ok->rect().center());
        ASSERT_TRUE(xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())}));
        QTest::qWait(100);
        ASSERT_TRUE(xdotool({"click", "1"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_->layer() == nullptr; }, 5000)) << scale;
    }
}

}  // namespace
