// The shadow strips around the main window, painted from a synthetic
// 19 x 19 corner picture, with the strip windows recorded.
#include "support/log_capture.h"
#include "support/recording_shadow_windows.h"
#include "window/native_messages.h"

#include <gtest/gtest.h>

namespace {

// Alpha rises 20 a step from the corner's outside for ten steps and falls
// after, as a corner beside its box does; the picture stores 255 - alpha
// in blue.
int ramp(int t) {
    return t <= 10 ? t * 20 : 200 - (t - 10) * 25;
}

QImage corner() {
    QImage image(19, 19, QImage::Format_ARGB32);
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 19; ++x) {
            const int blue = 255 - qMax(0, ramp(qMin(x, y)));
            image.setPixel(x, y, qRgba(blue, blue, blue, 255));
        }
    }
    return image;
}

int alphaAt(const QImage &bitmap, int x, int y) {
    return qAlpha(bitmap.pixel(x, y));
}

class WindowShadowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_.main = QRect(100, 100, 800, 600);
        ASSERT_TRUE(shadows_.create(corner(), 1, Qt::black, QSize(680, 600), QSize(1000, 700)));
        windows_.takeLog();
    }
    RecordingShadowWindows windows_;
    WindowShadows shadows_{windows_};
};

TEST_F(WindowShadowsTest, TheCornerGivesTheAlphaTables) {
    const QByteArray expected = QByteArray::fromHex("0101011428" "3c5064788ca0b4c8");
    EXPECT_EQ(shadows_.alphas(), expected);
    EXPECT_EQ(shadows_.size(), 11);
    const QByteArray &c = shadows_.colors();
    ASSERT_EQ(c.size(), 21 * 21);
    const auto at = [&](int row, int column) { return int(quint8(c[row * 21 + column])); };
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(1, 15), 1);   // inside the shift, above the corner
    EXPECT_EQ(at(5, 5), 60);
    EXPECT_EQ(at(20, 12), 200);
    EXPECT_EQ(at(20, 20), 1);  // the ramp fell to nothing: still 1, never 0
}

TEST_F(WindowShadowsTest, TheFirstUpdateShowsFourStripsAroundTheWindow) {
    shadows_.update(ShadowMoved | ShadowResized | ShadowShown);
    EXPECT_EQ(windows_.takeLog(), QStringList({"show 0 at 100,89 800x11 from 1000x11",
                                               "show 2 at 100,700 800x11 from 1000x11",
                                               "show 1 at 900,89 11x622 from 11x700",
                                               "show 3 at 89,89 11x622 from 11x700", "show behind"}));
    EXPECT_EQ(shadows_.rect(), QRect(89, 89, 822, 622));
    const QImage &top = shadows_.bitmap(WindowShadows::Top);
    // The straight part of the top strip is the alpha ramp, row by row.
    for (int row = 2; row < 11; ++row) {
        EXPECT_EQ(alphaAt(top, 400, row), quint8(shadows_.alphas()[row])) << row;
    }
    // The bottom strip is darker by the two shifted rows.
    const QImage &bottom = shadows_.bitmap(WindowShadows::Bottom);
    EXPECT_EQ(alphaAt(bottom, 400, 0), quint8(shadows_.alphas()[12]));
    // No alpha is 0 anywhere a strip shows.
    for (int x = 0; x < 800; ++x) {
        EXPECT_GE(alphaAt(top, x, 0), 1);
    }
}

TEST_F(WindowShadowsTest, MovesOnlyMoveAndResizesRepaintWhatChanged) {
    shadows_.update(ShadowMoved | ShadowResized | ShadowShown);
    windows_.takeLog();

    windows_.main = QRect(150, 120, 800, 600);
    shadows_.update(ShadowMoved);
    EXPECT_EQ(windows_.takeLog(), QStringList({"move 0 to 150,109", "move 2 to 150,720", "move 1 to 950,109",
                                               "move 3 to 139,109"}));

    // Wider: the horizontal strips are shown again, the right one moves.
    windows_.main = QRect(150, 120, 900, 600);
    shadows_.update(ShadowResized);
    EXPECT_EQ(windows_.takeLog(), QStringList({"show 0 at 150,109 900x11 from 1000x11",
                                               "show 2 at 150,720 900x11 from 1000x11", "move 1 to 1050,109"}));
    EXPECT_EQ(alphaAt(shadows_.bitmap(WindowShadows::Top), 850, 5), quint8(shadows_.alphas()[5]));

    // Narrower: the far end is painted again at the new width, the mirror
    // of the near one.
    windows_.main = QRect(150, 120, 700, 600);
    shadows_.update(ShadowResized);
    windows_.takeLog();
    const QImage &top = shadows_.bitmap(WindowShadows::Top);
    for (int row = 2; row < 11; ++row) {
        for (int j = 0; j < 9; ++j) {
            EXPECT_EQ(alphaAt(top, 699 - j, row), alphaAt(top, j, row)) << row << " " << j;
        }
    }

    // A move record without a move or size only restacks.
    ShadowWindowPos restack;
    restack.flags = ShadowWindowPos::NoMove | ShadowWindowPos::NoSize;
    shadows_.update(ShadowMoved | ShadowResized, &restack);
    EXPECT_EQ(windows_.takeLog(), QStringList({"restack"}));
    // One with all three flags is no record: the window's rectangle counts.
    ShadowWindowPos none;
    none.flags = ShadowWindowPos::NoMove | ShadowWindowPos::NoSize | ShadowWindowPos::NoOwnerZOrder;
    shadows_.update(ShadowMoved | ShadowResized, &none);
    EXPECT_TRUE(windows_.takeLog().isEmpty());
    ShadowWindowPos sized;
    sized.flags = ShadowWindowPos::NoMove;
    sized.cx = 700;
    sized.cy = 650;
    shadows_.update(ShadowResized, &sized);
    EXPECT_EQ(shadows_.rect(), QRect(139, 109, 722, 672));
}

