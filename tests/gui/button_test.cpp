// The button state machine, the painter placement helpers and snapshots.
#include "gui/button.h"
#include "gui/painter_text.h"
#include "gui_test_support.h"
#include "style_test_support.h"
#include "style/style_screen.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Source = ButtonStateChangeSource;
// The states are bits that combine: O | D is a button pressed with the pointer over it, and D
// alone is one still pressed after the pointer was dragged off.
constexpr int O = Button::StateOver, D = Button::StateDown;

struct Change {
    int from, to;
    Source source;
    bool operator==(const Change &o) const { return from == o.from && to == o.to && source == o.source; }
};

// Lets a failed comparison print readable transitions; without it the test framework would dump
// the bytes of each Change.
std::ostream &operator<<(std::ostream &out, const Change &c) {
    return out << c.from << "->" << c.to << " by " << int(c.source);
}

// Records every state change and click in order; a click is {-1, -1}.
class Recorder {
public:
    explicit Recorder(Button &b) : button_(b) {
        QObject::connect(&b, &Button::stateChanged, [this](int old, Source source) {
            // The signal carries only the old state, so the new one is read from the button while
            // the signal is being handled. This needs the button to store its new state before it
            // emits.
            changes.push_back({old, button_.getState(), source});
        });
        QObject::connect(&b, &Button::clicked, [this] { changes.push_back({-1, -1, Source::ByUser}); });
    }
    std::vector<Change> changes;

private:
    Button &button_;
};

// Equality compares the source too, so this has to match the entry that Recorder adds for a click,
// including the ByUser that merely fills the field.
const Change kClick{-1, -1, Source::ByUser};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        startGuiAt(k100);
        button.resize(40, 20);
    }
    Button button;
};

TEST_F(ButtonTest, StateSequences) {
    struct Case {
        const char *name;
        std::function<void(Button &)> events;
        std::vector<Change> expected;
        bool trackingAfter;
    };
    // The button is 40 by 20, so x = 60 lies beyond its right edge while y = 10 stays within its
    // height.
    const QPoint in(10, 10), out(60, 10);
    const std::vector<Case> cases = {
        {"press, drag out and back, release",
         [&](Button &b) {
             // Enter gives O and press adds D. Dragging out drops O but keeps D, and the leave
             // that follows adds no entry of its own. Moving back restores O, so the release finds
             // both bits, returns to O and clicks.
             Pointer::enter(&b);
             Pointer::press(&b, in);
             Pointer::move(&b, out, Qt::LeftButton);
             Pointer::leave(&b);
             Pointer::move(&b, in, Qt::LeftButton);
             Pointer::release(&b, in);
         },
         {{0, O, Source::ByHover}, {O, O | D, Source::ByPress}, {O | D, D, Source::ByHover},
          {D, O | D, Source::ByHover}, {O | D, O, Source::ByPress}, kClick},
         true},
        {"press, drag out, release outside",
         [&](Button &b) {
             // Here the release comes while only D is set, so the state falls straight to 0 with
             // no click, and mouse tracking ends as well.
             Pointer::enter(&b);
             Pointer::press(&b, in);
             Pointer::move(&b, out, Qt::LeftButton);
             Pointer::leave(&b);
             Pointer::release(&b, out);
         },
         {{0, O, Source::ByHover}, {O, O | D, Source::ByPress}, {O | D, D, Source::ByHover},
          {D, 0, Source::ByPress}},
         false},
        {"right button ignored",
         [&](Button &b) {
             Pointer::press(&b, in, Qt::RightButton);
             Pointer::release(&b, in, Qt::RightButton);
         },
         {},
         false},
        {"press before enter enters first",
         [&](Button &b) {
             // No enter is sent, yet the expected list opens with the hover change: the press
             // makes up for the missing enter, and the later release counts as a click over the
             // button.
             Pointer::press(&b, in);
             Pointer::release(&b, in);
         },
         {{0, O, Source::ByHover}, {O, O | D, Source::ByPress}, {O | D, O, Source::ByPress}, kClick},
         true},
        {"clearState always reports",
         [&](Button &b) {
             // The state is 0 before and after, so both entries read 0->0; a listener can't take a
             // report from clearState as proof that something changed.
             b.clearState();
             b.clearState();
         },
         {{0, 0, Source::ByUser}, {0, 0, Source::ByUser}},
         false},
        {"setDisabled twice reports once",
         [&](Button &b) {
             b.setDisabled(true);
             b.setDisabled(true);
             b.setDisabled(false);
         },
         {{0, Button::StateDisabled, Source::ByUser}, {Button::StateDisabled, 0, Source::ByUser}},
         false},
    };
    for (const Case &c : cases) {
        // Each case gets a new button instead of the fixture's, so no hover, press or disabled bit
        // carries over from the case before.
        Button b;
        b.resize(40, 20);
        Recorder recorder(b);
        c.events(b);
        EXPECT_EQ(recorder.changes, c.expected) << c.name;
        EXPECT_EQ(b.hasMouseTracking(), c.trackingAfter) << c.name;
    }
}

