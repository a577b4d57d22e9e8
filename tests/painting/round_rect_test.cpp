#include "painting/round_rect.h"

#include "style/style_constants.h"
#include "style_test_support.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QColor kClear(0, 0, 0, 0);

class RoundRect : public ::testing::Test {
protected:
    void SetUp() override {
        startStylesAt(k100);
        App::clearCorners();
        red_ = StyleColor(255, 0, 0);
        shadow_ = StyleColor(0, 0, 255);
    }
    void TearDown() override { App::clearCorners(); }

    QImage paint(const std::function<void(QPainter &)> &draw) {
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(kClear);
        QPainter p(&image);
        draw(p);
        return image;
    }

    static int countPixels(const QImage &image, const QRect &area, const QColor &color) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                count += image.pixelColor(x, y) == color;
            }
        }
        return count;
    }

    StyleColor red_, shadow_;
};

TEST_F(RoundRect, CornerSetCutsAreRadiusSquaresWithTallerBottomsUnderAShadow) {
    App::prepareCorners(5, 4, red_);
    App::prepareCorners(6, 4, red_, &shadow_);
    const App::CornerSet &plain = App::cornerSet(5);
    const App::CornerSet &shadowed = App::cornerSet(6);
    const int band = int(appRoundShadowHeight);
    ASSERT_EQ(band, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plain[size_t(i)].size(), QSize(4, 4)) << i;
    }
    EXPECT_EQ(shadowed[App::TopLeftCorner].size(), QSize(4, 4));
    EXPECT_EQ(shadowed[App::TopRightCorner].size(), QSize(4, 4));
    EXPECT_EQ(shadowed[App::BottomLeftCorner].size(), QSize(4, 4 + band));
    EXPECT_EQ(shadowed[App::BottomRightCorner].size(), QSize(4, 4 + band));

    // The outer corner pixel is transparent, the inner one the full colour.
    const QImage topLeft = plain[App::TopLeftCorner].toImage();
    EXPECT_EQ(topLeft.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(topLeft.pixelColor(3, 3), QColor(255, 0, 0));
    // Index 0 stores nothing; its images come back to the caller.
    App::CornerImages white;
    App::prepareCorners(0, 3, StyleColor(255, 255, 255), nullptr, &white);
    EXPECT_TRUE(App::cornerSet(0)[0].isNull());
    EXPECT_EQ(white[App::BottomRightCorner].size(), QSize(3, 3));
    EXPECT_EQ(white[App::BottomRightCorner].format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(App::cornerSet(App::kCornerSetCount)[0].isNull());
}

TEST_F(RoundRect, PaintsBandsAndCornersOnlyWhereTheyFit) {
    App::prepareCorners(5, 4, red_);
    const QBrush bg = red_.brush(), shadow = shadow_.brush();
    const QColor opaqueRed(255, 0, 0), blue(0, 0, 255);

    // Narrower or lower than two corners: nothing at all.
    for (const QSize size : {QSize(7, 30), QSize(30, 7)}) {
        const QImage image = paint([&](QPainter &p) {
            App::paintRoundRect(p, 5, 5, size.width(), size.height(), bg, 5, &shadow);
        });
        EXPECT_EQ(countPixels(image, image.rect(), kClear), 60 * 60) << size.width() << "x" << size.height();
    }

    // Exactly two corners wide: the corners and the middle band, no top,
    // bottom or shadow band.
    const QImage narrow = paint([&](QPainter &p) { App::paintRoundRect(p, 5, 5, 8, 30, bg, 5, &shadow); });
    EXPECT_EQ(countPixels(narrow, QRect(5, 9, 8, 22), opaqueRed), 8 * 22);
    EXPECT_EQ(countPixels(narrow, QRect(0, 35, 60, 25), kClear), 60 * 25);
    EXPECT_EQ(countPixels(narrow, QRect(13, 0, 47, 60), kClear), 47 * 60);

    // A wide one: the top band, the middle and the shadow band under the
    // straight part of the bottom edge only.
    const QImage wide = paint([&](QPainter &p) { App::paintRoundRect(p, 5, 5, 40, 20, bg, 5, &shadow); });
    EXPECT_EQ(countPixels(wide, QRect(9, 5, 32, 4), opaqueRed), 32 * 4);
    EXPECT_EQ(countPixels(wide, QRect(5, 9, 40, 12), opaqueRed), 40 * 12);
    EXPECT_EQ(countPixels(wide, QRect(9, 25, 32, 2), blue), 32 * 2);
    EXPECT_EQ(countPixels(wide, QRect(5, 25, 4, 2), kClear), 4 * 2);
    EXPECT_EQ(countPixels(wide, QRect(0, 27, 60, 33), kClear), 60 * 33);
    EXPECT_EQ(wide.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(wide.pixelColor(44, 24).alpha(), 0);
}

TEST_F(RoundRect, ShadowOnlyPaintsUnderTheRectangle) {
    App::prepareCorners(7, 4, shadow_);
    const QImage image =
        paint([&](QPainter &p) { App::paintRoundShadowBottom(p, 40, 30, shadow_.brush(), 7); });
    EXPECT_EQ(countPixels(image, QRect(0, 0, 60, 26), kClear), 60 * 26);
    EXPECT_EQ(countPixels(image, QRect(4, 30, 32, 2), QColor(0, 0, 255)), 32 * 2);
    EXPECT_EQ(countPixels(image, QRect(0, 33, 60, 27), kClear), 60 * 27);
}

TEST_F(RoundRect, EachColourGetsItsOwnCornersOnce) {
    const StyleColor a(10, 20, 30), b(10, 20, 31);
    const QImage image = paint([&](QPainter &p) {
        App::paintRoundRectColor(p, 0, 0, 20, 20, a);
        App::paintRoundRectColor(p, 20, 0, 20, 20, a);
        App::paintRoundRectColor(p, 0, 20, 20, 20, b);
    });
    EXPECT_EQ(App::colorCornersCount(), 2);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(10, 20, 30));
    EXPECT_EQ(image.pixelColor(10, 30), QColor(10, 20, 31));
    // The button radius: the outermost pixel stays clear.
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 64);
    EXPECT_EQ(image.pixelColor(3, 3), QColor(10, 20, 30));
    App::clearCorners();
    EXPECT_EQ(App::colorCornersCount(), 0);
}

TEST_F(RoundRect, HighDensityCornersKeepTheirLogicalSize) {
    startStylesAt(kHighDensity);
    App::prepareCorners(5, 3, red_);
    const QPixmap &corner = App::cornerSet(5)[App::TopLeftCorner];
    EXPECT_EQ(corner.size(), QSize(6, 6));
    EXPECT_EQ(corner.devicePixelRatio(), 2.);
    const QImage image = paint([&](QPainter &p) { App::paintRoundRect(p, 0, 0, 6, 6, red_.brush(), 5); });
    EXPECT_LT(image.pixelColor(5, 5).alpha(), 64);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
    startStylesAt(k100);
}

} // namespace
