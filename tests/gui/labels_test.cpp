// The labels: the self-hiding label's count from each show, and the
// scrollable label's bounds, growth and scrolling.
#include "gui/auto_hide_label.h"
#include "gui/scrollable_label.h"
#include "gui_test_support.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QScrollBar>
#include <QSignalSpy>

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(Labels, AnAutoHideLabelHides2000MsAfterItsLastShow) {
    AutoHideLabel label;
    label.setText("Copied");
    EXPECT_FALSE(label.hideTimer().isActive());
    QElapsedTimer shown;
    label.show();
    shown.start();
    EXPECT_TRUE(label.hideTimer().isActive());
    EXPECT_TRUE(label.hideTimer().isSingleShot());
    EXPECT_EQ(label.hideTimer().interval(), 2000);

    // Shown again (hidden and shown by its owner) the count starts anew.
    QTest::qWait(300);
    label.hide();
    label.show();
    QElapsedTimer again;
    again.start();
    EXPECT_GE(label.hideTimer().remainingTime(), 2000 - again.elapsed() - 5);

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
    for (int i = 0; i < 40; ++i) {
        lines << QStringLiteral("line %1 <b>not bold</b>").arg(i);
    }
    label.setText(lines.join('\n'));
    EXPECT_EQ(label.height(), 120);
    EXPECT_GE(resized.size(), 1);
    EXPECT_EQ(label.textArea().composedText(), lines.join('\n'));
    EXPECT_EQ(label.textArea().width(), 200 - int(scrollableLabelScrollStyle.thickness)) << "room for the bar";

    label.area().scrollToY(200);
    const int scrolled = label.area().verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    label.setText(lines.join('\n'));
    EXPECT_EQ(label.area().verticalScrollBar()->value(), scrolled) << "the same text keeps the place";
    label.setText("short");
    EXPECT_EQ(label.area().verticalScrollBar()->value(), 0);
    EXPECT_EQ(label.height(), 40);
}

} // namespace
