// Colour and font handles, their caches, and copying of style records.
#include "style/style_aliases.h"
#include "style/style_color.h"
#include "style/style_font.h"
#include "style/style_geometry.h"
#include "style/style_records.h"
#include "style/style_screen.h"
#include "style/style_shutdown.h"
#include "style/style_startup.h"
#include "style/style_transitions.h"

#include "style_test_support.h"
#include "support/test_environment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

TEST(StyleValues, ColoursAndFontsShareOneCacheEntryPerValue) {
    startStylesAt(k100);

    const StyleColor bytes(255, 255, 255, 0);
    const StyleColor fromQColor(QColor(255, 255, 255, 0));
    // Compares the data pointers, not the colours: equal values built in two ways must lead to the
    // same entry.
    EXPECT_EQ(bytes.data(), fromQColor.data());
    EXPECT_FALSE(bytes.ownsData());
    EXPECT_EQ(bytes.color(), QColor(255, 255, 255, 0));
    EXPECT_EQ(bytes.brush().style(), Qt::SolidPattern);
    EXPECT_EQ(styleColorKey(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    EXPECT_TRUE(StyleColor().isNull());
    EXPECT_TRUE(StyleColor(uninitialised).isNull());
    EXPECT_FALSE(StyleColor(uninitialised).ownsData());
    EXPECT_TRUE(StyleFont(uninitialised).isNull());

    // A bold variant reached through bold() is the directly built bold font,
    // whichever comes first.
    const StyleFont regular13(13, 0, 0);
    // Here the direct font exists before bold() is called; the underline pair below takes the
    // other order.
    const StyleFont bold13(13, StyleFontBold, 0);
    EXPECT_EQ(regular13.bold(), bold13);
    const StyleFont underline15(15, 0, 0);
    const StyleFont underlined = underline15.underline();
    EXPECT_EQ(underlined, StyleFont(15, StyleFontUnderline, 0));
    // Asking a bold font for bold changes nothing, while italic() adds its flag to those already
    // set.
    EXPECT_EQ(bold13.bold(), bold13);
    EXPECT_EQ(bold13.italic()->flags, StyleFontBold | StyleFontItalic);
    // 75 and 50 are bold and normal on the weight scale of Qt 5.
    EXPECT_EQ(bold13->font.weight(), 75);
    EXPECT_EQ(regular13->font.weight(), 50);
    EXPECT_EQ(regular13->font.pixelSize(), 13);
    EXPECT_EQ(regular13->font.family(), QStringLiteral("Microsoft YaHei"));
    // The flags take the low three bits and the size starts above them: 13 * 8 + 1 = 105.
    EXPECT_EQ(styleFontKey(13, 1, 0), (13u << 3) | 1u);
    // The family index starts ten bits above the size: (1024 + 13) * 8 = 8296.
    EXPECT_EQ(styleFontKey(13, 0, 1), ((1u << 10 | 13u) << 3));

    // Family registration by name: the interface family is 0, a new one is
    // appended.
    EXPECT_EQ(StyleFont(13, QStringLiteral("Microsoft YaHei"))->family, 0);
    // Counted at run time, since the list may already hold more than the interface family. The
    // next index equals the old count, provided the new name is not registered yet.
    const int families = styleFontFamilies().size();
    EXPECT_EQ(StyleFont(13, QStringLiteral("DejaVu Sans Mono"))->family, families);
    EXPECT_EQ(styleFontFamilies().size(), families + 1);
    // Another size of a known family must find the existing index and not append a second one.
    EXPECT_EQ(StyleFont(14, QStringLiteral("DejaVu Sans Mono"))->family, families);
}

TEST(StyleValues, RecordCopiesShareTheirColoursAndFonts) {
    startStylesAt(k100);
    const FlatButtonStyle copy = historyFileButton;
    EXPECT_EQ(copy.bgColor.data(), historyFileButton.bgColor.data());
    EXPECT_EQ(copy.font, historyFileButton.font);
    FlatButtonStyle assigned;
    assigned = copy;
    EXPECT_EQ(assigned.overColor.data(), historyFileButton.overColor.data());
    EXPECT_EQ(assigned.width, -28);
}

TEST(StyleValues, DestroyStylesEmptiesTheCachesAndStartUpRefillsThem) {
    startStylesAt(k100);
    destroyStyles();
    startStylesAt(k100);
    EXPECT_EQ(baseWhite.color(), QColor(255, 255, 255));
    EXPECT_EQ(baseFont->size, 13);
}

TEST(StyleValues, TransitionsMoveFromStartToDelta) {
    struct Case {
        AnimTransition transition;
        double half;
    };
    // Halfway, the circular curves follow from sqrt(1 - 0.5 * 0.5): about 1.34 of 10 when easing
    // in and 8.66 when easing out.
    for (const Case &c : {Case{easeLinear, 5.}, Case{easeSineInOut, 5.}, Case{easeInCirc, 10. * (1 - std::sqrt(0.75))},
                          Case{easeOutCirc, 10. * std::sqrt(0.75)}}) {
        EXPECT_DOUBLE_EQ(c.transition(10., 0.), 0.);
        // The middle values come from roots and trigonometry, so they get a tolerance; the two
        // ends are held to a few units in the last place.
        EXPECT_NEAR(c.transition(10., 0.5), c.half, 1e-9);
        EXPECT_DOUBLE_EQ(c.transition(10., 1.), 10.);
    }
}

TEST(StyleValues, ToolkitNamesAreTheTableConstants) {
    startStylesAt(k100);
    // Equal addresses show that both names mean one object, so a change through one is seen
    // through the other. Equal values would not prove that.
    EXPECT_EQ(&minFittedFontSize, &flatButtonMinFontSize);
    EXPECT_EQ(&retinaMode, &retinaFlag);
    EXPECT_EQ(&defaultRadiobuttonStyle, &radiobuttonDefault);
    EXPECT_EQ(transparentColor.color(), QColor(255, 255, 255, 0));
    EXPECT_EQ(whiteColor.color(), QColor(255, 255, 255, 255));
    // The default input field the masked inputs use: border 1, active border
    // 2, 120 ms, height 32, placeholder shift 50, left and top aligned.
    EXPECT_EQ(defaultInputFieldStyle.border, 1);
    EXPECT_EQ(defaultInputFieldStyle.borderActive, 2);
    EXPECT_EQ(defaultInputFieldStyle.duration, 120);
    EXPECT_EQ(defaultInputFieldStyle.height, 32);
    EXPECT_EQ(defaultInputFieldStyle.placeholderShift, 50);
    EXPECT_EQ(defaultInputFieldStyle.textAlign, int(Qt::AlignLeft | Qt::AlignTop));
    EXPECT_EQ(defaultInputFieldStyle.placeholderAlign, int(Qt::AlignLeft | Qt::AlignTop));
}

TEST(StyleValues, StartUpLiteralsAndTheFreeStandInOfTheInterfaceFamily) {
    EXPECT_EQ(styleResourceLiteral(StyleResource::FontFamily), QStringLiteral("Microsoft YaHei"));
    EXPECT_EQ(styleResourceLiteral(StyleResource::Sprite125), QStringLiteral(":/gui/art/sprite_125x.png"));
    EXPECT_EQ(styleResourceLiteral(StyleResource::Sprite150), QStringLiteral(":/gui/art/sprite_150x.png"));
    EXPECT_EQ(styleResourceLiteral(StyleResource::Sprite200), QStringLiteral(":/gui/art/sprite_200x.png"));

    // The family cannot be shipped; the fontconfig file in the resources
    // must hand the name to the first free fallback.
    QProcess match;
    // Starts from the full system environment so that fc-match is still found through PATH; only
    // the child process sees the changed FONTCONFIG_FILE.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"),
                       TestEnvironment::sourceDir() + QStringLiteral("/src/resources/fonts/tarnovelix-fonts.conf"));
    match.setProcessEnvironment(environment);
    // The format prints just the first family name with no line end, so the output can be compared
    // whole.
    match.start(QStringLiteral("fc-match"),
                {QStringLiteral("--format=%{family[0]}"), styleResourceLiteral(StyleResource::FontFamily)});
    // Stops the test here, because the exit code and output mean nothing unless the program ran to
    // its end. A program that could not be started also ends up here.
    ASSERT_TRUE(match.waitForFinished(10000)) << match.errorString().toStdString();
    EXPECT_EQ(match.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(match.readAllStandardOutput()), QStringLiteral("WenQuanYi Micro Hei"));
}

TEST(StyleValues, SpriteSizesInInterfacePixels) {
    struct Case {
        int factor;
        QRect sprite;
        QSize logical;
        QRect centred; // in QRect(10, 20, 100, 50), then in QRect(0, 0, 10, 10)
        QPoint cramped;
    };
    // The last row traced: 37 x 5 at factor 2 is 18.5 x 2.5, rounded to 19 x 3. Centred in the
    // large rectangle, x is 10 + (100 - 19) / 2 = 50 and y is 20 + (50 - 3) / 2 = 43. In the small
    // one, (10 - 19) / 2 is cut to -4 and (10 - 3) / 2 to 3.
    const Case cases[] = {
        {1, QRect(5, 5, 19, 19), QSize(19, 19), QRect(50, 35, 19, 19), QPoint(-4, -4)},
        {2, QRect(5, 5, 38, 38), QSize(19, 19), QRect(50, 35, 19, 19), QPoint(-4, -4)},
        // Halves round away from zero; negative offsets truncate toward it.
        {2, QRect(0, 0, 37, 5), QSize(19, 3), QRect(50, 43, 19, 3), QPoint(-4, 3)},
    };
    for (const Case &c : cases) {
        // The functions under test read this global, so setting it is enough and no style start-up
        // is needed.
        intRetinaFactor = c.factor;
        EXPECT_EQ(logicalSize(c.sprite), c.logical) << c.factor;
        EXPECT_EQ(centerRect(QRect(10, 20, 100, 50), c.sprite), c.centred) << c.factor;
        EXPECT_EQ(centerRect(QRect(0, 0, 10, 10), c.sprite).topLeft(), c.cramped) << c.factor;
    }
    // Later tests share the global, so the plain factor is put back.
    intRetinaFactor = 1;
}
