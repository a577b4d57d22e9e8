// The labels: the self-hiding label's count from each show.
#include "gui/auto_hide_label.h"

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