TEST_F(ButtonTest, AcceptBothTakesTheRightButton) {
    button.setAcceptBoth();
    QSignalSpy clicks(&button, &Button::clicked);
    Pointer::press(&button, {5, 5}, Qt::RightButton);
    // Shift is held only at the release, so the expected modifiers show that they are taken then
    // and not at the press.
    Pointer::release(&button, {5, 5}, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button.clickModifiers(), Qt::ShiftModifier);
}

TEST_F(ButtonTest, DisabledButtonsStillClickAndOwnersTestTheState) {
    button.setDisabled(true);
    QSignalSpy clicks(&button, &Button::clicked);
    Pointer::press(&button, {5, 5});
    Pointer::release(&button, {5, 5});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(button.getState() & Button::StateDisabled);
    // StateDisabled is the button's own bit. The widget stays enabled for Qt, which would
    // otherwise withhold mouse events, so the click still arrives and the owner has to look at the
    // state.
    EXPECT_TRUE(button.isEnabled());
}

TEST_F(ButtonTest, AButtonHiddenUnderThePointerComesBackWithoutHoverOrPress) {
    // Hidden itself, as a link swapped for its twin in one place, or with
    // the page it sits on, as a step of the intro left for another: the
    // pointer never leaves it, and a disabled one stays disabled.
    for (const bool parentHidden : {false, true}) {
        KWidget page;
        // The page owns the link and deletes it at the end of each pass.
        auto *link = new Button(&page);
        link->setDisabled(true);
        page.show();
        Recorder changes(*link);
        Pointer::enter(link);
        Pointer::press(link, {1, 1});
        (parentHidden ? static_cast<QWidget *>(&page) : link)->hide();
        // Hiding has to drop O and D in one change while keeping the disabled bit, with no leave
        // event to trigger it.
        EXPECT_EQ(link->getState(), int(Button::StateDisabled)) << parentHidden;
        EXPECT_FALSE(link->hasMouseTracking()) << parentHidden;
        // Stops the test here if nothing was recorded, since calling back() on an empty vector is
        // undefined.
        ASSERT_FALSE(changes.changes.empty());
        EXPECT_EQ(changes.changes.back(),
                  (Change{O | D | Button::StateDisabled, Button::StateDisabled, Source::ByHover}))
            << parentHidden;
        (parentHidden ? static_cast<QWidget *>(&page) : link)->show();
        EXPECT_EQ(link->getState(), int(Button::StateDisabled)) << parentHidden;

        // The release that Qt may still deliver clicks nothing.
        QSignalSpy clicks(link, &Button::clicked);
        // The press was forgotten when the link was hidden, so this release has no D to complete
        // and must not click, even though the link is visible again.
        Pointer::release(link, {1, 1});
        EXPECT_EQ(clicks.count(), 0) << parentHidden;
    }
}

// A parent that counts the pointer moving between it and its children.
class Parent : public KWidget {
public:
    void onLeaveToChild(QEvent *) override { ++toChild; }
    void onEnterFromChild(QEvent *) override { ++fromChild; }
    int toChild = 0, fromChild = 0;
};

