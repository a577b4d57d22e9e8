// The browser program's style values and pictures: scale from the screen,
// scaled lengths, defaults, the font and the picture store.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

#include "browser/browser_pixmaps.h"
#include "browser/browser_style.h"

namespace {

// The DPI goes to the nearest of 96, 120, 144 and 192, numbered 1 to 4, and a value exactly
// between two takes the lower: 108 stays at 1 but 108.5 gives 2, and 168 stays at 3 but 169 gives
// 4.
TEST(BrowserStyle, ScreenScaleFollowsTheLogicalDpi) {
    const struct { double dpi; int scale; } cases[] = {
        {96, 1}, {108, 1}, {108.5, 2}, {120, 2}, {132, 2}, {144, 3}, {168, 3}, {169, 4}, {192, 4}};
    for (const auto& c : cases) {
        BrowserStyle::initFor(c.dpi, 1.0);
        EXPECT_EQ(BrowserStyle::screenScale(), c.scale) << c.dpi;
        EXPECT_EQ(BrowserStyle::interfaceScale(), c.scale) << c.dpi;
        EXPECT_FALSE(BrowserStyle::retina());
    }
}

// The second argument of initFor() is the device pixel ratio. At 192 DPI with ratio 1.0 a length
// of 23 doubles to 46. With ratio 1.5 the same DPI leaves every tested length as it is, since the
// toolkit already enlarges by the ratio and scaling here as well would count it twice.
TEST(BrowserStyle, RetinaKeepsLengthsAndCarriesTheRatio) {
    BrowserStyle::initFor(192, 1.0);
    EXPECT_FALSE(BrowserStyle::retina());
    EXPECT_EQ(BrowserStyle::scaled(23), 46);
    BrowserStyle::initFor(192, 1.5);
    EXPECT_TRUE(BrowserStyle::retina());
    EXPECT_DOUBLE_EQ(BrowserStyle::retinaFactor(), 1.5);
    EXPECT_EQ(BrowserStyle::configScale(), 1);
    EXPECT_EQ(BrowserStyle::interfaceScale(), 1);
    for (int length : {10, 13, 23, 850}) {
        EXPECT_EQ(BrowserStyle::scaled(length), length);
    }
}

TEST(BrowserStyle, ScaledLengthsRoundHalvesDown) {
    const struct { double dpi; int length; int result; } cases[] = {
        {120, 10, 12}, {120, 16, 20}, {120, 850, 1062}, {144, 13, 19},
        {144, 520, 780}, {144, 23, 34}, {192, 23, 46}, {96, 23, 23}};
    for (const auto& c : cases) {
        BrowserStyle::initFor(c.dpi, 1.0);
        EXPECT_EQ(BrowserStyle::scaled(c.length), c.result) << c.dpi << " " << c.length;
    }
}

TEST(BrowserStyle, DefaultsAtEachScale) {
    BrowserStyle::initFor(144, 1.0);
    // The unscaled rectangle is 10, 10, 520, 850; at 150 % each of the four numbers is scaled,
    // position included.
    EXPECT_EQ(BrowserStyle::windowsRect(), QRect(15, 15, 780, 1275));
    BrowserStyle::initFor(192, 1.0);
    EXPECT_EQ(BrowserStyle::infoBoxSize(), QSize(600, 200));
    EXPECT_EQ(BrowserStyle::infoBoxMargin(), QMargins(40, 40, 44, 32));
    // The title-bar lengths and the minimum width are handed out unscaled: they read the same at
    // all four scales, so code that needs them in screen pixels has to pass them through scaled()
    // itself.
    for (double dpi : {96.0, 120.0, 144.0, 192.0}) {
        BrowserStyle::initFor(dpi, 1.0);
        EXPECT_EQ(BrowserStyle::titleHeight(), 40);
        EXPECT_EQ(BrowserStyle::titleLeft(), 5);
        EXPECT_EQ(BrowserStyle::titleRight(), 5);
        EXPECT_EQ(BrowserStyle::titleSkip(), 5);
        EXPECT_EQ(BrowserStyle::miniWidth(), 520);
    }
    EXPECT_EQ(BrowserStyle::titleBackground().color(), QColor(0xc0, 0xc0, 0xc0));
    EXPECT_EQ(BrowserStyle::shadowColor(), QColor(0xa0, 0xa0, 0xa4));
    EXPECT_TRUE(BrowserStyle::storeButtonVisible());
    EXPECT_TRUE(BrowserStyle::shareButtonVisible());
    EXPECT_FALSE(BrowserStyle::channelButtonVisible());
    EXPECT_FALSE(BrowserStyle::openOutsideButtonVisible());
    EXPECT_FALSE(BrowserStyle::windowMaximized());
    EXPECT_TRUE(BrowserStyle::windowTitle().isEmpty());
    EXPECT_TRUE(BrowserStyle::accessToken().isEmpty());
    EXPECT_EQ(BrowserStyle::webFileFailedText(), QStringLiteral("Dwonload failed"));
    EXPECT_EQ(BrowserStyle::webFileMissedText(), QStringLiteral("File has been moved or deleted"));
}

TEST(BrowserStyle, AppFontIsTheInterfaceFamilyThroughTheAliases) {
    BrowserStyle::initFor(144, 1.0);
    const QFont font = BrowserStyle::appFont();
    // family() returns the name that was asked for, even where no such font is installed;
    // QFontInfo further down tells which font was really matched.
    EXPECT_EQ(font.family(), QStringLiteral("Microsoft YaHei"));
    EXPECT_EQ(font.pixelSize(), 19);
    EXPECT_TRUE(QFontDatabase().families().contains(QStringLiteral("Open Sans")));
    // The test runs with the shipped fontconfig aliases, which give the
    // Windows family a free font.
    const QStringList aliases = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                 QStringLiteral("DejaVu Sans")};
    EXPECT_TRUE(aliases.contains(QFontInfo(font).family())) << qPrintable(QFontInfo(font).family());
}

