// The popup menu: row texts and widths, keys, child menus, placement at the
// screen edges, the fade and who deletes what; and the sprite shadow.
#include "core/text_measure.h"
#include "gui/popup_menu.h"
#include "gui/repaint_hidden.h"
#include "gui/sprite_shadow.h"
#include "gui_test_support.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Hidden menus delete themselves through deferred deletes, and no event loop runs between the
// steps of a test. The fixture therefore delivers those events by hand at the end, and tests that
// check for deletion do the same in their body.
class Popup : public ::testing::Test {
protected:
    void SetUp() override { startGuiAt(k100); }
    void TearDown() override {
        // Let deferred deletes of hidden menus run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The event is delivered before sendEvent returns and needs no focus, so the next line can
    // check its effect. Tests send keys to the top menu even while a child is open, which also
    // checks that the menu passes them on.
    static void key(QWidget *w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }
    // Expected positions and sizes are computed from the same style the menus use, so a changed
    // style value does not break them.
    const PopupMenuStyle &st = defaultPopupMenuStyle;
};

// The part after the tab becomes the shortcut. A single marker disappears, a doubled one becomes
// one literal character, and a marker in brackets at the end goes together with its brackets. A
// lone marker at the very end is dropped too, but the space before it stays.
TEST_F(Popup, RowsShowTextsWithoutTheirMnemonicMarker) {
    const struct {
        const char *action;
        const char *row;
    } cases[] = {
        {"&Undo\tCtrl+Z", "Undo"}, {"Cu&t", "Cut"}, {"Save && Quit", "Save & Quit"},
        {"\xe6\x92\xa4\xe9\x94\x80(&U)", "\xe6\x92\xa4\xe9\x94\x80"}, {"Ends with &", "Ends with "},
    };
    PopupMenu menu(st);
    for (const auto &c : cases) {
        menu.addAction(QString::fromUtf8(c.action), nullptr, nullptr);
    }
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(menu.rowText(i), QString::fromUtf8(cases[i].row)) << cases[i].action;
    }
    EXPECT_EQ(menu.rowShortcut(0), QStringLiteral("Ctrl+Z"));
}

TEST_F(Popup, RowTextsShortcutsAndWidthBounds) {
    PopupMenu menu(st);
    const int minHeight = menu.height();
    menu.addAction(QStringLiteral("Copy\tCtrl+C"), nullptr, nullptr);
    EXPECT_EQ(menu.rowText(0), QStringLiteral("Copy"));
    EXPECT_EQ(menu.rowShortcut(0), QStringLiteral("Ctrl+C"));
    const QMargins body = menu.bodyMargins();
    const QFont &font = st.itemFont->font;
    // A row with a shortcut needs both texts, the body's margins and the item's margins, plus the
    // left item margin once more as the gap between them. The result is then held between minWidth
    // and maxWidth.
    const int copyNeeded = body.left() + st.itemMargins.left() + App::textWidth(QStringLiteral("Copy"), font) +
                           st.itemMargins.right() + body.right() + st.itemMargins.left() +
                           App::textWidth(QStringLiteral("Ctrl+C"), font);
    EXPECT_EQ(menu.width(), qMax(copyNeeded, int(st.minWidth)));
    EXPECT_EQ(menu.height(), minHeight + menu.itemHeight());
    PopupMenu small(st);
    small.addAction(QStringLiteral("Hi"), nullptr, nullptr);
    EXPECT_EQ(small.width(), int(st.minWidth));

    // A separator takes a row index like any other row, with empty texts and its own height. The
    // rows added below therefore have the indexes 2 and 3.
    QAction *separator = new QAction(&menu);
    separator->setSeparator(true);
    menu.addAction(separator);
    EXPECT_EQ(menu.height(), minHeight + menu.itemHeight() + menu.separatorHeight());
    EXPECT_TRUE(menu.rowText(1).isEmpty());
    EXPECT_TRUE(menu.rowShortcut(1).isEmpty());

    const QString medium = QStringLiteral("Select all of the text");
    menu.addAction(medium, nullptr, nullptr);
    const int needed = body.left() + st.itemMargins.left() + App::textWidth(medium, font) +
                       st.itemMargins.right() + body.right();
    // If this row were not wider than the first, the width check that follows would prove nothing.
    ASSERT_GT(needed, copyNeeded);
    EXPECT_EQ(menu.width(), needed);

    const QString longText = QString(QStringLiteral("a very long row text ")).repeated(6);
    QAction *longAction = menu.addAction(longText, nullptr, nullptr);
    EXPECT_EQ(menu.width(), int(st.maxWidth));
    EXPECT_TRUE(menu.rowText(3).endsWith(QChar(0x2026)));
    // Changing the text re-lays out every row.
    longAction->setText(QStringLiteral("short"));
    // The width comes back from maxWidth to that of the medium row, so the menu can shrink as well
    // as grow.
    EXPECT_EQ(menu.width(), needed);
}