TEST_F(ButtonTest, ParentHearsThePointerPassingToAndFromItsChild) {
    Parent parent;
    Button *child = new Button(&parent);
    // Entering the child tells the parent once. The leave during the press is held back, and the
    // release outside delivers it, so each counter ends at 1.
    Pointer::enter(child);
    Pointer::press(child, {1, 1});
    Pointer::leave(child); // deferred while pressed
    EXPECT_EQ(parent.fromChild, 0);
    Pointer::move(child, {50, 50}, Qt::LeftButton);
    Pointer::release(child, {50, 50});
    EXPECT_EQ(parent.toChild, 1);
    EXPECT_EQ(parent.fromChild, 1);
}

// A widget that lays out its child only when resized, and paints it blue.
class LaidOut : public KWidget {
public:
    LaidOut() : child(new QWidget(this)) {
        // A plain child widget paints no background of its own, so without this the blue palette
        // would not show in the grab.
        child->setAutoFillBackground(true);
        QPalette palette = child->palette();
        palette.setColor(QPalette::Window, Qt::blue);
        child->setPalette(palette);
    }
    void prepareForGrab() override { ++prepared; }
    void finishGrab() override { ++finished; }
    QWidget *child;
    int prepared = 0, finished = 0;

protected:
    // Qt holds back the resize event of a hidden widget until it is shown. The child therefore
    // covers just the left half only if the grab itself gets this event delivered.
    void resizeEvent(QResizeEvent *) override { child->setGeometry(0, 0, width() / 2, height()); }
};

TEST_F(ButtonTest, GrabOfANeverShownWidgetIsLaidOutOnTransparent) {
    for (const int scale : {int(k100), int(kHighDensity)}) {
        startGuiAt(scale);
        LaidOut widget;
        widget.resize(40, 10);
        const QPixmap pixmap = grabWidget(&widget);
        // The pixmap is measured in device pixels: with a factor of 2, the 40 by 10 widget gives
        // 80 by 20.
        EXPECT_EQ(pixmap.size(), QSize(40, 10) * retinaFactor);
        EXPECT_EQ(pixmap.devicePixelRatio(), retinaFactor);
        const QImage image = pixmap.toImage();
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::blue)) << scale;
        // Counted from the right edge, this point falls in the half the child leaves free at
        // either scale.
        EXPECT_EQ(image.pixelColor(image.width() - 2, 2).alpha(), 0) << scale;
        // Both counters are checked before the second grab below, which may raise them again.
        EXPECT_EQ(widget.prepared, 1);
        EXPECT_EQ(widget.finished, 1);
        // A part of the widget.
        EXPECT_EQ(grabWidget(&widget, QRect(20, 0, 10, 10)).toImage().pixelColor(1, 1).alpha(), 0);
    }
    // The scale outlives this test, so it is set back to 100 % for whatever runs next.
    startGuiAt(k100);
}

TEST_F(ButtonTest, PixmapsAndTextPlacedFromTheRight) {
    QPixmap picture(40, 40);
    picture.fill(Qt::red);
    // At a ratio of 2 the 40 pixel picture is 20 units wide. Placed 10 from the right of 100, it
    // covers x from 70 to 89, and the four pixels checked below sit on either side of those edges.
    picture.setDevicePixelRatio(2);
    QImage canvas(100, 30, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter has its own scope so that it has finished with the canvas before the pixels
        // are read.
        QPainter p(&canvas);
        placePixmapFromRight(p, 10, 0, 100, picture, QRect(0, 0, 40, 40));
    }
    EXPECT_EQ(canvas.pixelColor(69, 5).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(70, 5), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(89, 5), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(90, 5).alpha(), 0);

    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        const int w = p.fontMetrics().horizontalAdvance(QStringLiteral("Ctrl+C"));
        paintTextFromRight(p, 5, 0, 100, QStringLiteral("Ctrl+C"));
        // The text should span from 95 - w to 95. Starting at -1 makes a canvas with nothing drawn
        // fail the lower bound for any w below 96.
        int rightmost = -1;
        for (int x = 0; x < 100; ++x) {
            for (int y = 0; y < 30; ++y) {
                if (canvas.pixelColor(x, y).alpha() > 0) {
                    rightmost = x;
                }
            }
        }
        EXPECT_GE(rightmost, 95 - w);
        EXPECT_LE(rightmost, 95);
    }
}

} // namespace
