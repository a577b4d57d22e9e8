// The media set-up, its release and the image cache watch, with the
// program's own pictures; the chat background and its derived colours from
// pictures ImageMagick makes.
#include "app/chat_background.h"
#include "gui/emoji_line_pictures.h"
#include "app/media_setup.h"
#include "app/security_mode.h"
#include "gui/gui_media.h"
#include "gui/text/emoji.h"
#include "painting/round_rect.h"
#include "painting/scaled.h"
#include "picture_fixtures.h"
#include "resources/art_resources.h"
#include "style/style_constants.h"
#include "style_test_support.h"
#include "support/log_capture.h"

#include <QFontDatabase>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

using App::MediaPicture;

constexpr qint64 kMiB = 1024 * 1024;

class Media : public ::testing::Test {
protected:
    void SetUp() override { startAt(k100); }
    void TearDown() override {
        App::deinitMedia(true);
        App::mediaHooks() = App::MediaHooks();
    }
    static void startAt(int scale) {
        static const bool resources = (initArtResources(), initEmojiSheetResources(), true);
        Q_UNUSED(resources);
        App::deinitMedia(true);
        startStylesAt(scale);
        App::initMedia();
    }
    static const QPixmap &picture(MediaPicture slot) { return *App::mediaPicture(slot); }
    static QSize fileSize(const QString &path) { return QImageReader(path).size(); }
};

TEST_F(Media, EverySlotIsFilledOnceAndASecondRunReloadsNothing) {
    std::vector<qint64> keys;
    for (int i = 0; i < int(MediaPicture::Count); ++i) {
        const QPixmap *slot = App::mediaPicture(MediaPicture(i));
        ASSERT_TRUE(slot) << "slot " << i;
        EXPECT_FALSE(slot->isNull()) << "slot " << i << " " << App::kMediaPictureFiles[i].name;
        keys.push_back(slot->cacheKey());
    }
    EXPECT_EQ(int(MediaPicture::Count), 133);
    const GuiMedia &media = guiMedia();
    for (const QPixmap *p : {&media.sprite, &media.checked, &media.checkedGray, &media.unchecked, &media.uncheckedGray,
                             &media.voteTypeSelected, &media.voteTypeUnselected, &media.emoji, &media.emojiLarge}) {
        EXPECT_FALSE(p->isNull());
    }
    for (const QImage &corner : media.cornerMasks) {
        EXPECT_FALSE(corner.isNull());
        EXPECT_EQ(corner.format(), QImage::Format_ARGB32_Premultiplied);
    }
    for (int set = 1; set < App::kCornerSetCount; ++set) {
        EXPECT_FALSE(App::cornerSet(set)[App::TopLeftCorner].isNull()) << "corner set " << set;
    }
    EXPECT_FALSE(App::monofont().isNull());

    App::initMedia();
    for (int i = 0; i < int(MediaPicture::Count); ++i) {
        EXPECT_EQ(App::mediaPicture(MediaPicture(i))->cacheKey(), keys[i]) << "slot " << i;
    }
    // Second slots load the same file again.
    EXPECT_EQ(picture(MediaPicture::close_again).size(), picture(MediaPicture::close).size());
}

