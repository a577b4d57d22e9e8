// The scaling rule, sprite rectangles and what the start-up leaves behind at
// every scale and on a high-density screen.
#include "style/sprite_rect.h"
#include "style/style_catalog.h"
#include "style/style_scaling.h"
#include "style/style_screen.h"
#include "style/style_startup.h"

#include "style_test_support.h"

#include <gtest/gtest.h>

TEST(StyleScaling, WorkedValuesOfTheRule) {
    // Each row holds one value at 100, 125, 150 and 200 %. Results go to the nearest whole number
    // and exact halves go towards zero: 3 at 125 % is 3.75 and gives 4, 46 is 57.5 and gives 57,
    // and -2 is -2.5 and gives -2.
    const int table[][4] = {
        {1, 1, 1, 2},     {2, 2, 3, 4},     {3, 4, 4, 6},       {5, 6, 7, 10},   {13, 16, 19, 26},
        {19, 24, 28, 38}, {46, 57, 69, 92}, {-1, -1, -1, -2},   {-2, -2, -3, -4}, {-4, -5, -6, -8},
        {0, 0, 0, 0},     {396, 495, 594, 792}, {480, 600, 720, 960},
    };
    for (const auto &row : table) {
        EXPECT_EQ(scaleStyleValue(row[0], 1), row[0]);
        for (int scale = 2; scale <= 4; ++scale) {
            EXPECT_EQ(scaleStyleValue(row[0], scale), row[scale - 1]) << row[0] << " at scale " << scale;
        }
    }
    EXPECT_EQ(scaleStyleMargins(-2, -1, -2, -1, 2), QMargins(-2, -1, -2, -1));
    // Each side is rounded on its own: -2 gives -3 exactly, while -1 is -1.5 and gives -1.
    EXPECT_EQ(scaleStyleMargins(-2, -1, -2, -1, 3), QMargins(-3, -1, -3, -1));
    EXPECT_EQ(scaleStyleMargins(-2, -1, -2, -1, 4), QMargins(-4, -2, -4, -2));
    EXPECT_EQ(scaleStylePoint(0, -4, 2), QPoint(0, -5));
    EXPECT_EQ(scaleStylePoint(0, -4, 3), QPoint(0, -6));
    EXPECT_EQ(scaleStylePoint(0, -4, 4), QPoint(0, -8));
}

TEST(StyleScaling, SpriteRectanglesPerSheetAndDirection) {
    struct Case {
        int scale;
        bool rightToLeft;
        QRect expected;
        int sheetWidth;
    };
    // Rectangles built from two points include both corners, so 209 to 227 is 19 wide. Position
    // and size are scaled separately: at 150 % x is 313.5 and gives 313, and the width is 28.5 and
    // gives 28. Right to left, x counts from the other edge: 396 - 209 - 19 = 168.
    const Case cases[] = {
        {k100, false, QRect(QPoint(209, 46), QPoint(227, 64)), 396},
        {k100, true, QRect(QPoint(168, 46), QPoint(186, 64)), 396},
        {k125, false, QRect(QPoint(261, 57), QPoint(284, 80)), 495},
        {k150, false, QRect(313, 69, 28, 28), 594},
        {k200, false, QRect(418, 92, 38, 38), 792},
        {kHighDensity, false, QRect(418, 92, 38, 38), 792},
        {k200, true, QRect(792 - 418 - 38, 92, 38, 38), 792},
    };
    for (const Case &c : cases) {
        // Has to come before the call below, which is given neither the direction nor the sheet
        // width and depends on what the start set.
        startStylesAt(c.scale, c.rightToLeft);
        const int spriteScale = c.scale == kHighDensity ? 4 : c.scale;
        EXPECT_EQ(scaleStyleSprite(209, 46, 19, 19, spriteScale), c.expected) << c.scale << " rtl " << c.rightToLeft;
        EXPECT_EQ(styleSpriteWidth, c.sheetWidth);
    }
    startStylesAt(k100);
}