// QImage's comparison takes images of different formats as unequal, so both sides of a comparison
// are brought to this one format first.
QImage resourceImage(const QString& path) {
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Creating the store loads six pictures, and the title and main icons read next are among them, as
// the count then rises by one for the gray archive icon alone. The second request for that icon
// returns the same object, so equal addresses show that nothing was loaded or copied again.
TEST(BrowserPixmaps, SlotsLoadOnceFromTheirResources) {
    BrowserStyle::initFor(96, 1.0);
    BrowserPixmaps store;
    const int afterCreation = store.loadCount();
    EXPECT_EQ(afterCreation, 6);
    EXPECT_EQ(store.titleMinimize().size(), QSize(23, 19));
    EXPECT_EQ(store.mainIcon().size(), QSize(256, 256));
    const QPixmap& rar = store.fileIcon(FileIconKind::Rar, true);
    const QPixmap& again = store.fileIcon(FileIconKind::Rar, true);
    EXPECT_EQ(&rar, &again);
    EXPECT_EQ(store.loadCount(), afterCreation + 1);
    EXPECT_EQ(rar.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              resourceImage(QStringLiteral(":/art/overview_icon_file_rar_gray.png")));
    EXPECT_EQ(store.fileIcon(FileIconKind::Rar, false).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              resourceImage(QStringLiteral(":/art/overview_icon_file_rar.png")));
    EXPECT_EQ(store.removeIcon().size(), QSize(12, 12));
    EXPECT_EQ(store.webFileEmpty().size(), QSize(214, 214));
}

// QPixmap::size() counts device pixels, not layout units: the 96 x 96 icon with ratio 2.0 takes up
// 48 x 48 in a widget.
TEST(BrowserPixmaps, RetinaLoadsTheDoubleFilesWithTheRatio) {
    BrowserStyle::initFor(96, 2.0);
    BrowserPixmaps store;
    EXPECT_EQ(store.titleClose().size(), QSize(47, 38));
    EXPECT_DOUBLE_EQ(store.titleClose().devicePixelRatio(), 2.0);
    EXPECT_EQ(store.fileIcon(FileIconKind::Pdf, false).size(), QSize(96, 96));
    EXPECT_DOUBLE_EQ(store.fileIcon(FileIconKind::Pdf, false).devicePixelRatio(), 2.0);
}

// Without a pixel ratio the picture itself is resized: 48 becomes 72 at 150 %, and a width of 23
// becomes 34.5 and is rounded down to 34, as scaled() does with lengths.
TEST(BrowserPixmaps, AwayFromFullScaleThePicturesAreScaled) {
    BrowserStyle::initFor(144, 1.0);
    BrowserPixmaps store;
    EXPECT_EQ(store.fileIcon(FileIconKind::Word, false).size(), QSize(72, 72));
    EXPECT_EQ(store.titleMinimize().width(), 34);
    EXPECT_DOUBLE_EQ(store.titleMinimize().devicePixelRatio(), 1.0);
}

TEST(BrowserPixmaps, AReplacedPictureStaysValidForWhoeverHoldsIt) {
    BrowserStyle::initFor(96, 1.0);
    BrowserPixmaps store;
    // This is a reference into the store, kept across the replacement below on purpose. The setter
    // must neither overwrite nor free the old picture, or size() would report 30 x 30 or read
    // freed memory.
    const QPixmap& old = store.titleLogo();
    const QSize oldSize = old.size();
    QPixmap replacement(30, 30);
    replacement.fill(Qt::red);
    store.setTitleLogo(adaptPixmapToScreen(replacement));
    EXPECT_EQ(store.titleLogo().size(), QSize(30, 30));
    EXPECT_EQ(old.size(), oldSize);
    // Undecodable picture data ends as a null picture that is stored all the same.
    store.setMainIcon(adaptPixmapToScreen(QPixmap()));
    EXPECT_TRUE(store.mainIcon().isNull());
}

}  // namespace
