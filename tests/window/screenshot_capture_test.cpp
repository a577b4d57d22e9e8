// The capture window offscreen: where a point lies against the selection,
// what a press on each part of it drags, the size label, the toolbar's
// place, moving limits, Escape and the input gate between two screens.
#include "screenshot_fixture.h"

#include "window/screenshot_bar.h"
#include "window/screenshot_geometry.h"

#include <QApplication>
#include <QPointer>

using ScreenShot::SelectionHit;

namespace {

// Points on both sides of each border pin the bands to the pixel. At 100 % a handle reaches 2 px
// either way from its corner, so 98 is a hit and 97 is not. Where a handle and an edge band
// overlap, the corner wins: (100, 100) lies on the top edge too, but counts as TopLeft.
TEST_F(ScreenShotTest, HitTestFindsCornersEdgeBandsAndInsideAtBothScales) {
    struct Case {
        int scale;
        QPoint point;
        SelectionHit hit;
    };
    // Selection (100, 100)-(299, 199). At 100 % the handles are 5 px and the
    // edge bands 2 px (the edge and one beyond it at the top and left, one
    // within at the bottom and right); at 200 % 10 px and 4 px.
    const Case cases[] = {
        {1, {100, 100}, SelectionHit::TopLeft},     {1, {98, 98}, SelectionHit::TopLeft},
        {1, {97, 100}, SelectionHit::Outside},      {1, {301, 201}, SelectionHit::BottomRight},
        {1, {299, 100}, SelectionHit::TopRight},    {1, {100, 199}, SelectionHit::BottomLeft},
        {1, {200, 99}, SelectionHit::TopEdge},      {1, {200, 100}, SelectionHit::TopEdge},
        {1, {200, 98}, SelectionHit::Outside},      {1, {200, 101}, SelectionHit::Inside},
        {1, {200, 198}, SelectionHit::BottomEdge},  {1, {200, 199}, SelectionHit::BottomEdge},
        {1, {200, 200}, SelectionHit::Outside},     {1, {99, 150}, SelectionHit::LeftEdge},
        {1, {101, 150}, SelectionHit::Inside},      {1, {299, 150}, SelectionHit::RightEdge},
        {1, {300, 150}, SelectionHit::Outside},     {1, {50, 50}, SelectionHit::Outside},
        {2, {95, 95}, SelectionHit::TopLeft},       {2, {94, 100}, SelectionHit::Outside},
        {2, {200, 98}, SelectionHit::TopEdge},      {2, {200, 101}, SelectionHit::TopEdge},
        {2, {200, 102}, SelectionHit::Inside},      {2, {98, 150}, SelectionHit::LeftEdge},
        {2, {102, 150}, SelectionHit::Inside},      {2, {297, 150}, SelectionHit::RightEdge},
        {2, {200, 197}, SelectionHit::BottomEdge},  {2, {303, 203}, SelectionHit::BottomRight},
        {2, {200, 150}, SelectionHit::Inside},
    };
    // These are the values start() takes; the table's 1 and 2 are labels of its own. The rows
    // marked 2 are the ones checked after start(4).
    for (int scale : {1, 4}) {
        start(scale);
        ScreenShotPart* part = open(0);
        select(part, {100, 100}, {299, 199});
        // The table holds only for exactly this selection, so a wrong one ends the test here.
        ASSERT_EQ(part->selection(), QRect(QPoint(100, 100), QPoint(299, 199)));
        for (const Case& c : cases) {
            if ((c.scale == 1) == (scale == 1)) {
                // Cast to int so that a mismatch prints readable numbers; an enum class has no
                // printed form of its own.
                EXPECT_EQ(int(part->hitTest(c.point)), int(c.hit)) << "scale " << scale << " point " << c.point.x()
                                                                   << "," << c.point.y();
            }
        }
    }
}

// A dragged edge or corner goes to the pointer's own position, not by the distance moved: pressed
// at y = 99 and released at 150, the top edge lies at 150. Only a press inside moves by the
// difference, here (30, -10). An edge pulled past its opposite swaps roles with it: the top
// dragged to 250 passes the bottom at 199, which gives 199 to 250.
TEST_F(ScreenShotTest, APressOnEachPartDragsItsEdgeItsCornerOrTheWholeSelection) {
    struct Case {
        const char* what;
        QPoint press;
        QPoint release;
        QRect expected;
    };
    // Selection (100, 100)-(299, 199) each time.
    const Case cases[] = {
        {"top edge keeps left and right", {200, 99}, {250, 150}, QRect(QPoint(100, 150), QPoint(299, 199))},
        {"top edge past the bottom flips", {200, 99}, {150, 250}, QRect(QPoint(100, 199), QPoint(299, 250))},
        {"bottom edge", {200, 198}, {50, 120}, QRect(QPoint(100, 100), QPoint(299, 120))},
        {"left edge keeps top and bottom", {99, 150}, {150, 10}, QRect(QPoint(150, 100), QPoint(299, 199))},
        {"right edge past the left flips", {298, 150}, {50, 170}, QRect(QPoint(50, 100), QPoint(100, 199))},
        {"top-left corner", {100, 100}, {120, 130}, QRect(QPoint(120, 130), QPoint(299, 199))},
        {"top-right corner", {299, 100}, {350, 80}, QRect(QPoint(100, 80), QPoint(350, 199))},
        {"bottom-left corner", {100, 199}, {90, 300}, QRect(QPoint(90, 100), QPoint(299, 300))},
        {"bottom-right corner past the top-left", {299, 199}, {50, 40}, QRect(QPoint(50, 40), QPoint(100, 100))},
        {"inside moves", {200, 150}, {230, 140}, QRect(QPoint(130, 90), QPoint(329, 189))},
        {"outside changes nothing", {500, 400}, {520, 450}, QRect(QPoint(100, 100), QPoint(299, 199))},
    };
    for (const Case& c : cases) {
        ScreenShotPart* part = open(0);
        select(part, {100, 100}, {299, 199});
        // The first select() makes the selection, this one is the drag under test.
        select(part, c.press, c.release);
        EXPECT_EQ(part->selection(), c.expected) << c.what;
        // The release must end the drag, or later moves would go on changing the selection.
        EXPECT_EQ(part->drag(), ScreenShotPart::SelectionDrag::None) << c.what;
        part->exit();
        settle();
    }
}

TEST_F(ScreenShotTest, AClickGivesOnePixelLabelledAndTheToolbarShows) {
    ScreenShotPart* part = open(0);
    EXPECT_TRUE(part->bar()->isHidden());
    Pointer::press(part, {50, 60});
    Pointer::release(part, {50, 60});
    EXPECT_TRUE(part->regionChosen());
    // Press and release at one point make both corners the same pixel. Corners count as part of
    // the selection, so the size is 1x1 and not empty.
    EXPECT_EQ(part->selection(), QRect(50, 60, 1, 1));
    EXPECT_EQ(part->sizeLabel(), QStringLiteral("1x1 px"));
    EXPECT_TRUE(part->bar()->isVisible());
    // Nothing to undo after the first selection.
    EXPECT_FALSE(part->bar()->undoButton()->isEnabled());
}

TEST_F(ScreenShotTest, TheSizeLabelGoesInsideASelectionAtTheTopOfTheScreen) {
    ScreenShotPart* part = open(0);
    select(part, {40, 300}, {239, 399});
    // Both end points belong to the selection: 239 - 40 + 1 = 200 and 399 - 300 + 1 = 100.
    EXPECT_EQ(part->sizeLabel(), QStringLiteral("200x100 px"));
    EXPECT_LT(part->sizeLabelOrigin().y(), part->selection().top());
    // The label's text is what brings white into the picture, so a count of 0 shows that the label
    // lies outside the selection.
    EXPECT_EQ(whitePixels(part->grab(part->selection())), 0);

    // Drags the top left corner straight up to the screen's edge. No room is left above, so the
    // label has to go inside.
    select(part, {40, 300}, {40, 0});
    EXPECT_EQ(part->selection().top(), 0);
    EXPECT_GT(part->sizeLabelOrigin().y(), part->selection().top());
    // The label is part of what the selection shows.
    EXPECT_GT(whitePixels(part->grab(part->selection())), 0);
}

TEST_F(ScreenShotTest, TheToolbarSitsBelowAboveOrInsideTheSelection) {
    ScreenShotPart* part = open(0);
    ScreenShotBar* bar = part->bar();
    select(part, {400, 100}, {699, 199});
    // The bar hangs one gap below the selection's last row, with its right end lined up with the
    // selection's right edge.
    EXPECT_EQ(bar->y(), 199 + gap());
    EXPECT_EQ(bar->geometry().right() + 1, 699);
    EXPECT_FALSE(part->toolbarAbove());

    // Too low for the bar below: above.
    select(part, {550, 198}, {550, part->height() - 5});
    EXPECT_TRUE(part->toolbarAbove());
    EXPECT_EQ(bar->geometry().bottom() + 1, 100 - gap());

    // The whole height: inside its top. A selection narrower than the bar
    // starts the bar at its left instead of past the screen's edge.
    select(part, {550, 99}, {550, 0});
    EXPECT_FALSE(part->toolbarAbove());
    EXPECT_EQ(bar->y(), gap());
    // Pulls the right edge in to 420, leaving a selection 21 px wide, from 400 to 420. Lined up on
    // the right, the bar would begin left of the selection.
    select(part, {698, 300}, {420, 300});
    ASSERT_LT(part->selection().width(), bar->width());
    EXPECT_EQ(bar->x(), 400);
}

TEST_F(ScreenShotTest, MovingStopsAtTheWindowsEdges) {
    ScreenShotPart* part = open(0);
    select(part, {100, 100}, {299, 199});
    // The pointer asks for 450 px up and left, but the selection stops at (0, 0) and keeps its
    // size of 200x100. The next drag therefore has to start inside its new place.
    select(part, {150, 150}, {-300, -300});
    EXPECT_EQ(part->selection(), QRect(0, 0, 200, 100));
    select(part, {50, 50}, {2000, 2000});
    EXPECT_EQ(part->selection(), QRect(part->width() - 200, part->height() - 100, 200, 100));
}

// Tests the limits on the function itself, without a window. Each side of the selection may move
// inwards only as far as the nearest annotation: going left, the right edge may go from 299 to
// 250, which is -49; going up, the bottom may go from 199 to 190, which is -9.
TEST(ScreenShotGeometry, AMovedSelectionKeepsItsAnnotationsInside) {
    const QRect area(0, 0, 800, 600);
    const QRect selection(QPoint(100, 100), QPoint(299, 199));
    const QRect annotations(QPoint(120, 110), QPoint(250, 190));
    struct Case {
        QPoint delta;
        QRect expected;
    };
    const Case cases[] = {
        {{10, 5}, selection.translated(10, 5)},
        // Its left may pass no further right than the annotation's left.
        {{100, 0}, selection.translated(20, 0)},
        {{-200, 0}, selection.translated(-49, 0)},
        {{0, -50}, selection.translated(0, -9)},
        {{0, 50}, selection.translated(0, 10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenShot::moved(selection, c.delta, area, annotations), c.expected) << c.delta.x() << ","
                                                                                         << c.delta.y();
    }
    // An empty rectangle stands for no annotations, so only the area limits the move: of the 500
    // px asked for, 100 are left before the edge.
    EXPECT_EQ(ScreenShot::moved(selection, {-500, 0}, area, QRect()), selection.translated(-100, 0));
}

TEST_F(ScreenShotTest, EscapeBeforeASelectionEndsTheCapture) {
    ScreenShotPart* part = open(0);
    // Turns null when the window is destroyed, so the test can see that without touching a dead
    // pointer.
    QPointer<ScreenShotPart> watched = part;
    ASSERT_EQ(ScreenShot::captureWindows.size(), 1);
    key(part, Qt::Key_Escape);
    EXPECT_TRUE(ScreenShot::captureWindows.isEmpty());
    // -1 means that no screen owns the capture. The list and the owner are reset by the key
    // itself; the window's end is checked only after settle().
    EXPECT_EQ(ScreenShot::activeCaptureScreen, -1);
    settle();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(ScreenShotTest, ASecondWindowIgnoresInputWhileTheFirstOwnsTheCapture) {
    ScreenShotPart* first = open(0);
    ScreenShotPart* second = open(1);
    // The press alone, with the button still down, makes screen 0 the owner of the capture.
    Pointer::press(first, {10, 10});
    EXPECT_EQ(ScreenShot::activeCaptureScreen, 0);

    select(second, {100, 100}, {200, 200});
    // Even Escape is ignored on the second window, so both windows stay open.
    key(second, Qt::Key_Escape);
    EXPECT_FALSE(second->regionChosen());
    EXPECT_EQ(second->drag(), ScreenShotPart::SelectionDrag::None);
    EXPECT_EQ(ScreenShot::captureWindows.size(), 2);

    // The first window's drag goes on from its press at (10, 10), undisturbed by the input sent to
    // the other.
    Pointer::move(first, {60, 40}, Qt::LeftButton);
    Pointer::release(first, {60, 40});
    EXPECT_EQ(first->selection(), QRect(QPoint(10, 10), QPoint(60, 40)));
    // Escape on the owner ends the capture on both screens, also when a region is already chosen.
    key(first, Qt::Key_Escape);
    EXPECT_TRUE(ScreenShot::captureWindows.isEmpty());
}

}  // namespace