TEST_F(Media, PicturesFollowTheScreenAndTheInterfaceScale) {
    const QSize close = fileSize(":/gui/art/close.png"), vote = fileSize(":/gui/art/vote_background.png");
    const QSize qr = fileSize(":/gui/art/erweima-geren.png");

    startAt(kHighDensity);
    EXPECT_EQ(picture(MediaPicture::close).size(), fileSize(":/gui/art/close@2x.png"));
    EXPECT_EQ(picture(MediaPicture::close).devicePixelRatio(), 2.);
    EXPECT_EQ(picture(MediaPicture::vote_background).width(), 2 * vote.width());
    EXPECT_EQ(picture(MediaPicture::vote_background).devicePixelRatio(), 1.);
    EXPECT_EQ(picture(MediaPicture::velk_cloud).devicePixelRatio(), 2.);
    EXPECT_EQ(picture(MediaPicture::velk_cloud).width(), 2 * int(appAvatarSize));
    EXPECT_EQ(picture(MediaPicture::erweima_geren).size(), qr);
    EXPECT_EQ(picture(MediaPicture::erweima_geren).devicePixelRatio(), 1.);
    EXPECT_EQ(guiMedia().sprite.devicePixelRatio(), 2.);
    EXPECT_EQ(guiMedia().emoji.width(), EmojiSheetColumns * emojiSizes[3]) << "a high-density screen counts as 200 %";
    EXPECT_EQ(guiMedia().emojiLarge.width(), EmojiSheetColumns * emojiSizes[4]);

    startAt(k150);
    EXPECT_EQ(picture(MediaPicture::close).width(), App::scaled(close.width()));
    EXPECT_EQ(picture(MediaPicture::close).devicePixelRatio(), 1.);
    // Above 100 % a picture comes from its "@2x" file: at 200 % as it is,
    // not the plain one scaled up.
    startAt(k200);
    QImage doubled(":/gui/art/checked_22@2x.png");
    doubled.setDevicePixelRatio(1.);
    EXPECT_EQ(picture(MediaPicture::checked_22).size(), doubled.size());
    EXPECT_TRUE(picture(MediaPicture::checked_22).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                doubled.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(picture(MediaPicture::checked_22).devicePixelRatio(), 1.);
    startAt(k150);
    EXPECT_EQ(picture(MediaPicture::vote_background).width(), App::scaled(vote.width()));
    EXPECT_EQ(picture(MediaPicture::erweima_geren).size(), qr) << "loaded as it is";
    EXPECT_EQ(picture(MediaPicture::velk_cloud).width(), int(appAvatarSize));
}

TEST_F(Media, TheFirstInstalledCandidateBecomesTheMonospaceFamily) {
    const QString installed = QFontDatabase().families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    QString chosen;
    App::tryFontFamily(chosen, "No Such Family Anywhere");
    EXPECT_TRUE(chosen.isEmpty());
    App::tryFontFamily(chosen, installed.toUpper());
    EXPECT_EQ(chosen, installed.toUpper()) << "compared ignoring case";
    App::tryFontFamily(chosen, installed);
    EXPECT_EQ(chosen, installed.toUpper()) << "the first one stays";

    QString expected;
    for (const char *candidate : {"Consolas", "Liberation Mono", "Menlo", "Courier"}) {
        App::tryFontFamily(expected, candidate);
    }
    if (expected.isEmpty()) {
        expected = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    EXPECT_EQ(App::monofont()->font.family(), expected);
    EXPECT_EQ(App::monofont()->size, baseFont->size);
}

TEST_F(Media, APartialReleaseEmptiesTheWallpapersAndAFullOneThePictures) {
    App::wallPapers().push_back(std::make_unique<App::WallPaper>());
    App::deinitMedia(false);
    EXPECT_TRUE(App::wallPapers().empty());
    EXPECT_FALSE(guiMedia().sprite.isNull());
    EXPECT_FALSE(App::cornerSet(5)[0].isNull());

    App::wallPapers().push_back(std::make_unique<App::WallPaper>());
    App::deinitMedia(true);
    EXPECT_EQ(App::wallPapers().size(), 1u);
    EXPECT_TRUE(guiMedia().sprite.isNull());
    EXPECT_TRUE(guiMedia().cornerMasks[0].isNull());
    for (int set = 0; set < App::kCornerSetCount; ++set) {
        for (const QPixmap &corner : App::cornerSet(set)) {
            EXPECT_TRUE(corner.isNull()) << "corner set " << set;
        }
    }
    EXPECT_FALSE(App::mediaPicture(MediaPicture::close));
    App::wallPapers().clear();
}

TEST_F(Media, TheImageCacheIsForgottenAfterGrowingBy64MiB) {
    int forgets = 0;
    App::mediaHooks().forgetMedia = [&] { ++forgets; };
    App::checkImageCacheSize(App::recordedImageCacheSize() + 100 * kMiB);
    const qint64 base = App::recordedImageCacheSize();
    forgets = 0;
    struct Case {
        qint64 total;
        int forgets;
        qint64 recorded;
    };
    const qint64 limit = base + 64 * kMiB;
    for (const Case &c : {Case{limit, 0, base}, Case{limit + 1, 1, limit + 1},
                          Case{limit + 1 + 64 * kMiB, 1, limit + 1},
                          // Beyond 32 bits the recorded size keeps counting.
                          Case{8LL << 30, 2, 8LL << 30}}) {
        LogCapture log;
        App::checkImageCacheSize(c.total);
        EXPECT_EQ(forgets, c.forgets) << c.total;
        EXPECT_EQ(App::recordedImageCacheSize(), c.recorded) << c.total;
        EXPECT_EQ(log.contains(QStringLiteral("image cache size %1").arg(c.total)), c.recorded == c.total);
    }
}

TEST_F(Media, EmojiLinePicturesAreCentredAndCachedPerHeight) {
    const QString thumbs = QString::fromUtf8("\U0001F44D\U0001F3FD");
    int length = 0;
    const EmojiPtr toned = emojiAtText(thumbs.constData(), thumbs.constData() + thumbs.size(), &length);
    const QString flag = QString::fromUtf8("\U0001F1EB\U0001F1F7");
    const EmojiPtr france = emojiAtText(flag.constData(), flag.constData() + flag.size(), &length);
    const QString heart = QString::fromUtf8("\u2764");
    const EmojiPtr plain = emojiAtText(heart.constData(), heart.constData() + heart.size(), &length);
    ASSERT_TRUE(toned && france && plain);
    EXPECT_EQ(App::emojiKey(france), (quint64(france->code) << 32) | france->code2);
    EXPECT_EQ(App::emojiKey(toned), (quint64(toned->code) << 32) | toned->colour);
    EXPECT_EQ(App::emojiKey(plain), plain->code);

    const int h = baseFont->height + 9;
    const QPixmap &first = App::emojiLinePicture(toned, h);
    EXPECT_EQ(first.size(), QSize(emojiSize, h));
    EXPECT_EQ(App::emojiLinePicture(toned, h).cacheKey(), first.cacheKey());
    EXPECT_NE(App::emojiLinePicture(toned, baseFont->height).cacheKey(), first.cacheKey());
    // The sheet's cell, centred in the line.
    const QImage line = first.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage cell = guiMedia().emoji.toImage().convertToFormat(QImage::Format_ARGB32).copy(
        toned->x * emojiSize, toned->y * emojiSize, emojiSize, emojiSize);
    EXPECT_EQ(line.copy(0, (h - emojiSize) / 2, emojiSize, emojiSize), cell);
    EXPECT_EQ(line.pixelColor(emojiSize / 2, 0).alpha(), 0);
}

class Background : public Media {
protected:
    QImage make(const char *name, const char *colour) {
        return QImage(fixtures.make(name, {"-size", "16x12", QStringLiteral("xc:%1").arg(colour)}));
    }
    static QColor rgba(const StyleColor &c) { return c.color(); }
    PictureFixtures fixtures;
};

TEST_F(Background, ColoursDeriveFromTheAverage) {
    struct Case {
        const char *what;
        const char *colour;
        QColor service, scroll;
    };
    for (const Case &c : {Case{"black", "black", QColor(0, 0, 0), QColor(52, 52, 52)},
                          Case{"warm grey", "rgb(200,190,180)", QColor(149, 131, 114), QColor(149, 131, 114)},
                          Case{"blue", "rgb(40,90,200)", QColor(29, 67, 149), QColor(114, 125, 149)}}) {
        SCOPED_TRACE(c.what);
        const QImage picture = make("bg.png", c.colour);
        ASSERT_FALSE(picture.isNull());
        App::initBackground(7, picture, true);
        const App::ChatBackground &bg = App::chatBackground();
        EXPECT_EQ(bg.id, 7);
        const auto same = [](QColor rgb, const StyleColor &derived, const StyleColor &alphaFrom) {
            rgb.setAlpha(alphaFrom.color().alpha());
            EXPECT_EQ(derived.color(), rgb) << derived.color().name(QColor::HexArgb).toStdString();
        };
        same(c.service, bg.serviceColor, appServiceBg);
        same(c.service, bg.serviceSelectColor, appServiceAltBg);
        same(c.scroll, bg.scrollColors[0], scrollAreaHistory.barColor);
        same(c.scroll, bg.scrollColors[1], scrollAreaHistory.bgColor);
        same(c.scroll, bg.scrollColors[2], scrollAreaHistory.barOverColor);
        same(c.scroll, bg.scrollColors[3], scrollAreaHistory.bgOverColor);
        // The service corner sets are drawn again in the service colours.
        const QColor inner = App::cornerSet(2)[App::BottomRightCorner].toImage().pixelColor(0, 0);
        const QColor service = bg.serviceColor.color();
        EXPECT_NEAR(inner.green(), service.green(), 1); // through premultiplied alpha
        EXPECT_NEAR(inner.blue(), service.blue(), 1);
        EXPECT_EQ(inner.alpha(), service.alpha());
    }
}

TEST_F(Background, TheSpriteAreaTakesTheBackgroundsHue) {
    App::initBackground(7, make("black.png", "black"), true);
    const QImage grey = App::chatBackground().tintedSprite.toImage();
    ASSERT_FALSE(grey.isNull());
    bool coloured = false;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const QColor p = grey.pixelColor(x, y);
            EXPECT_TRUE(p.red() == p.green() && p.green() == p.blue()) << x << "," << y;
            coloured |= p.alpha() > 0;
        }
    }
    EXPECT_TRUE(coloured);

    App::initBackground(7, make("blue.png", "rgb(40,90,200)"), true);
    const QImage blue = App::chatBackground().tintedSprite.toImage();
    for (int y = 0; y < blue.height(); ++y) {
        for (int x = 0; x < blue.width(); ++x) {
            const QColor p = blue.pixelColor(x, y);
            EXPECT_GE(p.blue(), p.green());
            EXPECT_GE(p.green(), p.red());
        }
    }
}

TEST_F(Background, ANullPictureTakesABuiltInOne) {
    int changes = 0;
    App::mediaHooks().backgroundChanged = [&] { ++changes; };
    App::initBackground(5, QImage(), true);
    EXPECT_EQ(App::chatBackground().id, 0);
    EXPECT_EQ(App::chatBackground().picture.size(), QImage(styleBackground0Path).size());
    // The default one is the plain picture in security mode.
    App::initBackground(21, QImage(), true);
    EXPECT_EQ(App::chatBackground().id, 21);
    EXPECT_EQ(App::chatBackground().picture.size(),
              QImage(App::securityMode() ? styleBackground0Path : styleBackgroundPath).size());
    EXPECT_EQ(changes, 2);

    startAt(kHighDensity);
    App::initBackground(5, QImage(), true);
    EXPECT_EQ(App::chatBackground().picture.width(), 2 * QImage(styleBackground0Path).width());
    EXPECT_EQ(App::chatBackground().picture.devicePixelRatio(), 2.);
    App::releaseBackground();
    EXPECT_TRUE(App::chatBackground().picture.isNull());
}

} // namespace
