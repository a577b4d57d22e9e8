// The labels: the self-hiding label's count from each show, the scrollable
// label's bounds, growth and scrolling, the rich label's size and link
// clicks, and the waiting label's dots.
#include "gui/auto_hide_label.h"
#include "gui/flat_label.h"
#include "gui/text/link_actions.h"
#include "gui/text/text_style.h"
#include "gui/waiting_label.h"
#include "gui/scrollable_label.h"
#include "gui_test_support.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimerEvent>
#include <QSignalSpy>

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The timer belongs to showing, not to setting the text: it is idle until the first show, and each
// later show starts the full 2000 ms again. The test runs in real time and takes a little over two
// seconds.
TEST(Labels, AnAutoHideLabelHides2000MsAfterItsLastShow) {
    AutoHideLabel label;
    label.setText("Copied");
    EXPECT_FALSE(label.hideTimer().isActive());
    // This stopwatch starts after the show, so it can read slightly less than the true age of the
    // timer. The lower bounds at the end allow 5 ms for that: 1995 after the second show and 2295
    // after the first, which is 300 more.
    QElapsedTimer shown;
    label.show();
    shown.start();
    EXPECT_TRUE(label.hideTimer().isActive());
    EXPECT_TRUE(label.hideTimer().isSingleShot());
    EXPECT_EQ(label.hideTimer().interval(), 2000);

    // Shown again (hidden and shown by its owner) the count starts anew.
    QTest::qWait(300);
    // Hiding comes first because showing a label that is visible already brings no new show event
    // to restart the count.
    label.hide();
    label.show();
    QElapsedTimer again;
    again.start();
    // The time spent since the second show is subtracted, so a slow machine does not fail the
    // check. A timer still counting from the first show would have about 1700 ms left and would be
    // caught.
    EXPECT_GE(label.hideTimer().remainingTime(), 2000 - again.elapsed() - 5);

    // Polls for at most about five seconds, so a label that never hides ends in a failed check and
    // not in a hang.
    for (int i = 0; i < 100 && label.isVisible(); ++i) {
        QTest::qWait(50);
    }
    EXPECT_FALSE(label.isVisible());
    EXPECT_GE(again.elapsed(), 1995);
    EXPECT_GE(shown.elapsed(), 2295);
}

} // namespace

namespace {

class ScrollableLabels : public ::testing::Test {
protected:
    void SetUp() override { startGuiAt(k100); }
};

// A bound that contradicts the other one is ignored, not clamped. With a minimum of 40 and no
// maximum, the maximum reads as 41; setting it to 30 leaves 41, and a minimum of 400 against a
// maximum of 320 leaves 40.
TEST_F(ScrollableLabels, BoundsAreRefusedOrRaisedAsTheOtherBoundSays) {
    ScrollableLabel label(nullptr, "text");
    label.setMinHeight(40);
    EXPECT_EQ(label.minHeight(), 40);
    EXPECT_EQ(label.maxHeight(), 41) << "without a maximum";
    label.setMaxHeight(30);
    EXPECT_EQ(label.maxHeight(), 41) << "below a positive minimum";
    label.setMaxHeight(320);
    label.setMinHeight(400);
    EXPECT_EQ(label.minHeight(), 40) << "above a positive maximum";
}

TEST_F(ScrollableLabels, TheHeightFollowsTheTextWithinItsBoundsAndTheTextStaysPlain) {
    ScrollableLabel label(nullptr, QString());
    label.resize(200, 10);
    label.setMaxHeight(120);
    label.setMinHeight(40);
    label.show();
    QSignalSpy resized(&label, &ScrollableLabel::resized);
    QStringList lines;
    // Forty lines are far more than 120 pixels can hold, so the height must stop at the maximum.
    // The tags are there to come back literally from the composed text.
    for (int i = 0; i < 40; ++i) {
        lines << QStringLiteral("line %1 <b>not bold</b>").arg(i);
    }
    label.setText(lines.join('\n'));
    EXPECT_EQ(label.height(), 120);
    EXPECT_GE(resized.size(), 1);
    EXPECT_EQ(label.textArea().composedText(), lines.join('\n'));
    EXPECT_EQ(label.textArea().width(), 200 - int(scrollableLabelScrollStyle.thickness)) << "room for the bar";

    label.area().scrollToY(200);
    // The position is read back and not assumed to be 200, since a scroll area limits it to its
    // range.
    const int scrolled = label.area().verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    label.setText(lines.join('\n'));
    EXPECT_EQ(label.area().verticalScrollBar()->value(), scrolled) << "the same text keeps the place";
    // A different text starts from the top again, and one line needs less than the minimum, so the
    // height falls to 40.
    label.setText("short");
    EXPECT_EQ(label.area().verticalScrollBar()->value(), 0);
    EXPECT_EQ(label.height(), 40);
}

} // namespace

