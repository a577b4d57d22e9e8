// The popup menu on a real X display, with and without a compositing
// manager: without one the shadow's margin would show black, so the menu
// is opaque, edged by a line of one pixel.
#include "compositor_selection.h"
#include "gui/popup_menu.h"
#include "gui_test_support.h"
#include "platform/translucent_windows.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class PopupOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        startGuiAt(k100);
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // What the screen shows where the menu is, once its body's first pixel
    // has the body's colour (the paint reaches the screen some time after
    // the window is mapped), or after five seconds.
    static void key(QWidget *w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    static QImage shownOnScreen(PopupMenu &menu, const QColor &body) {
        QElapsedTimer clock;
        clock.start();
        QImage shown;
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            shown = QGuiApplication::primaryScreen()
                        ->grabWindow(0, menu.x(), menu.y(), menu.width(), menu.height())
                        .toImage();
        } while ((shown.isNull() || shown.pixelColor(1, 1) != body) && clock.elapsed() < 5000);
        return shown;
    }
};

TEST_F(PopupOnScreen, WithoutACompositorTheMenuIsOpaqueWithAThinEdge) {
    ASSERT_FALSE(Platform::translucentWindowsSupported());
    PopupMenu menu(defaultPopupMenuStyle);
    menu.addAction(QStringLiteral("Copy Text"), nullptr, nullptr);
    menu.addAction(QStringLiteral("Delete Message"), nullptr, nullptr);
    EXPECT_EQ(menu.bodyMargins(), QMargins(1, 1, 1, 1));
    EXPECT_FALSE(menu.testAttribute(Qt::WA_TranslucentBackground));

    menu.popup(QPoint(100, 100));
    const QImage shown = shownOnScreen(menu, defaultPopupMenuStyle.itemBgColor->color);
    ASSERT_FALSE(shown.isNull());
    const std::string edge = defaultPopupMenuStyle.separatorColor->color.name().toStdString();
    const std::string body = defaultPopupMenuStyle.itemBgColor->color.name().toStdString();
    const int right = shown.width() - 1, bottom = shown.height() - 1;
    const struct {
        QPoint at;
        const std::string &colour;
    } pixels[] = {{{0, 0}, edge},          {{right, 0}, edge}, {{0, bottom}, edge},
                  {{right, bottom}, edge}, {{1, 1}, body},     {{right - 1, bottom - 1}, body}};
    for (const auto &pixel : pixels) {
        EXPECT_EQ(shown.pixelColor(pixel.at).name().toStdString(), pixel.colour) << pixel.at.x() << "," << pixel.at.y();
    }

    // It goes at once: a fade would pass through black.
    menu.setDeleteOnHide(false);
    menu.hideMenu(false);
    EXPECT_TRUE(menu.isHidden());
    EXPECT_FALSE(menu.fading());
}

TEST_F(PopupOnScreen, WithoutACompositorARowChosenInAChildMenuClosesItsParentToo) {
    ASSERT_FALSE(Platform::translucentWindowsSupported());
    auto *qmenu = new QMenu;
    qmenu->addAction(QStringLiteral("Select All"));
    QMenu *sub = qmenu->addMenu(QStringLiteral("Insert Unicode control character"));
    QAction *inner = sub->addAction(QStringLiteral("LRM Left-to-right mark"));
    QSignalSpy triggered(inner, &QAction::triggered);
    QPointer<PopupMenu> menu = new PopupMenu(qmenu);
    menu->popup(QPoint(100, 100), nullptr, true);
    key(menu, Qt::Key_Down);
    key(menu, Qt::Key_Right);
    QPointer<PopupMenu> child = menu->childMenu(1);
    ASSERT_TRUE(child && child->isVisible());
    key(menu, Qt::Key_Return);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(child->isHidden());
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

TEST_F(PopupOnScreen, UnderACompositorTheMenuKeepsItsShadow) {
    {
        CompositorSelection compositor;
        ASSERT_TRUE(compositor.held());
        EXPECT_TRUE(Platform::translucentWindowsSupported());
        PopupMenu menu(defaultPopupMenuStyle);
        EXPECT_NE(menu.bodyMargins(), QMargins(1, 1, 1, 1));
        EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
    }
    // The compositor went: the next menu is opaque again.
    EXPECT_FALSE(Platform::translucentWindowsSupported());
    PopupMenu menu(defaultPopupMenuStyle);
    EXPECT_EQ(menu.bodyMargins(), QMargins(1, 1, 1, 1));
}

}  // namespace
