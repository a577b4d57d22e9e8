// Drawing on a capture's selection offscreen: strokes kept within it,
// shapes redrawn from their start, text boxes and undo step by step.
#include "screenshot_fixture.h"

#include "window/screenshot_bar.h"
#include "window/screenshot_editor.h"

#include <QApplication>

namespace {

// Tests open a window with a fixed selection, switch a tool on through the toolbar and draw with
// made-up pointer events. They then read the result from the annotation layer's pixels, the text
// boxes and the number of undo steps.
class ScreenShotAnnotationTest : public ScreenShotTest {
protected:
    // A window with the selection (100, 100)-(299, 199).
    ScreenShotPart* selected() { return openSelected({100, 100}, {299, 199}); }
    // Painted pixels of the layer inside and outside a window rectangle.
    static int paintedIn(const QImage& layer, const QRect& area, bool inside) {
        // A pixel counts as painted as soon as its alpha is not 0, so half-transparent edges count
        // too. With the window's whole rectangle and inside set, the result covers the entire
        // layer, and 0 means that nothing is drawn.
        int count = 0;
        for (int y = 0; y < layer.height(); ++y) {
            for (int x = 0; x < layer.width(); ++x) {
                if (qAlpha(layer.pixel(x, y)) != 0 && area.contains(x, y) == inside) {
                    ++count;
                }
            }
        }
        return count;
    }
    // Presses at the first point, moves through the others with the left button held and releases
    // at the last one. At least one point is needed, as the first and the last are read unchecked.
    static void stroke(ScreenShotPart* part, std::initializer_list<QPoint> points) {
        const QPoint* p = points.begin();
        Pointer::press(part, *p);
        for (++p; p != points.end(); ++p) {
            Pointer::move(part, *p, Qt::LeftButton);
        }
        Pointer::release(part, *(points.end() - 1));
    }
};

TEST_F(ScreenShotAnnotationTest, StrokesStayWithinTheSelection) {
    struct Case {
        const char* tool;
        void (ScreenShotBar::*toggle)(bool);
        IconButton* (ScreenShotBar::*button)() const;
    };
    const Case cases[] = {
        {"pen", &ScreenShotBar::onPainting, &ScreenShotBar::penButton},
        {"rectangle", &ScreenShotBar::onRect, &ScreenShotBar::rectButton},
        {"ellipse", &ScreenShotBar::onEllipse, &ScreenShotBar::ellipseButton},
    };
    for (const Case& c : cases) {
        // Each tool gets a window of its own, closed at the end of the round, so no paint or undo
        // step carries over to the next.
        ScreenShotPart* part = selected();
        (part->bar()->*c.button)()->setChecked(true);
        ASSERT_TRUE(part->isDrawing()) << c.tool;
        // The last point lies far beyond the selection's bottom right corner (299, 199), so the
        // stroke has to be cut there.
        stroke(part, {{150, 150}, {250, 170}, {600, 500}});
        EXPECT_GT(paintedIn(part->annotationLayer(), part->selection(), true), 0) << c.tool;
        // Clamped end points: only the pen's half width may reach past the edge.
        EXPECT_EQ(paintedIn(part->annotationLayer(), part->selection().adjusted(-2, -2, 2, 2), false), 0) << c.tool;
        // The selection no longer moves while a tool is on: the press drew.
        EXPECT_EQ(part->selection(), QRect(QPoint(100, 100), QPoint(299, 199))) << c.tool;
        EXPECT_TRUE(part->bar()->undoButton()->isEnabled()) << c.tool;
        part->exit();
        settle();
    }
}

TEST_F(ScreenShotAnnotationTest, ARectangleIsRedrawnFromItsStartOnEveryMove) {
    ScreenShotPart* part = selected();
    part->bar()->rectButton()->setChecked(true);
    // Drags out to (280, 190) and back to (160, 140) in one stroke; only the smaller rectangle may
    // be left on release.
    stroke(part, {{120, 120}, {280, 190}, {160, 140}});
    const QImage& layer = part->annotationLayer();
    // The last rectangle's corner is drawn; the far corner of the first one
    // is gone again.
    EXPECT_NE(qAlpha(layer.pixel(160, 140)), 0);
    EXPECT_EQ(qAlpha(layer.pixel(280, 190)), 0);
    // The area is the final rectangle, (120, 120)-(160, 140), with 5 px around it for the line's
    // width. Paint anywhere else would be left over from the larger one.
    EXPECT_EQ(paintedIn(layer, QRect(QPoint(115, 115), QPoint(165, 145)), false), 0);
}

TEST_F(ScreenShotAnnotationTest, UndoTakesBackStrokesAndSelectionChangesInTurn) {
    ScreenShotPart* part = selected();
    // The press hits the bottom right corner, so this resizes the selection and adds the first
    // undo step. Making the selection in the first place added none.
    select(part, {299, 199}, {349, 249});
    const QRect changed(QPoint(100, 100), QPoint(349, 249));
    ASSERT_EQ(part->selection(), changed);
    part->bar()->penButton()->setChecked(true);
    stroke(part, {{120, 120}, {140, 130}});
    // A deep copy, which the next stroke cannot change; it is what the first undo has to bring
    // back exactly.
    const QImage afterFirst = part->annotationLayer().copy();
    stroke(part, {{200, 200}, {300, 240}});
    ASSERT_NE(part->annotationLayer(), afterFirst);
    // One resize and two strokes. They are taken back newest first, so the selection returns to
    // its old size only at the third undo.
    EXPECT_EQ(part->undoSteps(), 3);

    part->undo();
    EXPECT_EQ(part->annotationLayer(), afterFirst);
    // The shortcut does the same as undo(): it removes the first stroke, and the layer is empty
    // again.
    key(part, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(paintedIn(part->annotationLayer(), part->rect(), true), 0);
    EXPECT_TRUE(part->bar()->undoButton()->isEnabled());
    part->undo();
    EXPECT_EQ(part->selection(), QRect(QPoint(100, 100), QPoint(299, 199)));
    EXPECT_FALSE(part->bar()->undoButton()->isEnabled());
    // With no steps left, a further undo must leave the first selection in place.
    part->undo();
    EXPECT_EQ(part->selection(), QRect(QPoint(100, 100), QPoint(299, 199)));
}

TEST_F(ScreenShotAnnotationTest, UndoWhileAShapeIsDrawnBringsNoStrokeBack) {
    ScreenShotPart* part = selected();
    part->bar()->rectButton()->setChecked(true);
    stroke(part, {{120, 120}, {140, 130}});
    // A second rectangle around the first, with Ctrl+Z pressed before the
    // button goes up.
    Pointer::press(part, {110, 110});
    Pointer::move(part, {200, 180}, Qt::LeftButton);
    // The undo comes in the middle of a drag. The moves after it still draw the new shape, as the
    // pixel at the release point shows.
    key(part, Qt::Key_Z, Qt::ControlModifier);
    Pointer::move(part, {210, 185}, Qt::LeftButton);
    Pointer::release(part, {210, 185});
    EXPECT_NE(qAlpha(part->annotationLayer().pixel(210, 185)), 0);

    // The count is read once, so the loop ends even if an undo did not lower it. Once all steps
    // are taken back the layer must be empty: the first rectangle may not return from a picture
    // kept for redrawing the second.
    for (int left = part->undoSteps(); left > 0; --left) {
        part->undo();
    }
    EXPECT_EQ(paintedIn(part->annotationLayer(), part->rect(), true), 0);
    EXPECT_FALSE(part->bar()->undoButton()->isEnabled());
}

TEST_F(ScreenShotAnnotationTest, MovingStopsWhereAStrokeWouldLeaveTheSelection) {
    ScreenShotPart* part = selected();
    part->bar()->penButton()->setChecked(true);
    stroke(part, {{110, 150}, {200, 150}});
    // With the pen off, a press acts on the selection again instead of drawing.
    part->bar()->penButton()->setChecked(false);
    // Dragged 650 px to the right, the selection moves by only 10: its left edge goes from 100 to
    // 110, where the stroke begins, and its width stays 200.
    select(part, {250, 150}, {900, 150});
    EXPECT_EQ(part->selection().left(), 110);
    EXPECT_EQ(part->selection().width(), 200);
    // Nor can resizing cut it off, by a corner or by an edge.
    select(part, {110, 198}, {150, 120});
    // The stroke lies at y = 150, so the bottom edge stops there although the pointer went up to
    // 120.
    EXPECT_EQ(part->selection().bottom(), 150);
    // This press is on the left edge, away from the corners. The edge already stands at the
    // stroke's start, so it cannot move right at all.
    select(part, {110, 130}, {180, 130});
    EXPECT_EQ(part->selection().left(), 110);
}

TEST_F(ScreenShotAnnotationTest, UndoingAFreshEmptyTextBoxTakesOnlyThatBox) {
    ScreenShotPart* part = selected();
    part->bar()->penButton()->setChecked(true);
    stroke(part, {{120, 120}, {140, 130}});
    part->bar()->textButton()->setChecked(true);
    // With the text tool on, a press on a free spot opens a box and adds its undo step at once,
    // before anything is typed: one for the stroke, one for the box.
    Pointer::press(part, {150, 150});
    ASSERT_NE(part->currentText(), nullptr);
    ASSERT_EQ(part->undoSteps(), 2);

    part->undo();
    EXPECT_EQ(part->currentText(), nullptr);
    // value() gives null both for an empty slot and for an index past the end, so the check holds
    // however the box is taken out of the list.
    EXPECT_EQ(part->textBoxes().value(0), nullptr);
    EXPECT_EQ(part->undoSteps(), 1);
    EXPECT_GT(paintedIn(part->annotationLayer(), part->rect(), true), 0);
    EXPECT_TRUE(part->bar()->undoButton()->isEnabled());
}

TEST_F(ScreenShotAnnotationTest, EndingTheEditOfAnEmptyBoxRemovesItAndKeepsATypedOne) {
    ScreenShotPart* part = selected();
    part->bar()->textButton()->setChecked(true);
    Pointer::press(part, {120, 120});
    ScreenShotEditor* typed = part->currentText();
    ASSERT_NE(typed, nullptr);
    typed->insertPlainText(QStringLiteral("note"));
    // A press beside the box being edited only ends the edit; it opens no second box. The typed
    // box stays in the list and loses its frame.
    Pointer::press(part, {200, 170});
    EXPECT_EQ(part->currentText(), nullptr);
    EXPECT_EQ(part->textBoxes().value(0), typed);
    EXPECT_FALSE(typed->showFrame());

    // Now that no box is being edited, the same press does open a new one. It is left empty, so
    // the press after it removes the box together with its undo step, and only the typed box's
    // step remains.
    Pointer::press(part, {200, 170});
    ASSERT_NE(part->currentText(), nullptr);
    Pointer::press(part, {260, 120});
    EXPECT_EQ(part->textBoxes().value(1), nullptr);
    EXPECT_EQ(part->undoSteps(), 1);
}

TEST_F(ScreenShotAnnotationTest, UndoingAMoveTakesTheBoxBackAndThenItsCreationRemovesIt) {
    ScreenShotPart* part = selected();
    part->bar()->textButton()->setChecked(true);
    Pointer::press(part, {120, 120});
    ScreenShotEditor* box = part->currentText();
    box->insertPlainText(QStringLiteral("ab"));
    // Ends the edit, so that the next press can drag the box. The position is read after this, as
    // the one to return to.
    Pointer::press(part, {250, 180});
    const QPoint created = box->pos();

    // Marks the box as the one under the pointer, so the stroke below drags it. It moves by the
    // way from press to last point: (145 - 125, 135 - 125) = (20, 10).
    part->setMouseInText(box->textIndex());
    stroke(part, {{125, 125}, {145, 135}});
    EXPECT_EQ(box->pos(), created + QPoint(20, 10));
    // Creating the box and moving it are separate steps, so the first undo puts the box back and
    // the second removes it.
    ASSERT_EQ(part->undoSteps(), 2);

    part->undo();
    EXPECT_EQ(part->textBoxes().value(0), box);
    EXPECT_EQ(box->pos(), created);
    part->undo();
    EXPECT_EQ(part->textBoxes().value(0), nullptr);
    EXPECT_FALSE(part->bar()->undoButton()->isEnabled());
}

TEST_F(ScreenShotAnnotationTest, OnlyTheLeftButtonDragsATextBox) {
    ScreenShotPart* part = selected();
    part->bar()->textButton()->setChecked(true);
    Pointer::press(part, {120, 120});
    ScreenShotEditor* box = part->currentText();
    ASSERT_NE(box, nullptr);
    box->insertPlainText(QStringLiteral("ab"));
    Pointer::press(part, {250, 180});
    const QPoint placed = box->pos();

    // A right click on the box, then the pointer moved on with no button
    // held: the box stays, and no step is added.
    part->setMouseInText(box->textIndex());
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Pointer::press(part, {125, 125}, button);
        Pointer::release(part, {125, 125}, button);
        Pointer::move(part, {200, 170});
        EXPECT_EQ(box->pos(), placed) << button;
        // The one step is the box's creation.
        EXPECT_EQ(part->undoSteps(), 1) << button;
    }
}

TEST_F(ScreenShotAnnotationTest, ABoxAtTheSelectionsCornerIsStillThreeTimesItsFontSize) {
    ScreenShotPart* part = selected();
    part->bar()->textButton()->setChecked(true);
    // Only 7 px away from the selection's corner, so the space left there is much smaller than the
    // least size. With a font size of 12, for example, the box would still have to be 36 px wide
    // and high.
    Pointer::press(part, {292, 192});
    ScreenShotEditor* box = part->currentText();
    ASSERT_NE(box, nullptr);
    const int least = 3 * box->fontSize();
    EXPECT_GE(box->width(), least);
    EXPECT_GE(box->height(), least);
}

TEST_F(ScreenShotAnnotationTest, UndoAndSaveKeysDoNothingBeforeASelection) {
    // Opened without a selection, unlike in the other tests. Neither shortcut may close the window
    // or choose a region.
    ScreenShotPart* part = open(0);
    key(part, Qt::Key_Z, Qt::ControlModifier);
    key(part, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ScreenShot::captureWindows.size(), 1);
    EXPECT_FALSE(part->regionChosen());
}

}  // namespace
