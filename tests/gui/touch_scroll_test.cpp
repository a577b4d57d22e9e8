// Kinetic touch scrolling on a touch screen device, on a clock moved by hand.
#include "gui/scroll_area.h"
#include "gui_test_support.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTouchEvent>

#include <gtest/gtest.h>

namespace {

// Records the mouse and context-menu events a tap becomes.
class Content : public QWidget {
public:
    // The tests compare this list as a whole, so the order of the events counts as much as their
    // buttons, and an empty list means that the gesture never became a click.
    std::vector<std::pair<QEvent::Type, Qt::MouseButton>> events;
    QPoint lastPos;

protected:
    void mousePressEvent(QMouseEvent *e) override { record(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { record(e); }
    void contextMenuEvent(QContextMenuEvent *e) override {
        events.push_back({e->type(), Qt::NoButton});
        lastPos = e->pos();
    }

private:
    // The position is in the content's own coordinates; with the area scrolled to 0 these match
    // the viewport coordinates the tests touch at.
    void record(QMouseEvent *e) {
        events.push_back({e->type(), e->button()});
        lastPos = e->pos();
    }
};

class Touch : public ::testing::Test {
protected:
    void SetUp() override {
        startGuiAt(k100);
        // The clock is shared by the class and this lambda holds the fixture's pointer, so
        // TearDown puts an empty function back before the fixture goes away.
        ScrollArea::setTouchClock([this] { return now_; });
        // Far taller than the 400 px viewport: a fling here travels about 2000 px, so it ends by
        // slowing down and not by hitting the bottom.
        content_.resize(300, 100000);
        area_.resize(300, 400);
        area_.setWidget(&content_);
    }
    void TearDown() override { ScrollArea::setTouchClock({}); }

    // Moves the clock to the event's time before sending it, so that the area reads the matching
    // time while it handles the event. A TouchCancel takes the last branch and carries a released
    // point.
    void touch(QEvent::Type type, QPoint pos, qint64 at) {
        now_ = at;
        const Qt::TouchPointState state = type == QEvent::TouchBegin ? Qt::TouchPointPressed
                                          : type == QEvent::TouchUpdate ? Qt::TouchPointMoved
                                                                        : Qt::TouchPointReleased;
        // The id is 0 in every event, which makes a begin, its updates and its end one finger's
        // sequence.
        QTouchEvent::TouchPoint point(0);
        point.setState(state);
        point.setScreenPos(area_.viewport()->mapToGlobal(pos));
        point.setPos(pos);
        QTouchEvent e(type, device_, Qt::NoModifier, state, {point});
        QApplication::sendEvent(area_.viewport(), &e);
    }
    // Runs the fling timer until it stops; returns the scroll positions.
    std::vector<int> fling() {
        // Each step adds 15 ms and calls the timer handler directly, so no event loop or real
        // waiting is needed. The limit of 1000 steps, 15 seconds on this clock, ends the loop even
        // if the area never comes to rest. An area already in Manual gives an empty list.
        std::vector<int> positions;
        for (int i = 0; i < 1000 && area_.touchState() != ScrollArea::TouchScrollState::Manual; ++i) {
            now_ += 15;
            area_.onTouchScrollTimer();
            positions.push_back(area_.scrollTop());
        }
        return positions;
    }
    // A drag upwards by 20 px every 10 ms, released at the end.
    void dragUp(qint64 start, int steps, bool release = true) {
        // With three steps the finger goes from y 300 to 280, 260 and 240 at 10, 20 and 30 ms. The
        // release repeats the last place and time, so it adds no distance of its own.
        touch(QEvent::TouchBegin, {100, 300}, start);
        for (int i = 1; i <= steps; ++i) {
            touch(QEvent::TouchUpdate, {100, 300 - 20 * i}, start + 10 * i);
        }
        if (release) {
            touch(QEvent::TouchEnd, {100, 300 - 20 * steps}, start + 10 * steps);
        }
    }

    QTouchDevice *device_ = QTest::createTouchDevice(QTouchDevice::TouchScreen);
    qint64 now_ = 1000;
    Content content_;
    ScrollArea area_{nullptr, listViewScrollStyle, true};
};

TEST_F(Touch, ATapIsALeftClickAtTheTouch) {
    touch(QEvent::TouchBegin, {50, 60}, 1000);
    touch(QEvent::TouchEnd, {52, 61}, 1050);
    const std::vector<std::pair<QEvent::Type, Qt::MouseButton>> expected = {
        {QEvent::MouseButtonPress, Qt::LeftButton}, {QEvent::MouseButtonRelease, Qt::LeftButton}};
    EXPECT_EQ(content_.events, expected);
    // The finger was lifted at (52, 61), yet the release, which is recorded last, is expected at
    // the point where the touch began.
    EXPECT_EQ(content_.lastPos, QPoint(50, 60));
    EXPECT_EQ(area_.scrollTop(), 0);
}

TEST_F(Touch, ALongPressIsARightClickWithAContextMenu) {
    touch(QEvent::TouchBegin, {50, 60}, 1000);
    area_.onTouchTimer(); // the start-drag time passed
    touch(QEvent::TouchEnd, {50, 60}, 1000 + QApplication::startDragTime());
    const std::vector<std::pair<QEvent::Type, Qt::MouseButton>> expected = {
        {QEvent::MouseButtonPress, Qt::RightButton},
        {QEvent::MouseButtonRelease, Qt::RightButton},
        {QEvent::ContextMenu, Qt::NoButton}};
    // The context menu comes after the full right-button pair, and no left press may come before
    // it.
    EXPECT_EQ(content_.events, expected);
}

TEST_F(Touch, AFlingDeceleratesToRest) {
    dragUp(1000, 3);
    EXPECT_EQ(area_.scrollTop(), 40); // the first step past the threshold only starts the drag
    // 20 px in 10 ms is 2000 px/s. The sign follows the finger, so an upward drag has a negative
    // speed while the scroll position grows.
    EXPECT_EQ(area_.touchSpeed(), QPoint(0, -2000));
    EXPECT_EQ(area_.touchState(), ScrollArea::TouchScrollState::Auto);
    const std::vector<int> positions = fling();
    ASSERT_GT(positions.size(), 10u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // 2000² / (2 · 1000) gives 2000 px, added to the 40 px already dragged. The margin allows for
    // the 15 ms steps, the first of which alone covers about 30 px.
    EXPECT_NEAR(positions.back(), 40 + 2000, 100); // v² / 2a at 1000 px/s²
    EXPECT_EQ(area_.touchState(), ScrollArea::TouchScrollState::Manual);
    EXPECT_TRUE(content_.events.empty());
}

TEST_F(Touch, ATouchDuringAFlingBlendsWithinFortyMilliseconds) {
    dragUp(1000, 3);
    // One timer step, so that the next touch meets a fling that is already moving.
    now_ += 15;
    area_.onTouchScrollTimer();
    // Touch again and move with the fling; released within the window.
    const qint64 t = now_;
    touch(QEvent::TouchBegin, {100, 300}, t);
    EXPECT_EQ(area_.touchState(), ScrollArea::TouchScrollState::Acceleration);
    // The finger covers 40 px and then 30 px in 10 ms each, 4000 and 3000 px/s by itself. The
    // speed must still stay within 2500 and keep its upward direction.
    touch(QEvent::TouchUpdate, {100, 260}, t + 10);
    touch(QEvent::TouchUpdate, {100, 230}, t + 20);
    const QPoint blended = area_.touchSpeed();
    EXPECT_LE(qAbs(blended.y()), 2500);
    EXPECT_LT(blended.y(), 0);
    touch(QEvent::TouchEnd, {100, 230}, t + 30);
    EXPECT_EQ(area_.touchState(), ScrollArea::TouchScrollState::Auto);
    // Also runs the fling to its end, so the second half starts from an area at rest.
    EXPECT_FALSE(fling().empty());

    // Holding still past the window stops the fling.
    dragUp(now_ + 100, 3);
    const qint64 hold = now_ + 15;
    touch(QEvent::TouchBegin, {100, 300}, hold);
    // 41 ms after the touch is just past the window of 40. Only the clock moves, with no touch
    // event, so it is the timer that has to notice the held finger.
    now_ = hold + 41;
    area_.onTouchScrollTimer();
    EXPECT_EQ(area_.touchState(), ScrollArea::TouchScrollState::Manual);
    EXPECT_EQ(area_.touchSpeed(), QPoint());
}

TEST_F(Touch, CancelLeavesTheContentWhereItIs) {
    dragUp(1000, 3, false);
    const int at = area_.scrollTop();
    EXPECT_GT(at, 0);
    // The finger is still down after the drag and had speed, but a cancel must go straight to
    // Manual and not start a fling as a release would.
    touch(QEvent::TouchCancel, {100, 240}, 1040);
    EXPECT_EQ(area_.scrollTop(), at);
    EXPECT_EQ(area_.touchState(), ScrollArea::TouchScrollState::Manual);
    EXPECT_TRUE(content_.events.empty());
}

TEST_F(Touch, ASidewaysDragScrollsNothingAndClicksNothing) {
    // The finger moves 80 px across and none down. That is too far for a tap, so the release must
    // not click even though nothing scrolled.
    touch(QEvent::TouchBegin, {50, 100}, 1000);
    touch(QEvent::TouchUpdate, {90, 100}, 1010);
    touch(QEvent::TouchUpdate, {130, 100}, 1020);
    touch(QEvent::TouchEnd, {130, 100}, 1030);
    EXPECT_EQ(area_.scrollTop(), 0);
    EXPECT_TRUE(content_.events.empty());
}

} // namespace
