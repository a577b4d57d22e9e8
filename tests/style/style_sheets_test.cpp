// The pictures the style tables point at: every sprite rectangle lands on a
// drawn picture in the sheet of its scale, and previews of the 100 % and
// 200 % sheets are written to the build tree for people to look at.
#include "resources/art_resources.h"
#include "style/style_catalog.h"
#include "style/style_constants.h"
#include "style/style_scaling.h"
#include "style/style_screen.h"

#include "style_test_support.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// One pixel that is not fully transparent is enough. The rectangle must lie inside the sheet,
// which the caller asserts first; the bounds are inclusive because QRect's bottom and right are
// its last row and column.
bool hasPicture(const QImage &sheet, const QRect &rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (qAlpha(sheet.pixel(x, y)) != 0) {
                return true;
            }
        }
    }
    return false;
}

// The sheet over a chequer, enlarged, with every sprite rectangle outlined.
QImage preview(const QImage &sheet, int zoom) {
    QImage out(sheet.size() * zoom, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    for (int y = 0; y < out.height(); y += 8) {
        for (int x = 0; x < out.width(); x += 8) {
            // Covers the whole image, whose pixels start out undefined, before anything is drawn
            // over it.
            p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(150, 160, 170) : QColor(175, 185, 195));
        }
    }
    p.drawImage(out.rect(), sheet);
    p.setPen(QColor(230, 40, 90, 160));
    for (const StyleSpriteEntry &e : styleSpriteCatalog()) {
        const QRect &r = *e.rect;
        // A one-pixel outline covers one column and row more than the size given, so the 1 taken
        // off keeps it on the sprite: 12 wide at zoom 2 gives 23, which paints 24 pixels.
        p.drawRect(r.x() * zoom, r.y() * zoom, r.width() * zoom - 1, r.height() * zoom - 1);
    }
    return out;
}

} // namespace

TEST(StyleSheets, EverySpriteHasAPictureAtEveryScale) {
    initArtResources();
    const QString previews = TestEnvironment::binaryDir() + QStringLiteral("/style");
    ASSERT_TRUE(QDir().mkpath(previews));

    for (int scale : {k100, k125, k150, k200, kHighDensity}) {
        SCOPED_TRACE(scale);
        startStylesAt(scale);
        const QImage sheet(styleSpritePath);
        ASSERT_FALSE(sheet.isNull()) << styleSpritePath.toStdString();
        // The high-density mode has no sheet of its own and draws from the 200 % one, scale 4.
        const StyleSheet &expected = styleSheetForScale(scale == kHighDensity ? 4 : scale);
        EXPECT_EQ(sheet.size(), QSize(expected.width, expected.height));
        for (const StyleSpriteEntry &e : styleSpriteCatalog()) {
            // Stops the test here, since reading pixels outside the sheet would be invalid.
            ASSERT_TRUE(sheet.rect().contains(*e.rect)) << e.name;
            EXPECT_TRUE(hasPicture(sheet, *e.rect)) << e.name;
        }
        if (scale == k100 || scale == k200) {
            const QString file = previews + QStringLiteral("/sprite_%1.png").arg(scale == k100 ? 100 : 200);
            // Zoom 2 for the 100 % sheet and 1 for the 200 % sheet give previews of equal size.
            EXPECT_TRUE(preview(sheet, scale == k100 ? 2 : 1).save(file)) << file.toStdString();
        }
    }

    // In right-to-left layout the mirrored sheet and the mirrored rectangle
    // show the same sprite, mirrored.
    startStylesAt(k100);
    const QImage sheet(styleSpritePath);
    // Copied by value, because the next start writes the mirrored rectangle into the same global.
    const QRect plain = baseBoxCloseIcon;
    startStylesAt(k100, true);
    const QImage mirrored = sheet.mirrored(true, false);
    // At 100 % the icon starts at x 120 and is 12 wide on a sheet of 396, so its mirrored
    // rectangle starts at 396 - 120 - 12 = 264.
    EXPECT_EQ(mirrored.copy(baseBoxCloseIcon), sheet.copy(plain).mirrored(true, false));
    // The tables are global to the process, so later tests get the plain 100 % state back.
    startStylesAt(k100);
}

TEST(StyleSheets, PicturesAndSoundsTheTablesName) {
    initArtResources();
    struct Case {
        const char *path;
        QSize size;
    };
    const Case pictures[] = {
        {":/gui/art/checked_22.png", {22, 22}},         {":/gui/art/checked_22@2x.png", {44, 44}},
        {":/gui/art/checked_gray_22.png", {22, 22}},    {":/gui/art/checked_gray_22@2x.png", {44, 44}},
        {":/gui/art/unchecked_22.png", {22, 22}},       {":/gui/art/unchecked_22@2x.png", {44, 44}},
        {":/gui/art/unchecked_gray_22.png", {22, 22}},  {":/gui/art/unchecked_gray_22@2x.png", {44, 44}},
        {":/gui/art/vote_type_select.png", {16, 16}},   {":/gui/art/vote_type_select@2x.png", {32, 32}},
        {":/gui/art/vote_type_unselect.png", {16, 16}}, {":/gui/art/vote_type_unselect@2x.png", {32, 32}},
    };
    for (const Case &c : pictures) {
        // A picture that is absent loads as a null image of size 0 by 0, so the size check catches
        // that as well.
        EXPECT_EQ(QImage(QLatin1String(c.path)).size(), c.size) << c.path;
    }
    for (const QString &path : {styleBackgroundPath, styleBackground0Path}) {
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
    QFile sound(styleNewMessageSoundPath);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    // A WAVE file starts with "RIFF", four bytes of length and then "WAVE", which makes exactly
    // these twelve bytes.
    const QByteArray head = sound.read(12);
    EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE"));
    EXPECT_GT(sound.size(), 1000);
}