TEST(StyleStartUp, EveryScaleLeavesCompleteTables) {
    struct Case {
        int scale;
        int interfaceScale;
        const char *sheet;
        int font13;
        QRect dialogsFilterIcon;
    };
    // dialogsFilter holds the composite example: sprite 227, 21, 24, 24,
    // point 6, 5 and margins 2, 0, 2, 0 at 100 %.
    const Case cases[] = {
        {k100, 1, ":/gui/art/sprite.png", 13, QRect(227, 21, 24, 24)},
        {k125, 2, ":/gui/art/sprite_125x.png", 16, QRect(284, 26, 30, 30)},
        {k150, 3, ":/gui/art/sprite_150x.png", 19, QRect(340, 31, 36, 36)},
        {k200, 4, ":/gui/art/sprite_200x.png", 26, QRect(454, 42, 48, 48)},
        {kHighDensity, 1, ":/gui/art/sprite_200x.png", 13, QRect(454, 42, 48, 48)},
    };
    for (const Case &c : cases) {
        startStylesAt(c.scale);
        if (c.scale == kHighDensity) {
            // A configured 150 % gives way to the high-density screen.
            configuredScale = 3;
            // Started a second time so that the configured value is really taken into account; the
            // expected interface scale is still 1.
            startStyles();
        }
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(interfaceScale(), c.interfaceScale);
        EXPECT_EQ(styleSpritePath, QLatin1String(c.sheet));
        EXPECT_EQ(styleFontFamilies().value(0), QStringLiteral("Microsoft YaHei"));
        EXPECT_EQ(baseFont->size, c.font13);
        EXPECT_EQ(dialogsFilter.iconSprite, c.dialogsFilterIcon);
        // Sizes and positions follow the interface scale, while sprites follow the sheet. The two
        // differ only on a high-density screen, with 1 for values and 4 for sprites.
        const int valueScale = c.interfaceScale;
        EXPECT_EQ(dialogsFilter.iconPos, scaleStylePoint(6, 5, valueScale));
        EXPECT_EQ(dialogsFilter.placeholderPos, scaleStylePoint(2, 0, valueScale));
        EXPECT_EQ(historyMsgPadding, scaleStyleMargins(13, 7, 13, 8, valueScale));
        // Durations and opacities are no lengths and stay the same at every scale.
        EXPECT_EQ(chatHistoryToEndButton.duration, 150);
        EXPECT_EQ(chatHistoryToEndButton.opacity, 0.78);

        for (const StyleColorEntry &e : styleColorCatalog()) {
            EXPECT_FALSE(e.color->isNull()) << e.name;
        }
        for (const StyleFontEntry &e : styleFontCatalog()) {
            // Ends the test on a null font, because the next lines read through it.
            ASSERT_FALSE(e.font->isNull()) << e.name;
            EXPECT_EQ((*e.font)->family, 0) << e.name;
            EXPECT_EQ((*e.font)->size, scaleStyleValue(e.size, valueScale)) << e.name;
            EXPECT_EQ((*e.font)->flags, e.flags) << e.name;
        }
        const int spriteScale = c.scale == kHighDensity ? 4 : c.scale;
        for (const StyleSpriteEntry &e : styleSpriteCatalog()) {
            // The catalogue keeps the 100 % numbers beside a pointer to the live rectangle, so
            // each rectangle is worked out again here and compared.
            EXPECT_EQ(*e.rect, scaleStyleSprite(e.x, e.y, e.width, e.height, spriteScale)) << e.name;
        }
    }
    startStylesAt(k100);
}

TEST(StyleStartUp, ScreenFactsDecideTheScale) {
    struct Case {
        double dpi;
        int scale;
    };
    // With 96 DPI as 100 %, the limits lie midway between two scales, and the midpoint itself
    // stays with the lower one: 108 is 112.5 %, 132 is 137.5 % and 168 is 175 %.
    for (const Case &c : {Case{96, 1}, Case{108, 1}, Case{108.5, 2}, Case{120, 2}, Case{132, 2}, Case{144, 3},
                          Case{168, 3}, Case{169, 4}, Case{192, 4}}) {
        EXPECT_EQ(screenScaleForDpi(c.dpi), c.scale) << c.dpi;
    }
    EXPECT_EQ(acceptedConfiguredScale(3, 0, false), 3);
    EXPECT_EQ(acceptedConfiguredScale(3, 0, true), 1);
    // Zero is accepted as it stands, whereas 5 and -1 are out of range and give way to the second
    // argument.
    EXPECT_EQ(acceptedConfiguredScale(0, 2, false), 0);
    EXPECT_EQ(acceptedConfiguredScale(5, 2, false), 2);
    EXPECT_EQ(acceptedConfiguredScale(-1, 2, false), 2);

    struct Facts {
        double dpi;
        double ratio;
        bool highDensity;
        int screen;
        int configured;
        int intFactor;
    };
    // A fractional ratio would put the 200 % sheet under a 1.5 pixel ratio
    // while layout divides by 1; it runs at its DPI scale instead. Above 2
    // the sheet's pixel ratio is the whole ratio that layout divides by.
    for (const Facts &f : {Facts{96, 1., false, 1, 0, 1}, Facts{144, 1., false, 3, 0, 1},
                           Facts{96, 2., true, 1, 1, 2}, Facts{192, 2., true, 4, 1, 2},
                           Facts{144, 1.5, false, 3, 0, 1}, Facts{120, 1.25, false, 2, 0, 1},
                           Facts{96, 2.5, true, 1, 1, 2}, Facts{96, 3., true, 1, 1, 3}}) {
        // A high-density row leaves 1 here, which would carry over into the next row.
        configuredScale = 0;
        EXPECT_EQ(applyScreenFacts(f.dpi, f.ratio), f.highDensity) << f.dpi << " " << f.ratio;
        EXPECT_EQ(screenScale, f.screen);
        EXPECT_EQ(configuredScale, f.configured);
        EXPECT_EQ(intRetinaFactor, f.intFactor);
        // The factor is whole even for a fractional ratio: 2.5 gives 2, and 1.5 gives 1 without
        // high density.
        EXPECT_EQ(retinaFactor, f.intFactor);
        startStyles();
        // With nothing configured the sheet follows the screen's scale, so 120 DPI gives 495. A
        // high-density screen gets the 792 sheet whatever its DPI or ratio.
        EXPECT_EQ(styleSpriteWidth, f.highDensity ? 792 : scaleStyleValue(396, f.screen));
    }
    startStylesAt(k100);
}