TEST_F(WindowShadowsTest, GrowingPastTheBitmapDoublesItOncePerUpdate) {
    shadows_.update(ShadowMoved | ShadowResized | ShadowShown);
    for (const auto &step : {std::make_pair(1500, 2000), std::make_pair(3000, 4000), std::make_pair(9000, 8000)}) {
        windows_.main = QRect(100, 100, step.first, 600);
        shadows_.update(ShadowResized);
        EXPECT_EQ(shadows_.maxWidth(), step.second) << step.first;
        EXPECT_EQ(shadows_.bitmap(WindowShadows::Top).width(), step.second) << step.first;
        // The near corner is painted again on the new bitmap.
        EXPECT_EQ(alphaAt(shadows_.bitmap(WindowShadows::Top), 0, 10), 160) << step.first;
    }
    windows_.main = QRect(100, 100, 800, 1500);
    shadows_.update(ShadowResized);
    EXPECT_EQ(shadows_.maxHeight(), 1400);
}

TEST_F(WindowShadowsTest, ATinyWindowGetsTheSmallestShadowAndHidingHappensOnce) {
    windows_.main = QRect(10, 10, 5, 5);
    shadows_.update(ShadowMoved | ShadowResized | ShadowShown);
    EXPECT_EQ(shadows_.rect().size(), QSize(40, 40));
    windows_.takeLog();
    shadows_.update(ShadowHidden);
    shadows_.update(ShadowHidden);
    EXPECT_EQ(windows_.takeLog(), QStringList({"hide"}));
    shadows_.update(ShadowShown);
    shadows_.update(ShadowShown);
    EXPECT_EQ(windows_.takeLog(), QStringList({"show behind"}));
    shadows_.update(ShadowActivate);
    EXPECT_EQ(windows_.takeLog(), QStringList({"restack"}));
    // Before the first show only hiding and restacking act.
    windows_.shown = false;
    windows_.main = QRect(300, 300, 800, 600);
    shadows_.update(ShadowMoved);
    EXPECT_TRUE(windows_.takeLog().isEmpty());
}

TEST_F(WindowShadowsTest, EachStripAnswersItsHitTest) {
    shadows_.update(ShadowMoved | ShadowResized | ShadowShown);
    // The strips span rows 89 to 710; a corner is the strip's first and
    // last 11 rows.
    struct Case {
        int strip, y, result;
    };
    const Case cases[] = {
        {WindowShadows::Top, 89, Win32::HitTop},           {WindowShadows::Bottom, 705, Win32::HitBottom},
        {WindowShadows::Right, 95, Win32::HitTopRight},    {WindowShadows::Right, 100, Win32::HitRight},
        {WindowShadows::Right, 699, Win32::HitRight},      {WindowShadows::Right, 700, Win32::HitBottomRight},
        {WindowShadows::Left, 99, Win32::HitTopLeft},      {WindowShadows::Left, 400, Win32::HitLeft},
        {WindowShadows::Left, 705, Win32::HitBottomLeft},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shadows_.hitTest(c.strip, c.y), c.result) << c.strip << " " << c.y;
    }
}

TEST(WindowShadowsCreate, AStripThatCannotBeMadeLeavesNoShadows) {
    RecordingShadowWindows windows;
    windows.main = QRect(0, 0, 800, 600);
    windows.failAt = 2;
    WindowShadows shadows(windows);
    LogCapture log;
    EXPECT_FALSE(shadows.create(corner(), 1, Qt::black, QSize(680, 600), QSize(1000, 700)));
    EXPECT_TRUE(log.contains("Application Error: could not create shadow window class 2, error: 1400"));
    windows.takeLog();
    shadows.update(ShadowMoved | ShadowResized | ShadowShown);
    EXPECT_TRUE(windows.takeLog().isEmpty());
}

}  // namespace
