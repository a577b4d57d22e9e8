// The photo message's two pictures: sizes by the halving rule, and the fast
// halving of a large picture against the toolkit's smooth scale.
#include "images/photo_sizes.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Every channel differs from pixel to pixel, so that a mixed-up channel or a
// carry between channels shows.
QImage pattern(int w, int h, QImage::Format format) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int alpha = format == QImage::Format_RGB32 ? 255 : (x * 13 + y * 7) % 256;
            image.setPixel(x, y, qRgba((x * 37) % 256, (y * 53) % 256, (x * y + 91) % 256, alpha));
        }
    }
    return image.convertToFormat(format);
}

int largestChannelGap(const QImage& a, const QImage& b) {
    int gap = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            gap = std::max({gap, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return gap;
}

}  // namespace

TEST(PhotoSizes, FullAndThumbnailSizesFollowTheHalvingRule) {
    struct Case {
        QSize source;
        QSize full;
    };
    const Case cases[] = {
        {{6000, 4000}, {3000, 2000}},
        {{4000, 2048}, {2000, 1024}},   // 8,192,000 pixels: halved
        {{4000, 2047}, {4000, 2047}},   // one row less: kept
        {{9000, 900}, {9000, 900}},     // long and narrow: kept
        {{1280, 1280}, {1280, 1280}},
        {{3001, 3001}, {1500, 1500}},   // odd sides: the toolkit's scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.source.width()).arg(c.source.height()).toStdString());
        EXPECT_EQ(Images::photoFullSize(c.source), c.full);
        const QImage source(c.source, QImage::Format_RGB32);
        const QImage full = Images::photoFull(source);
        EXPECT_EQ(full.size(), c.full);
        const QImage thumb = Images::photoThumbnail(full);
        EXPECT_LE(std::max(thumb.width(), thumb.height()), 640);
        EXPECT_EQ(std::max(thumb.width(), thumb.height()), std::min(640, std::max(c.full.width(), c.full.height())));
    }
}

TEST(PhotoSizes, TheHalvedPictureMatchesASmoothScale) {
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        SCOPED_TRACE(int(format));
        const QImage source = pattern(4000, 2400, format);
        const QImage full = Images::photoFull(source);
        ASSERT_EQ(full.size(), QSize(2000, 1200));
        EXPECT_EQ(full.format(), format);
        const QImage smooth = source.scaled(2000, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(format);
        EXPECT_LE(largestChannelGap(full, smooth), 2);
        if (format != QImage::Format_RGB32) {
            continue;
        }
        // The mean of one opaque 2 x 2 block, by hand.
        const QColor a = source.pixelColor(1234, 876), b = source.pixelColor(1235, 876);
        const QColor c = source.pixelColor(1234, 877), d = source.pixelColor(1235, 877);
        const QColor mean = full.pixelColor(617, 438);
        EXPECT_NEAR(mean.green(), (a.green() + b.green() + c.green() + d.green()) / 4., 1.);
        EXPECT_NEAR(mean.red(), (a.red() + b.red() + c.red() + d.red()) / 4., 1.);
    }
}
