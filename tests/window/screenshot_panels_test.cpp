// The capture's toolbar and option panels offscreen: one tool at a time,
// each drawing tool with its own pen, the widths, the swatches and the text
// sizes, and where the panels go.
#include "screenshot_fixture.h"

#include "painting/scaled.h"
#include "window/screenshot_editor.h"
#include "window/screenshot_panels.h"

#include <QComboBox>

namespace {

class ScreenShotPanelsTest : public ScreenShotTest {
protected:
    // The corners are inclusive, so this spans 300 x 100 pixels: columns 400 to 699 and rows 100
    // to 199.
    ScreenShotPart* selected() { return openSelected({400, 100}, {699, 199}); }
};

TEST_F(ScreenShotPanelsTest, ANewToolSwitchesTheOldOneOffFirstAndAClickOnTheCheckedOneLeavesNone) {
    ScreenShotPart* part = selected();
    ScreenShotBar* bar = part->bar();
    QStringList heard;
    QObject::connect(bar, &ScreenShotBar::shotRect, [&](bool on) { heard << QStringLiteral("rect %1").arg(on); });
    QObject::connect(bar, &ScreenShotBar::shotPainting, [&](bool on) { heard << QStringLiteral("pen %1").arg(on); });
    bar->rectButton()->click();
    bar->penButton()->click();
    // The order matters as much as the content: the old tool reports off before the new one
    // reports on, so a listener does not see two tools on at once.
    EXPECT_EQ(heard, (QStringList{"rect 1", "rect 0", "pen 1"}));
    EXPECT_FALSE(bar->rectButton()->isChecked());
    EXPECT_TRUE(part->isDrawing());
    EXPECT_TRUE(part->paintPanel()->isVisible());

    heard.clear();
    // This second click on the checked button must uncheck it and select no replacement, which the
    // loop below confirms for the four tools.
    bar->penButton()->click();
    EXPECT_EQ(heard, QStringList{"pen 0"});
    EXPECT_FALSE(part->isDrawing());
    EXPECT_TRUE(part->paintPanel()->isHidden());
    for (IconButton* tool : {bar->penButton(), bar->rectButton(), bar->ellipseButton(), bar->textButton()}) {
        EXPECT_FALSE(tool->isChecked());
    }
}

TEST_F(ScreenShotPanelsTest, EachDrawingToolKeepsItsOwnColourAndWidth) {
    ScreenShotPart* part = selected();
    ScreenShotPaint* panel = part->paintPanel();
    part->bar()->penButton()->click();
    panel->palette()->colorButton(7)->click();
    panel->bigDot()->click();
    EXPECT_EQ(part->penPen().color(), shotPalette().at(7));
    EXPECT_EQ(part->penPen().width(), App::scaled(8));

    part->bar()->rectButton()->click();
    // Switching tools repoints the shared panel at the rectangle's pen. Colour 7 and the big dot
    // chosen for the pen tool must not carry over, so the width is still the scaled 2.
    EXPECT_EQ(panel->palette()->swatch()->color(), part->rectPen().color());
    EXPECT_NE(part->rectPen().color(), part->penPen().color());
    EXPECT_TRUE(panel->smallDot()->isChecked());
    EXPECT_EQ(part->rectPen().width(), App::scaled(2));

    part->bar()->penButton()->click();
    EXPECT_EQ(panel->palette()->swatch()->color(), shotPalette().at(7));
    EXPECT_TRUE(panel->bigDot()->isChecked());
}

TEST_F(ScreenShotPanelsTest, AWidthOtherThanTheSmallAndMiddleOnesShowsTheBigDot) {
    QPen first;
    ScreenShotPaint panel(nullptr, &first);
    // The last two widths match neither the small nor the middle dot. Even 1, thinner than the
    // small dot, shows the big one: the choice is a fallback, not the nearest width.
    for (int width : {App::scaled(2), App::scaled(4), App::scaled(8), 7, 1}) {
        QPen pen(Qt::red, width);
        panel.setPen(&pen);
        DotButton* expected = width == App::scaled(2)   ? panel.smallDot()
                              : width == App::scaled(4) ? panel.middleDot()
                                                        : panel.bigDot();
        EXPECT_TRUE(expected->isChecked()) << width;
        // Showing the width leaves it as it is.
        EXPECT_EQ(pen.width(), width);
    }
}

TEST_F(ScreenShotPanelsTest, OnlyTheWhiteSwatchIsOutlined) {
    QPen pen;
    ScreenShotText panel(nullptr, &pen);
    PaletteGrid* grid = panel.palette();
    ASSERT_EQ(grid->colorCount(), 10);
    for (int i = 0; i < grid->colorCount(); ++i) {
        ColorButton* swatch = grid->colorButton(i);
        // An outline shows as a corner pixel that differs from the middle one. The two must differ
        // for white and match for the other colours, so a missing outline and a superfluous one
        // both fail.
        const QImage picture = swatch->grab().toImage();
        const QColor corner = picture.pixelColor(0, 0);
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        EXPECT_EQ(middle, swatch->color()) << i;
        EXPECT_EQ(corner != middle, swatch->color() == QColor(Qt::white)) << i;
    }
}

TEST_F(ScreenShotPanelsTest, TheSizeListRunsFromNineToNinetySixAtTheInterfaceScale) {
    for (int scale : {1, 4}) {
        // The pen and the panel are made after this call because App::scaled depends on the scale
        // it sets.
        start(scale);
        QPen pen(Qt::red, App::scaled(14));
        ScreenShotText panel(nullptr, &pen);
        QComboBox* sizes = panel.sizeList();
        // Index 3 holds 12, three single steps above 9. Single steps throughout would put only 54
        // at index 45, so reaching 96 there means the list takes wider steps further on.
        ASSERT_EQ(sizes->count(), 46);
        EXPECT_EQ(sizes->itemText(0), QString::number(App::scaled(9)));
        EXPECT_EQ(sizes->itemText(3), QString::number(App::scaled(12)));
        EXPECT_EQ(sizes->itemText(45), QString::number(App::scaled(96)));
        EXPECT_EQ(sizes->currentText(), QString::number(App::scaled(14)));
    }
}

TEST_F(ScreenShotPanelsTest, TheTextPanelRecoloursAndResizesTheWholeBoxBeingEdited) {
    ScreenShotPart* part = selected();
    part->bar()->textButton()->click();
    ScreenShotText* panel = part->textPanel();
    EXPECT_TRUE(panel->isVisible());
    // With the text tool on, a press inside the selection opens the text box that the panel then
    // edits.
    Pointer::press(part, {420, 120});
    ScreenShotEditor* box = part->currentText();
    ASSERT_NE(box, nullptr);
    box->insertPlainText(QStringLiteral("two words"));

    panel->palette()->colorButton(5)->click();
    panel->sizeList()->setCurrentText(QStringLiteral("30"));
    QTextCursor cursor(box->document());
    // The text has nine characters. Each turn selects one of them, and clearSelection() keeps the
    // position, so the next move starts from there. Checking character by character catches a
    // format applied only at the cursor or to one word.
    for (int i = 0; i < 9; ++i) {
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        EXPECT_EQ(cursor.charFormat().foreground().color(), shotPalette().at(5)) << i;
        EXPECT_EQ(int(cursor.charFormat().fontPointSize()), 30) << i;
        cursor.clearSelection();
    }
    EXPECT_GE(box->height(), 90);
}

TEST_F(ScreenShotPanelsTest, APanelGoesUnderTheBarOrOverItWhenTheBarIsAbove) {
    ScreenShotPart* part = selected();
    ScreenShotBar* bar = part->bar();
    bar->ellipseButton()->click();
    QWidget* panel = part->paintPanel();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar at y 200 and 40
    // high has bottom() 239, and the gap is counted from 240.
    EXPECT_EQ(panel->y(), bar->geometry().bottom() + 1 + gap());
    EXPECT_EQ(panel->x(), bar->x() + bar->ellipseButton()->geometry().right() + 1);

    // Row 198 lies at the selection's lower edge, so this drag stretches it to 5 pixels above the
    // window's end. That leaves no room below for the bar, which moves above, and the open panel
    // has to follow it.
    select(part, {550, 198}, {550, part->height() - 5});
    ASSERT_TRUE(part->toolbarAbove());
    EXPECT_EQ(panel->geometry().bottom() + 1, bar->y() - gap());
}

}  // namespace