// The rows are a 0, b 1, separator 2, c 3 and d 4, and only 1 and 3 can be chosen. Down goes from
// nothing to 1, over 2 to 3, then over 4 and 0 back to 1. Up from 1 passes 0 and 4 and lands on 3.
TEST_F(Popup, ArrowsWrapPastDisabledRowsAndSeparators) {
    PopupMenu menu(st);
    const auto add = [&](const char *text, bool enabled) {
        // The action is disabled after its row exists, so the menu has to notice later changes of
        // an action.
        menu.addAction(QString::fromLatin1(text), nullptr, nullptr)->setEnabled(enabled);
    };
    add("a", false);
    add("b", true);
    QAction *separator = new QAction(&menu);
    separator->setSeparator(true);
    menu.addAction(separator);
    add("c", true);
    add("d", false);

    key(&menu, Qt::Key_Down);
    EXPECT_EQ(menu.selectedIndex(), 1);
    key(&menu, Qt::Key_Down);
    EXPECT_EQ(menu.selectedIndex(), 3);
    key(&menu, Qt::Key_Down); // wraps past d and a
    EXPECT_EQ(menu.selectedIndex(), 1);
    key(&menu, Qt::Key_Up);
    EXPECT_EQ(menu.selectedIndex(), 3);

    PopupMenu fresh(st);
    fresh.addAction(QStringLiteral("x"), nullptr, nullptr);
    fresh.addAction(QStringLiteral("y"), nullptr, nullptr);
    // With nothing selected, Up starts from the last row.
    key(&fresh, Qt::Key_Up);
    EXPECT_EQ(fresh.selectedIndex(), 1);

    PopupMenu dead(st);
    dead.addAction(QStringLiteral("x"), nullptr, nullptr)->setEnabled(false);
    // With no row to choose, the search has to end after one round and leave the selection at -1;
    // a loop that waits for an enabled row would hang here.
    key(&dead, Qt::Key_Down);
    key(&dead, Qt::Key_Up);
    EXPECT_EQ(dead.selectedIndex(), -1);
}

TEST_F(Popup, ChildMenusOpenWithRightAndCloseWithLeftOrEscape) {
    // The fade follows this clock, so the menu stays half hidden until the test ticks it on,
    // however slow the machine is.
    ManualClock clock;
    auto *qmenu = new QMenu;
    qmenu->addAction(QStringLiteral("Top"));
    QMenu *sub = qmenu->addMenu(QStringLiteral("More"));
    sub->addAction(QStringLiteral("Inner one"));
    sub->addAction(QStringLiteral("Inner two"));
    QPointer<PopupMenu> menu = new PopupMenu(qmenu);
    // The last argument opens the menu with its first usable row already selected, as for a menu
    // opened from the keyboard.
    menu->popup(QPoint(100, 100), nullptr, true);
    EXPECT_EQ(menu->selectedIndex(), 0);
    key(menu, Qt::Key_Down);
    EXPECT_EQ(menu->selectedIndex(), 1);
    // The child menu exists before it is ever opened; Right only shows it.
    PopupMenu *child = menu->childMenu(1);
    ASSERT_NE(child, nullptr);

    key(menu, Qt::Key_Right);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(menu->childMenuIndex(), 1);
    EXPECT_EQ(child->selectedIndex(), 0);
    // Both windows carry shadow margins around their bodies, so the child's window may start
    // before the parent's ends. The overlap allowed is twice the two side margins: with 10 pixels
    // on each side, at most 40.
    EXPECT_GE(child->x(), menu->x() + menu->width() - 2 * (menu->bodyMargins().left() + menu->bodyMargins().right()));
    key(menu, Qt::Key_Down); // goes to the open child
    EXPECT_EQ(child->selectedIndex(), 1);
    key(menu, Qt::Key_Left);
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(menu->childMenuIndex(), -1);

    key(menu, Qt::Key_Right);
    EXPECT_TRUE(child->isVisible());
    key(menu, Qt::Key_Escape); // in the child: at once
    EXPECT_FALSE(child->isVisible());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(menu->fading());
    key(menu, Qt::Key_Escape); // top level: fades
    EXPECT_TRUE(menu->fading());
    EXPECT_TRUE(menu->isVisible());
    // One step past the duration ends the fade. Hiding comes first and the deletion later, with
    // the deferred events.
    clock.tick(st.hideDuration + 1);
    EXPECT_FALSE(menu->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull()); // deleted itself, with its QMenu and child
}

