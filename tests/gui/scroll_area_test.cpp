// The scroll area: scroll targets, disabled scrolling, bar hiding, keys, the
// companion of a split inner widget and the side toggle button.
#include "gui/kwidget.h"
#include "gui/scroll_area.h"
#include "gui/side_toggle_button.h"
#include "gui/splitted_widget.h"
#include "gui_test_support.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

ScrollAreaStyle areaStyle(double hideDelay) {
    ScrollAreaStyle st = listViewScrollStyle;
    st.hideDelay = hideDelay;
    st.topShadowHeight = 2;
    st.bottomShadowHeight = 2;
    return st;
}

class Scroll : public ::testing::Test {
protected:
    void SetUp() override { startGuiAt(k100); }
};

// An area 100 high over content `contentHeight` high, owned beside it.
struct Fixture {
    explicit Fixture(int contentHeight, double hideDelay = 0) : area(nullptr, areaStyle(hideDelay)) {
        inner.resize(200, contentHeight);
        area.resize(200, 100);
        area.setWidget(&inner);
        area.show();
    }
    QWidget inner;
    ScrollArea area;
};

TEST_F(Scroll, ScrollToYTable) {
    struct Case {
        int from, toTop, toBottom, expected;
    };
    const Case cases[] = {
        {100, 50, 10, 50},     {100, 150, 180, 100}, {100, 150, 220, 120},        {100, 150, 300, 150},
        {100, -5, -1, 0},      {100, 1000000, -1, 900}, {0, 0, 100, 0},           {0, 10, 105, 5},
    };
    for (const Case &c : cases) {
        Fixture f(1000);
        f.area.scrollToY(c.from);
        ASSERT_EQ(f.area.scrollTop(), c.from);
        f.area.scrollToY(c.toTop, c.toBottom);
        EXPECT_EQ(f.area.scrollTop(), c.expected) << c.from << ": " << c.toTop << ", " << c.toBottom;
    }
}

TEST_F(Scroll, BarAndShadowsFollowTheContent) {
    {
        Fixture fits(100);
        EXPECT_TRUE(fits.area.verticalBar()->isHidden());
        EXPECT_TRUE(fits.area.topShadow()->isHidden());
        EXPECT_TRUE(fits.area.bottomShadow()->isHidden());
    }
    {
        Fixture onePixel(101);
        EXPECT_FALSE(onePixel.area.verticalBar()->isHidden());
        EXPECT_GE(onePixel.area.verticalBar()->barRect().height(), int(listViewScrollStyle.minBarLength));
    }
    {
        Fixture tall(1000);
        EXPECT_TRUE(tall.area.topShadow()->isHidden());
        EXPECT_FALSE(tall.area.bottomShadow()->isHidden());
        tall.area.scrollToY(900);
        EXPECT_FALSE(tall.area.topShadow()->isHidden());
        EXPECT_TRUE(tall.area.bottomShadow()->isHidden());
        EXPECT_EQ(tall.area.verticalBar()->barRect().bottom(), tall.area.verticalBar()->height() - 1);
    }
    {
        // Negative shadow heights: always shown.
        ScrollAreaStyle st = areaStyle(0);
        st.topShadowHeight = st.bottomShadowHeight = -1;
        QWidget inner;
        inner.resize(200, 50);
        ScrollArea area(nullptr, st);
        area.resize(200, 100);
        area.setWidget(&inner);
        area.show();
        EXPECT_FALSE(area.topShadow()->isHidden());
        EXPECT_FALSE(area.bottomShadow()->isHidden());
    }
}

TEST_F(Scroll, DisabledScrollingStaysPut) {
    Fixture f(1000);
    QSignalSpy scrolled(&f.area, &ScrollArea::scrolled);
    f.area.disableScroll(true);
    f.area.scrollToY(300);
    EXPECT_EQ(f.area.scrollTop(), 0);
    EXPECT_EQ(f.area.verticalScrollBar()->value(), 0);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.area.viewport(), &wheel);
    // Dragging the bar.
    ScrollBar *bar = f.area.verticalBar();
    Pointer::enter(bar);
    Pointer::press(bar, QPoint(5, 60));
    Pointer::move(bar, QPoint(5, 80), Qt::LeftButton);
    Pointer::release(bar, QPoint(5, 80));
    EXPECT_EQ(f.area.scrollTop(), 0);
    EXPECT_EQ(scrolled.count(), 0);
    EXPECT_EQ(f.inner.y(), 0);

    f.area.disableScroll(false);
    QApplication::sendEvent(f.area.viewport(), &wheel);
    EXPECT_GT(f.area.scrollTop(), 0);
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(f.inner.y(), -f.area.scrollTop());
}

