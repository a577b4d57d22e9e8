// Flat, link, iconed, image and box buttons: sizes, fitted fonts and which
// state changes fade and which show at once.
#include "core/text_measure.h"
#include "gui/box_button.h"
#include "gui/flat_button.h"
#include "gui/iconed_button.h"
#include "gui/image_button.h"
#include "gui/link_button.h"
#include "gui_test_support.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <gtest/gtest.h>

namespace {

// The three colours lie far apart, so a blend caught in the middle of a fade equals none of them.
const QColor kRest(10, 10, 10), kOver(100, 100, 100), kDown(200, 200, 200);

// The sign of width picks the sizing rule of a FlatButton, so tests pass 0, a negative or a
// positive number. With the duration of 100, a tick of 50 lands in the middle of a fade. One font
// serves both rest and hover, so only the background tells the states apart.
FlatButtonStyle flatStyle(double width) {
    FlatButtonStyle st = historyFileButton;
    st.width = width;
    st.height = 30;
    st.duration = 100;
    st.font = st.overFont = StyleFont(16, 0, 0);
    st.bgColor = StyleColor(kRest);
    st.overBgColor = StyleColor(kOver);
    st.downBgColor = StyleColor(kDown);
    st.color = st.overColor = st.downColor = StyleColor(0, 0, 0);
    return st;
}

class Buttons : public ::testing::Test {
protected:
    void SetUp() override { startGuiAt(k100); }
    // Expected widths are measured with the font in use instead of written as pixel counts, so the
    // checks hold whatever font the machine supplies.
    static int width(const QString &text, const StyleFont &font) { return App::textWidth(text, font->font); }
};

TEST_F(Buttons, FlatButtonWidthRules) {
    const FlatButtonStyle zero = flatStyle(0), minus = flatStyle(-10), fixed = flatStyle(120);
    const int fontHeight = zero.font->height;
    const QString text = QStringLiteral("Send");
    // With width 0 the padding is the height minus the font height, so an empty text leaves just
    // that padding.
    EXPECT_EQ(FlatButton(nullptr, QString(), zero).width(), 30 - fontHeight);
    EXPECT_EQ(FlatButton(nullptr, text, zero).width(), width(text, zero.font) + 30 - fontHeight);
    // A negative width is padding added to the text: -10 gives the text width plus 10. A positive
    // one is the whole width and ignores the text.
    EXPECT_EQ(FlatButton(nullptr, text, minus).width(), width(text, minus.font) + 10);
    EXPECT_EQ(FlatButton(nullptr, text, fixed).size(), QSize(120, 30));

    // setWidth changes the width; a later setText goes back to the rule the
    // button was built with.
    FlatButton button(nullptr, text, minus);
    button.setWidth(200);
    EXPECT_EQ(button.width(), 200);
    button.setText(QStringLiteral("Send all"));
    EXPECT_EQ(button.width(), width(QStringLiteral("Send all"), minus.font) + 10);
    // With a fixed width resizeToText keeps what setWidth stored.
    FlatButton fixedButton(nullptr, text, fixed);
    fixedButton.setWidth(90);
    fixedButton.resizeToText();
    EXPECT_EQ(fixedButton.width(), 90);
}

TEST_F(Buttons, AutomaticFontShrinksToFitDownToTheMinimum) {
    FlatButton button(nullptr, QStringLiteral("x"), flatStyle(120));
    // The first argument is padding and the text is a sample to measure, which need not be the
    // button's own. This sample fits at no size, so the search stops at the minimum; "ok" fits at
    // once and keeps the style's 16. Padding 0 drops the fitted font, leaving it null.
    button.setAutoFontSize(10, QStringLiteral("A text that never fits into one hundred and twenty pixels"));
    ASSERT_FALSE(button.autoFont().isNull());
    EXPECT_EQ(button.autoFont()->size, int(minFittedFontSize));
    button.setAutoFontSize(10, QStringLiteral("ok"));
    EXPECT_EQ(button.autoFont()->size, 16);
    button.setAutoFontSize(0, QString());
    EXPECT_TRUE(button.autoFont().isNull());
}

TEST_F(Buttons, PressShowsAtOnceHoverFades) {
    ManualClock clock;
    FlatButton button(nullptr, QStringLiteral("Go"), flatStyle(100));
    Pointer::enter(&button);
    // Entering only starts the fade; the colour cannot move before the clock ticks.
    EXPECT_EQ(button.currentBgColor(), kRest); // hover fades
    clock.tick(50);
    EXPECT_NE(button.currentBgColor(), kRest);
    EXPECT_NE(button.currentBgColor(), kOver);
    // The press comes while the hover fade is halfway, so it has to replace a running fade and not
    // just a settled colour.
    Pointer::press(&button, {5, 5});
    EXPECT_EQ(button.currentBgColor(), kDown); // press is immediate
    // Dragging out while pressed fades to the rest colours (down without
    // over), and the release there shows them at once.
    Pointer::move(&button, {500, 5}, Qt::LeftButton);
    clock.tick(50);
    EXPECT_NE(button.currentBgColor(), kDown);
    EXPECT_NE(button.currentBgColor(), kRest);
    // Half of the fade to rest is still to run here. The release must end it, which the empty list
    // of running animations confirms, instead of leaving it to later ticks.
    Pointer::release(&button, {500, 5});
    EXPECT_EQ(button.currentBgColor(), kRest);
    EXPECT_EQ(clock.manager().runningCount(), 0);
    // The strip is painted in the current colour.
    EXPECT_EQ(dominantColor(&button), kRest);
}

TEST_F(Buttons, IconedButtonWithoutDurationFinishesAtTheFirstStep) {
    ManualClock clock;
    IconButtonStyle st = chatReplyCancelButton;
    // The tick below is 0.1, a tenth of this duration, yet the opacity must already be at its end
    // value with nothing left running. A duration of 1 thus acts as no fade at all.
    st.duration = 1;
    st.opacity = 0.5;
    st.overOpacity = 1;
    IconedButton button(nullptr, st);
    Pointer::enter(&button);
    EXPECT_EQ(button.currentOpacity(), 0.5);
    clock.tick(0.1);
    EXPECT_EQ(button.currentOpacity(), 1);
    EXPECT_EQ(clock.manager().runningCount(), 0);
}

TEST_F(Buttons, BoxButtonShortensATextTooWideAndCentresIt) {
    BoxButtonStyle st = boxLabelsButton;
    st.width = 60;
    const QString full = QStringLiteral("A button text far too long for sixty pixels");
    BoxButton button(nullptr, full, st);
    EXPECT_EQ(button.width(), 60);
    // The shown text is kept as the reference: setting it again must not shorten it further, and
    // setting the full text again must arrive at the same result.
    const QString shown = button.text();
    EXPECT_NE(shown, full);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    button.setText(shown); // the shown text already: nothing
    EXPECT_EQ(button.text(), shown);
    button.setText(full);
    EXPECT_EQ(button.text(), shown);

    // Hover fades the rounded background in; a press jumps.
    ManualClock clock;
    Pointer::enter(&button);
    EXPECT_EQ(button.overOpacity(), 0);
    // Half the duration leaves the opacity strictly between 0 and 1, so the press that follows has
    // a visible distance to jump.
    clock.tick(st.duration / 2);
    EXPECT_GT(button.overOpacity(), 0);
    EXPECT_LT(button.overOpacity(), 1);
    Pointer::press(&button, {5, 5});
    EXPECT_EQ(button.overOpacity(), 1);
    EXPECT_FALSE(grabWidget(&button).isNull());
}

TEST_F(Buttons, LinkAndImageButtons) {
    LinkButtonStyle st = dialogsAddressLink;
    st.color = StyleColor(kRest);
    st.overColor = StyleColor(kOver);
    st.downColor = StyleColor(kDown);
    LinkButton link(nullptr, QStringLiteral("link"), st);
    // A link has no padding: its size is the text width by the font height.
    EXPECT_EQ(link.size(), QSize(App::textWidth(QStringLiteral("link"), st.font->font), st.font->height));
    Pointer::enter(&link);
    Pointer::press(&link, {1, 1});
    Pointer::move(&link, {500, 1}, Qt::LeftButton);
    // The button is still held when the pointer leaves, so the pressed state outlives the hover
    // state.
    Pointer::leave(&link);
    // Pressed and outside: still the pressed colour.
    const QImage image = grabWidget(&link).toImage();
    bool sawDown = false;
    for (int y = 0; y < image.height() && !sawDown; ++y) {
        for (int x = 0; x < image.width() && !sawDown; ++x) {
            // Smoothed glyph edges blend with the background, so one pixel of the exact colour is
            // enough and both loops stop at it.
            sawDown = image.pixelColor(x, y).rgb() == kDown.rgb();
        }
    }
    EXPECT_TRUE(sawDown);

    QPixmap picture(20, 10);
    picture.fill(Qt::red);
    ImageButton imageButton(nullptr, picture);
    EXPECT_EQ(imageButton.size(), QSize(20, 10));
    // The button follows its picture in size, so a null pixmap shrinks it to nothing.
    imageButton.setImage(QPixmap());
    EXPECT_EQ(imageButton.size(), QSize(0, 0));
}

} // namespace