TEST_F(Popup, PlacementAtTheScreenEdges) {
    const QRect r = screen();
    {
        PopupMenu menu(st);
        menu.addAction(QStringLiteral("one"), nullptr, nullptr);
        const QMargins m = menu.bodyMargins();
        // The point given is where the corner of the body goes, not that of the window, hence the
        // top margin in the check on y. Too close to the right edge, the menu moves left until its
        // body ends at the edge, and its shadow margin hangs off the screen.
        menu.popup(QPoint(r.right() - 10, 50));
        EXPECT_EQ(menu.x() + menu.width() - m.right(), r.x() + r.width());
        EXPECT_EQ(menu.y(), 50 - m.top());
        // Hides at once and asks for a deferred delete. The menu is used again and leaves its
        // block before such deletes are run, and Qt drops events posted to a destroyed object.
        menu.hideMenu(true);

        menu.popup(QPoint(50, r.bottom() - 5));
        EXPECT_EQ(menu.y(), r.bottom() - 5 - menu.height() + m.bottom()); // upwards from the point
        menu.hideMenu(true);
    }
    {
        // A child that does not fit at the right of its parent opens at its
        // left; one that does not fit below is pushed up to the bottom edge.
        PopupMenu parent(st), child(st);
        parent.addAction(QStringLiteral("p"), nullptr, nullptr);
        child.addAction(QStringLiteral("c"), nullptr, nullptr);
        const QMargins m = child.bodyMargins();
        parent.popup(QPoint(r.right() - 150, 50));
        // The point stands for the right end of the parent. To open at the left, the child goes
        // back by its own width and the parent's, less the shadow margins that may overlap.
        // Vertically it only slides up until its body meets the bottom edge, while a top-level
        // menu flips above the point.
        child.popup(QPoint(r.right() - 20, r.bottom() - 5), &parent);
        EXPECT_EQ(child.x(),
                  r.right() - 20 - child.width() - parent.width() + 2 * (m.left() + m.right()));
        EXPECT_EQ(child.y() + child.height() - m.bottom(), r.y() + r.height());
        child.hideMenu(true);
        parent.hideMenu(true);
    }
    {
        PopupMenu tall(st);
        // The rows have to be more than fit below y 100. On a screen tall enough for all of them
        // the menu would stay near 100 and the check on y would fail.
        for (int i = 0; i < 40; ++i) {
            tall.addAction(QStringLiteral("row"), nullptr, nullptr);
        }
        tall.popup(QPoint(10, 100));
        EXPECT_EQ(tall.y(), r.y()); // never above the screen
        tall.hideMenu(true);
    }
}