TEST_F(Scroll, BarsHideAfterTheDelayOnlyWhenTheStyleAsks) {
    ManualClock clock;
    {
        Fixture resting(1000, 0);
        EXPECT_EQ(resting.area.verticalBar()->barColor(), listViewScrollStyle.barColor.color());
        resting.area.scrollToY(200);
        clock.tick(1000);
        EXPECT_EQ(resting.area.verticalBar()->barColor(), listViewScrollStyle.barColor.color());
    }
    Fixture hiding(1000, 1000);
    ScrollBar *bar = hiding.area.verticalBar();
    EXPECT_EQ(bar->barColor().alpha(), 0); // starts transparent
    hiding.area.scrollToY(200);            // appears on scroll
    clock.tick(listViewScrollStyle.fadeDuration + 1);
    EXPECT_EQ(bar->barColor(), listViewScrollStyle.barColor.color());
    bar->onHideTimer(); // the delay ran out
    clock.tick(listViewScrollStyle.fadeDuration + 1);
    EXPECT_EQ(bar->barColor().alpha(), 0);
    // Entering the area shows it again; leaving hides it at once.
    Pointer::enter(&hiding.area);
    clock.tick(listViewScrollStyle.fadeDuration + 1);
    EXPECT_EQ(bar->barColor(), listViewScrollStyle.barColor.color());
    Pointer::leave(&hiding.area);
    // The zero delay runs on the event loop; the fade on the clock.
    for (int i = 0; i < 500 && bar->barColor().alpha(); ++i) {
        QCoreApplication::processEvents();
        clock.tick(20);
    }
    EXPECT_EQ(bar->barColor().alpha(), 0);
}

TEST_F(Scroll, AltArrowsGoToTheParentPlainArrowsScroll) {
    Fixture f(1000);
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    QApplication::sendEvent(&f.area, &altDown);
    EXPECT_FALSE(altDown.isAccepted());
    EXPECT_EQ(f.area.scrollTop(), 0);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&f.area, &down);
    EXPECT_GT(f.area.scrollTop(), 0);
}

TEST_F(Scroll, TheInnerWidgetStaysTheOwners) {
    QPointer<QWidget> inner;
    {
        auto *owner = new QWidget;
        inner = new QWidget(owner);
        {
            ScrollArea area(nullptr, listViewScrollStyle);
            area.setWidget(inner);
            QWidget second;
            area.setWidget(&second); // the first is not deleted
            EXPECT_FALSE(inner.isNull());
            area.setWidget(inner);
        }
        EXPECT_FALSE(inner.isNull());
        delete inner;
        delete owner;
    }
}

class Split : public SplittedWidget {
public:
    void paintPart(QPainter &p, const QRegion &region, bool paintingOther) override {
        (paintingOther ? otherRegions : ownRegions).push_back(region.boundingRect());
        p.fillRect(region.boundingRect(), paintingOther ? Qt::green : Qt::blue);
    }
    std::vector<QRect> ownRegions, otherRegions;
};

TEST_F(Scroll, ASplitWidgetGetsOneCompanionUnderTheBar) {
    ScrollArea area(nullptr, listViewScrollStyle);
    area.resize(200, 100);
    area.show();
    Split first, second;
    first.resize(200, 400);
    second.resize(200, 400);
    QWidget plain;
    area.setWidget(&first);
    QWidget *companion = area.companion();
    ASSERT_NE(companion, nullptr);
    const int strip = area.verticalBar()->width();
    EXPECT_EQ(first.otherPartWidth(), strip);
    EXPECT_EQ(first.width(), 200 - strip);
    EXPECT_EQ(companion->size(), QSize(strip, 400));

    // Painting the companion paints the strip in content coordinates.
    grabWidget(companion);
    ASSERT_FALSE(first.otherRegions.empty());
    EXPECT_GE(first.otherRegions.back().left(), first.width());

    area.scrollToY(50);
    EXPECT_EQ(companion->y(), -50);

    area.setWidget(&second);
    EXPECT_EQ(area.companion(), companion); // one companion kept
    QPointer<QWidget> watch = companion;
    area.setWidget(&plain);
    EXPECT_TRUE(watch.isNull()); // deleted with a plain widget
    EXPECT_EQ(area.companion(), nullptr);
}

TEST_F(Scroll, SideToggleButtonMasksAndArrows) {
    const QColor bg(136, 204, 243);
    SideToggleBtn low(nullptr, 0, bg);
    low.resize(20, 30);
    sendSyntheticResize(&low);
    EXPECT_TRUE(low.mask().isEmpty());
    SideToggleBtn tab(nullptr, 0, bg);
    tab.resize(20, 60);
    sendSyntheticResize(&tab);
    EXPECT_FALSE(tab.mask().isEmpty());
    EXPECT_FALSE(tab.mask().contains(QPoint(19, 1)));
    EXPECT_TRUE(tab.mask().contains(QPoint(2, 30)));
    SideToggleBtn plain(nullptr, 1, bg);
    plain.resize(20, 60);
    sendSyntheticResize(&plain);
    EXPECT_TRUE(plain.mask().isEmpty());
    EXPECT_EQ(dominantColor(&plain), bg);
    const QImage arrow = grabWidget(&tab).toImage();
    EXPECT_NE(arrow.pixelColor(13, 30), bg); // the arrow's tip
    QSignalSpy clicked(&plain, &SideToggleBtn::clicked);
    Pointer::release(&plain, QPoint(5, 5), Qt::RightButton);
    Pointer::release(&plain, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
}

} // namespace
