// The browser program's buttons, driven by mouse events as the toolkit
// delivers them, and its inform box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "browser/browser_buttons.h"
#include "browser/browser_style.h"
#include "browser/inform_box.h"

namespace {

enum class Act { Enter, Leave, LeftPress, RightPress, Release, MoveIn, MoveOut };

// sendEvent() delivers at once, without the event queue, so all signals of an act have been
// recorded when this returns.
void act(Button& button, Act what) {
    const QPoint inside(3, 3);
    // Beyond the right edge only: for a button 40 wide this is x = 60, with y still within its
    // height.
    const QPoint outside(button.width() + 20, 3);
    switch (what) {
    case Act::Enter: {
        QEvent event(QEvent::Enter);
        QApplication::sendEvent(&button, &event);
        break;
    }
    case Act::Leave: {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&button, &event);
        break;
    }
    case Act::LeftPress:
    case Act::RightPress: {
        const Qt::MouseButton b = what == Act::LeftPress ? Qt::LeftButton : Qt::RightButton;
        QMouseEvent event(QEvent::MouseButtonPress, inside, b, b, Qt::NoModifier);
        QApplication::sendEvent(&button, &event);
        break;
    }
    case Act::Release: {
        // The position is always inside, yet a release after MoveOut counts as outside: the button
        // goes by the hover state from its earlier moves. Shift is held here and not at the press,
        // so clickModifiers() shows which event the modifiers come from.
        QMouseEvent event(QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
        QApplication::sendEvent(&button, &event);
        break;
    }
    case Act::MoveIn:
    case Act::MoveOut: {
        // A move has no button of its own; the left one is reported as held, as in a drag.
        QMouseEvent event(QEvent::MouseMove, what == Act::MoveIn ? inside : outside, Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&button, &event);
        break;
    }
    }
}

// What a button reported: "s<old>" per stateChanged, "c" per click.
struct Recorder
{
    // The connections have no receiver object and last as long as the button, so the button must
    // not signal once the recorder is gone.
    explicit Recorder(Button& button) {
        QObject::connect(&button, &Button::stateChanged, [this](int old) { log << QStringLiteral("s%1").arg(old); });
        QObject::connect(&button, &Button::clicked, [this] { log << QStringLiteral("c"); });
    }
    QStringList log;
};

// The setUp acts run before the recorder is attached, so signalsSeen covers only what acts cause.
// States are bit sums: Hovered 1, Pressed 2, Disabled 4.
struct StateCase
{
    const char* name;
    std::vector<Act> setUp;
    std::vector<Act> acts;
    QStringList signalsSeen;
    int endState;
};

TEST(BrowserButton, StateTable) {
    BrowserStyle::initFor(96, 1.0);
    // A press without Enter gives "s0", "s1": the button first becomes hovered, then pressed. In
    // "click" the release reports "s3" before "c", so the state is already back to Hovered when
    // the click arrives. Leaving while pressed changes nothing, and a release outside ends at 0
    // without a click.
    const std::vector<StateCase> cases = {
        {"enter", {}, {Act::Enter}, {"s0"}, Button::Hovered},
        {"press while hovered", {Act::Enter}, {Act::LeftPress}, {"s1"}, Button::Hovered | Button::Pressed},
        {"press without enter", {}, {Act::LeftPress}, {"s0", "s1"}, Button::Hovered | Button::Pressed},
        {"click", {Act::Enter}, {Act::LeftPress, Act::Release}, {"s1", "s3", "c"}, Button::Hovered},
        {"full click", {}, {Act::Enter, Act::LeftPress, Act::Release}, {"s0", "s1", "s3", "c"}, Button::Hovered},
        {"drag out", {Act::Enter, Act::LeftPress}, {Act::MoveOut}, {"s3"}, Button::Pressed},
        {"leave while pressed", {Act::Enter, Act::LeftPress, Act::MoveOut}, {Act::Leave}, {}, Button::Pressed},
        {"drag back in", {Act::Enter, Act::LeftPress, Act::MoveOut}, {Act::MoveIn}, {"s2"},
         Button::Hovered | Button::Pressed},
        {"release outside", {Act::Enter, Act::LeftPress, Act::MoveOut}, {Act::Release}, {"s2"}, 0},
        {"leave", {Act::Enter}, {Act::Leave}, {"s1"}, 0},
        {"right press", {}, {Act::RightPress}, {}, 0},
        {"release without press", {}, {Act::Release}, {}, 0},
        {"second press", {Act::Enter, Act::LeftPress}, {Act::RightPress, Act::LeftPress}, {}, 3},
    };
    // The disabled round uses the same table: that flag is just one more bit, and such a button
    // still follows the mouse and reports clicks.
    for (bool disabled : {false, true}) {
        for (const StateCase& c : cases) {
            Button button(nullptr);
            button.resize(40, 20);
            if (disabled) {
                // Set before the recorder exists, so this change of state is not in the log.
                button.setStateDisabled(true);
            }
            for (Act a : c.setUp) {
                act(button, a);
            }
            Recorder recorder(button);
            for (Act a : c.acts) {
                act(button, a);
            }
            QStringList expected;
            for (const QString& s : c.signalsSeen) {
                // Adds the disabled bit to each old state: "s1" becomes "s5" and "s3" becomes
                // "s7", while "c" stays as it is.
                expected << (disabled && s.startsWith('s') ? QStringLiteral("s%1").arg(s.mid(1).toInt() | 4) : s);
            }
            EXPECT_EQ(recorder.log, expected) << c.name << (disabled ? " disabled" : "");
            EXPECT_EQ(button.state(), c.endState | (disabled ? Button::Disabled : 0)) << c.name;
        }
    }
}

TEST(BrowserButton, ReleaseOutsideSwitchesTrackingOffAndClickKeepsModifiers) {
    Button button(nullptr);
    button.resize(40, 20);
    act(button, Act::Enter);
    EXPECT_TRUE(button.hasMouseTracking());
    act(button, Act::LeftPress);
    act(button, Act::MoveOut);
    // The button counts as left since MoveOut, so this release ends the press outside and gives no
    // click.
    act(button, Act::Release);
    EXPECT_FALSE(button.hasMouseTracking());
    // A full click from a fresh Enter, since only a release that clicks is looked at for its
    // modifiers here.
    act(button, Act::Enter);
    act(button, Act::LeftPress);
    act(button, Act::Release);
    EXPECT_EQ(button.clickModifiers(), Qt::ShiftModifier);
}

TEST(BrowserButton, AnyButtonFlagAndStateSetters) {
    Button button(nullptr);
    button.resize(40, 20);
    // Without this flag a right press is ignored, as the state table shows.
    button.setAnyButton(true);
    Recorder recorder(button);
    act(button, Act::RightPress);
    EXPECT_EQ(recorder.log, QStringList({"s0", "s1"}));
    recorder.log.clear();
    button.resetState();
    button.resetState();
    // The second entry has the old state 0, so a reset is reported even when there was nothing
    // left to reset.
    EXPECT_EQ(recorder.log, QStringList({"s3", "s0"}));
    recorder.log.clear();
    button.setStateDisabled(true);
    button.setStateDisabled(true);
    button.setHovered(false);
    // Unlike the reset, these setters stay silent when nothing changes: only the first call, from
    // 0 to disabled, is reported.
    EXPECT_EQ(recorder.log, QStringList({"s0"}));
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
}

TEST(BrowserButton, TextButtonSizeFollowsTheScale) {
    for (double dpi : {96.0, 144.0}) {
        // The scale comes first, since the font and the button's padding are taken from the style
        // afterwards.
        BrowserStyle::initFor(dpi, 1.0);
        const QFont font = BrowserStyle::appFont();
        const QFontMetrics metrics(font);
        TextButton button(nullptr, QStringLiteral("Refresh"), font, Qt::white);
        // The padding over both sides together grows with the resolution: 10 at 96 dpi, 10 * 144 /
        // 96 = 15 at 144.
        const int pad = dpi == 96.0 ? 10 : 15;
        EXPECT_EQ(button.size(), QSize(metrics.horizontalAdvance(QStringLiteral("Refresh")) + pad, metrics.height() + pad));
        EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST(BrowserButton, ImageButtonTakesTheLogicalSize) {
    QPixmap pixmap(47, 38);
    pixmap.setDevicePixelRatio(2.0);
    ImageButton button(nullptr, pixmap);
    // 47 x 38 pixels at ratio 2 are 23.5 x 19 logical ones; the half pixel goes up to 24, so the
    // picture is not cut.
    EXPECT_EQ(button.size(), QSize(24, 19));
    ImageButton empty(nullptr);
    EXPECT_EQ(empty.cursor().shape(), Qt::PointingHandCursor);
}

// Rows of the button's picture that hold dark label pixels.
std::pair<int, int> inkRows(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                // The top keeps the first row found and the bottom takes the latest one. With no
                // dark pixel both stay -1.
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    return {top, bottom};
}

TEST(BrowserButton, HoveredLabelSitsOnePixelLower) {
    BrowserStyle::initFor(96, 1.0);
    QWidget parent;
    parent.setAutoFillBackground(true);
    // White behind a black label, so that the threshold of 128 in inkRows() separates the text
    // from its background.
    parent.setPalette(QPalette(Qt::white));
    TextButton button(&parent, QStringLiteral("Share"), BrowserStyle::appFont(), Qt::black);
    parent.resize(button.size());
    const auto normal = inkRows(button);
    act(button, Act::Enter);
    const auto hovered = inkRows(button);
    act(button, Act::Leave);
    // Makes sure a label was drawn at all; inkRows() gives -1 for an empty picture.
    ASSERT_GE(normal.first, 0);
    EXPECT_EQ(hovered.first, normal.first + 1);
    // Both the first and the last row move by one, so the label is shifted and not stretched.
    EXPECT_EQ(hovered.second, normal.second + 1);
    EXPECT_EQ(inkRows(button), normal);
}

TEST(InformBox, OneButtonBoxSitsAtTheBottomRight) {
    BrowserStyle::initFor(96, 1.0);
    QWidget parent;
    parent.resize(800, 600);
    InformBox box(&parent, QStringLiteral("Saved"), QStringLiteral("Ok"), nullptr, QString(), nullptr);
    parent.show();
    EXPECT_EQ(box.size(), QSize(300, 100));
    // The second button has no text, and the box then hides it.
    EXPECT_TRUE(box.cancel()->isHidden());
    const QMargins m = BrowserStyle::infoBoxMargin();
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge;
    // bottom() works the same way.
    EXPECT_EQ(box.confirm()->geometry().right() + 1, 300 - m.right());
    EXPECT_EQ(box.confirm()->geometry().bottom() + 1, 100 - m.bottom());
    EXPECT_EQ(box.textLabel()->pos(), QPoint(m.left(), m.top()));
    // An empty function leaves the box as it was.
    QTest::mouseClick(box.confirm(), Qt::LeftButton);
    EXPECT_TRUE(box.isVisible());
}

TEST(InformBox, TwoButtonsAndTheirFunctions) {
    BrowserStyle::initFor(96, 1.0);
    QWidget parent;
    parent.resize(200, 80);
    QStringList calls;
    InformBox box(&parent, QStringLiteral("Delete this download record? A long question that does not fit"),
                  QStringLiteral("Delete"), [&](QWidget* w) { calls << (w == &box ? "confirm" : "?"); },
                  QStringLiteral("Cancel"), [&](QWidget* w) { calls << (w == &box ? "cancel" : "?"); });
    parent.show();
    // The parent is smaller than the usual 300 x 100, so the box shrinks to fit it.
    EXPECT_EQ(box.size(), QSize(200, 80));
    // The two buttons touch: the second one ends where the first one starts.
    EXPECT_EQ(box.cancel()->geometry().right() + 1, box.confirm()->x());
    EXPECT_EQ(box.cancel()->y(), box.confirm()->y());
    // The text is not wrapped: it runs past the box's edge and is cut there.
    EXPECT_GT(box.textLabel()->geometry().right(), box.width());
    QTest::mouseClick(box.cancel(), Qt::LeftButton);
    // The second click still arrives because a button only calls its function; closing the box is
    // left to that function.
    QTest::mouseClick(box.confirm(), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList({"cancel", "confirm"}));
}

}  // namespace