namespace {

class RichLabels : public ::testing::Test {
protected:
    // Replaces the process-wide link actions with ones that write the address down. The
    // confirmation ignores the function it is given, so a link is recorded once and goes no
    // further.
    void SetUp() override {
        startGuiAt(k100);
        linkActions().confirmOpen = [this](const QString &url, std::function<void()>) { opened << url; };
        // Nothing here may reach the system's opener.
        linkActions().openUrl = [this](const QUrl &url) {
            opened << url.toString();
            return true;
        };
        linkActions().openInBrowser = [this](const QString &url) {
            opened << url;
            return true;
        };
    }
    // The actions capture this fixture, which is destroyed after each test, so they must not stay
    // behind. The hovered and pressed links are shared by all labels and would otherwise leak into
    // the next test.
    void TearDown() override {
        linkActions() = LinkActions();
        hoveredTextLink().reset();
        pressedTextLink().reset();
    }
    // A width of 0 lets the label take the natural width of its text; a positive one makes it wrap
    // there.
    static TextStyle wrapped(int width) {
        TextStyle st = boxAboutLabel;
        st.font = baseFont;
        st.width = width;
        return st;
    }
    // The point over the n-th link of a one-line label "[a]one[/a] [a]two[/a]".
    static QPoint over(const FlatLabel &label, bool second) {
        // Four pixels in from either end, at half height. This hits a link because the text begins
        // with one and ends with the other, and holds for labels as wide as their text.
        return QPoint(second ? label.width() - 4 : 4, label.height() / 2);
    }
    QStringList opened;
};

// Addresses of no web scheme ask first, at once, through the confirmation.
const char kTwoLinks[] = "[a href=\"note://one\"]one[/a] [a href=\"note://two\"]two[/a]";

TEST_F(RichLabels, ALabelIsAsWideAsItsTextOrWrapsToItsWidth) {
    FlatLabel natural(nullptr, "a short line\nand a somewhat longer second line", wrapped(0), historyMsgInPalette);
    // The same text is measured separately, so the label is compared with the text layout and not
    // with fixed pixel numbers that depend on the font.
    RichText measure;
    measure.setText(baseFont, "a short line\nand a somewhat longer second line", plainRichTextOptions);
    EXPECT_EQ(natural.width(), measure.maxWidth());
    EXPECT_EQ(natural.height(), measure.heightForWidth(measure.maxWidth()));

    FlatLabel narrow(nullptr, "many words that cannot fit on one line of sixty pixels", wrapped(60), historyMsgInPalette);
    EXPECT_EQ(narrow.width(), 60);
    EXPECT_GT(narrow.height(), 3 * baseFont->height);

    EXPECT_FALSE(natural.hasMouseTracking()) << "no links, no moves without a button";
    FlatLabel links(nullptr, kTwoLinks, wrapped(0), historyMsgInPalette);
    EXPECT_TRUE(links.hasMouseTracking());
    links.setText("now plain [a href=\"x\"]text[/a]");
    EXPECT_TRUE(links.hasMouseTracking()) << "setText keeps the tracking";
}

TEST_F(RichLabels, OnlyAReleaseOverThePressedLinkClicks) {
    FlatLabel label(nullptr, kTwoLinks, wrapped(0), historyMsgInPalette);
    label.show();
    struct Case {
        const char *what;
        bool pressSecond, releaseSecond;
        // The offset replaces the second flag when it is set. In the last case the pointer leaves
        // through the top, 20 pixels above the label.
        QPoint releaseOff; // not null: release off the links
        int clicks;
    };
    for (const Case &c : {Case{"same link", false, false, {}, 1}, Case{"another link", false, true, {}, 0},
                          Case{"dragged off", true, true, QPoint(label.width() / 2, -20), 0}}) {
        SCOPED_TRACE(c.what);
        opened.clear();
        // Moving comes before pressing because hovering is what finds the link under the pointer.
        // After the press, a move with the button held takes the pointer to the release point, as
        // a real drag would.
        Pointer::move(&label, over(label, c.pressSecond));
        EXPECT_TRUE(label.ownLink());
        EXPECT_TRUE(opened.isEmpty()) << "hover opens nothing";
        Pointer::press(&label, over(label, c.pressSecond));
        EXPECT_TRUE(opened.isEmpty()) << "press opens nothing";
        const QPoint at = c.releaseOff.isNull() ? over(label, c.releaseSecond) : c.releaseOff;
        Pointer::move(&label, at, Qt::LeftButton);
        Pointer::release(&label, at);
        EXPECT_EQ(opened.size(), c.clicks);
        // The pressed link is forgotten in all three cases, also when no click came of it; one
        // left over could turn a later release into a click.
        EXPECT_FALSE(pressedTextLink());
    }
}

TEST_F(RichLabels, ALinkIsClickedWhereItIsDrawnWhereverTheWindowWasPlaced) {
    FlatLabel label(nullptr, kTwoLinks, wrapped(0), historyMsgInPalette);
    label.show();
    // The object has a name so that it lasts to the end of the test, over the move, press and
    // release. The address checked at the end is that of the second link, so hitting the first by
    // a shifted position would fail.
    const Pointer::MisplacedWindow misplaced(QPoint(300, 190));
    const QPoint link = over(label, true);
    Pointer::move(&label, link);
    Pointer::press(&label, link);
    Pointer::release(&label, link);
    EXPECT_EQ(opened, QStringList{QStringLiteral("note://two")});
}

TEST_F(RichLabels, TheHoveredLinkBelongsToTheLabelUnderThePointer) {
    QWidget window;
    FlatLabel first(&window, kTwoLinks, wrapped(0), historyMsgInPalette);
    FlatLabel second(&window, kTwoLinks, wrapped(0), historyMsgInPalette);
    second.move(0, 100);
    window.show();
    Pointer::move(&first, over(first, false));
    // Kept to compare identity: both labels show the same markup, so equal addresses would not
    // tell whose link is hovered.
    const TextLinkPtr owned = hoveredTextLink();
    ASSERT_TRUE(owned);
    // The second label sees the pointer outside itself, over none of its links.
    Pointer::move(&second, QPoint(4, -80));
    // A label may clear the shared hovered link only if that link is its own. Otherwise two labels
    // that get their events in an unlucky order would wipe out each other's state.
    EXPECT_EQ(hoveredTextLink(), owned);
    EXPECT_EQ(second.cursor().shape(), Qt::ArrowCursor);
    Pointer::leave(&second); // its own link is null: nothing changes
    EXPECT_EQ(hoveredTextLink(), owned);
    EXPECT_EQ(first.cursor().shape(), Qt::PointingHandCursor);
    Pointer::leave(&first);
    EXPECT_FALSE(hoveredTextLink());
    EXPECT_EQ(first.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(RichLabels, AWaitingLabelStepsItsDotsWhileShown) {
    WaitingLabel label(nullptr, "Connecting", 1000);
    EXPECT_EQ(label.shownText(), "Connecting");
    EXPECT_EQ(label.textX(), baseServicePadding.left());
    label.show();
    ASSERT_TRUE(label.ticking());
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        // Ticks are sent by hand, so nothing waits for the real timer. The text has no dots before
        // the first tick, then goes through two, three and one and begins again at two.
        QTimerEvent tick(0);
        QApplication::sendEvent(&label, &tick);
        seen << label.shownText();
    }
    EXPECT_EQ(seen, QStringList({"Connecting..", "Connecting...", "Connecting.", "Connecting.."}));
    // Hiding alone does not stop the timer; the next tick does. That tick must not step the dots
    // either: the text stays at the two dots of the last recorded step.
    label.hide();
    QTimerEvent tick(0);
    QApplication::sendEvent(&label, &tick);
    EXPECT_FALSE(label.ticking());
    EXPECT_EQ(label.shownText(), "Connecting..") << "a hidden label stops at its first tick";
}

} // namespace