TEST_F(Popup, PopupDuringTheFadeShowsItFully) {
    ManualClock clock;
    PopupMenu *menu = new PopupMenu(st);
    QPointer<PopupMenu> alive = menu;
    menu->addAction(QStringLiteral("one"), nullptr, nullptr);
    menu->popup(QPoint(100, 100));
    // Without an argument the menu fades and stays visible meanwhile. Half the duration leaves it
    // partly transparent, the state in which popup() has to stop the fade and restore full
    // opacity.
    menu->hideMenu();
    clock.tick(st.hideDuration / 2);
    EXPECT_TRUE(menu->fading());
    EXPECT_LT(menu->opacity(), 1);
    menu->popup(QPoint(100, 100));
    EXPECT_FALSE(menu->fading());
    EXPECT_EQ(menu->opacity(), 1);
    EXPECT_TRUE(menu->isVisible());
    QImage painted = grabWidget(menu).toImage();
    EXPECT_FALSE(painted.isNull());
    // The pending hide was cancelled, but the menu still deletes itself on the next one.
    menu->hideMenu(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(Popup, ClicksOutsideCloseAndOnTheStripsOnlyClearTheSelection) {
    ManualClock clock;
    PopupMenu *menu = new PopupMenu(st);
    menu->addAction(QStringLiteral("one"), nullptr, nullptr);
    menu->popup(QPoint(100, 100));
    const QMargins m = menu->bodyMargins();
    // Rows start verticalSkip below the top of the body, so this point is 2 pixels into the first
    // row. The strip point below is 1 pixel into the body, above that row.
    const QPoint onRow(m.left() + 10, m.top() + int(st.verticalSkip) + 2);
    Pointer::move(menu, onRow);
    EXPECT_EQ(menu->selectedIndex(), 0);
    const QPoint onStrip(m.left() + 10, m.top() + 1);
    Pointer::press(menu, onStrip);
    EXPECT_EQ(menu->selectedIndex(), -1);
    EXPECT_FALSE(menu->fading());
    // This pixel is outside the body only while the shadow margin is wider than one pixel. With
    // margins of 1 it would be the first pixel of the body and would not close the menu.
    Pointer::press(menu, QPoint(1, 1)); // in the shadow border
    EXPECT_TRUE(menu->fading());
    menu->hideMenu(true);
}

TEST_F(Popup, ActivationTriggersThenDeletesAndOnlyOwnActionsGo) {
    // Declared before the menu, so the foreign action's parent is still there when the menu goes
    // and the last check can tell the two kinds of action apart.
    QObject owner;
    QPointer<QAction> foreign = new QAction(QStringLiteral("foreign"), &owner);
    QSignalSpy triggered(foreign.data(), &QAction::triggered);
    QPointer<PopupMenu> menu = new PopupMenu(st);
    // The menu creates this action from a text and so owns it. The one added next arrives ready
    // made and keeps its own parent.
    QPointer<QAction> own = menu->addAction(QStringLiteral("own"), nullptr, nullptr);
    menu->addAction(foreign);
    menu->popup(QPoint(100, 100), nullptr, true);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The first row was selected on opening, so one Down reaches the foreign action.
    QApplication::sendEvent(menu, &down);
    EXPECT_EQ(menu->selectedIndex(), 1);
    key(menu, Qt::Key_Return);
    EXPECT_EQ(triggered.count(), 1);
    // Cuts short any fade started by the choice, so the deferred delete can be checked without
    // ticking a clock.
    menu->hideMenu(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(own.isNull());
    EXPECT_FALSE(foreign.isNull()); // not the menu's to delete
}

TEST_F(Popup, ATextFieldClosedUnderItsMenuTakesItsRowsAlong) {
    // A field's standard menu belongs to the field, so a box closed while the
    // menu is up (the session ended) deletes the menu's actions under it.
    ManualClock clock;
    auto *field = new QLineEdit(QStringLiteral("text"));
    QPointer<QMenu> standard = field->createStandardContextMenu();
    const int rows = standard->actions().size();
    ASSERT_GT(rows, 2);
    QPointer<PopupMenu> menu = new PopupMenu(standard.data());
    const int fullHeight = menu->height();
    menu->popup(QPoint(100, 100), nullptr, true);
    key(menu, Qt::Key_Down);
    const int chosen = menu->selectedIndex();
    ASSERT_GE(chosen, 0);
    // Relies on the rows and the actions of the QMenu having the same indexes, separators
    // included.
    QAction *gone = standard->actions().at(chosen);
    // The row has to go during the delete itself: a row left behind would keep a dangling action,
    // and the keys and the painting below would use it.
    delete gone;
    EXPECT_EQ(menu->selectedIndex(), -1) << "the chosen row went";
    EXPECT_LT(menu->height(), fullHeight);
    key(menu, Qt::Key_Down);
    key(menu, Qt::Key_Return);
    EXPECT_FALSE(grabWidget(menu).isNull());

    // Return may have started to hide the menu, so it is shown again before its owner is deleted.
    menu->popup(QPoint(100, 100), nullptr, true);
    // Deletes the standard menu as a child of the field, and its actions with it. The popup closes
    // at once, without a tick of the clock, and deletes itself later.
    delete field;
    EXPECT_TRUE(standard.isNull());
    EXPECT_FALSE(menu->isVisible()) << "a menu whose owner went closes";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());

    // An open child menu whose QMenu goes with its owner, with the row's
    // action that QMenu holds.
    field = new QLineEdit;
    standard = field->createStandardContextMenu();
    // Replaces the field's own rows by known ones, so the child menu sits at index 1.
    standard->clear();
    standard->addAction(QStringLiteral("top"));
    standard->addMenu(QStringLiteral("more"))->addAction(QStringLiteral("deep"));
    menu = new PopupMenu(standard.data());
    menu->popup(QPoint(100, 100), nullptr, true);
    key(menu, Qt::Key_Down);
    key(menu, Qt::Key_Right);
    ASSERT_EQ(menu->childMenuIndex(), 1);
    QPointer<PopupMenu> child = menu->childMenu(1);
    ASSERT_TRUE(child && child->isVisible());
    // One delete runs down from the field to its menu, the submenu and their actions while both
    // popups are open. The child has to close and the parent has to forget its index before either
    // is deleted.
    delete field;
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(menu->childMenuIndex(), -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(child.isNull());
}

TEST_F(Popup, ShadowSidesAndDegenerateSprites) {
    const SpriteShadow none(SpriteRect(0, 0, 0, 0));
    EXPECT_EQ(none.size(), 0);
    QImage canvas(80, 80, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter has its own block because it has to be finished before the image is
        // compared.
        QPainter p(&canvas);
        // A shadow made from an empty sprite has size 0 and paints nothing, whatever sides are
        // asked for.
        none.paint(p, QRect(20, 20, 40, 40), 0, SpriteShadow::All);
    }
    EXPECT_EQ(canvas, [] {
        QImage blank(80, 80, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }());

    const SpriteShadow shadow(st.shadowSprite);
    ASSERT_GT(shadow.size(), 0);
    const int k = shadow.depth();
    ASSERT_GT(k, 0);
    // There are 20 pixels around the box, so the reads at k + 1 outside it stay within the canvas
    // as long as the depth is at most 19. With a depth of 5, column 16 has to be painted and
    // column 14 has to be clear.
    const QRect box(20, 20, 40, 40);
    {
        QPainter p(&canvas);
        shadow.paint(p, box, 0, SpriteShadow::Left | SpriteShadow::Top);
    }
    // Left and top only: the lines start at L - k and T - k (the outermost
    // line of the program's shadow sprite is clear, the next one is not),
    // nothing at the right or below.
    EXPECT_GT(canvas.pixelColor(box.left() - k + 1, 40).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(box.left() - k - 1, 40).alpha(), 0);
    EXPECT_GT(canvas.pixelColor(40, box.top() - k + 1).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(40, box.top() - k - 1).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(box.right() + 1, 40).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(40, box.bottom() + 1).alpha(), 0);
    // The left edge reaches down to B.
    EXPECT_GT(canvas.pixelColor(box.left() - 1, box.bottom()).alpha(), 0);
}

} // namespace

namespace {

// Counts paint events, so a test can tell one repaint from none or several.
class CountingPaints : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

TEST_F(Popup, AHiddenWidgetPaintsOnceAndStaysHidden) {
    CountingPaints widget;
    widget.resize(20, 20);
    widget.setAttribute(Qt::WA_DontShowOnScreen); // stays off the screen
    widget.show();
    widget.hide();
    // How often showing the widget painted it is left open; only the difference counts.
    const int before = widget.paints;
    psForceRepaintHidden(&widget);
    EXPECT_EQ(widget.paints, before + 1);
    // Painting may need the widget to look visible for a moment. If either flag stayed set, Qt
    // would go on treating a hidden widget as shown.
    EXPECT_FALSE(widget.testAttribute(Qt::WA_Mapped));
    EXPECT_FALSE(widget.testAttribute(Qt::WA_WState_Visible));
}

} // namespace
