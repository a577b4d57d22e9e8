// The window's layer: showing, stacking, closing and the focus afterwards,
// with boxes answered by clicks and keys on a hand-driven clock.
#include "boxes/confirm_box.h"
#include "boxes/group_info_box.h"
#include "boxes/public_user_select_box.h"
#include "gui/box_button.h"
#include "window/background_widget.h"
#include "window_fixture.h"
#include "xmpp/session/xmppmanager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Sends the whole enter, press and release sequence to the middle of the button, in the button's
// own coordinates. The point comes from the current size, so the box has to be laid out before the
// click.
void click(QWidget *button) {
    const QPoint centre(button->width() / 2, button->height() / 2);
    Pointer::enter(button);
    Pointer::press(button, centre);
    Pointer::release(button, centre);
}

// Delivers the key straight to the given widget, whatever has the focus. sendEvent returns once
// the event is handled, so a test can check the result on its next line.
void pressEscape(QWidget *w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class LayerTest : public WindowTest {
protected:
    // Runs the clock until the layer's animation is over, then the queued
    // end of a closed layer.
    void settle() {
        // Forty steps of 10 make 400 ms of the driven clock, more than the fades tested below
        // take.
        for (int i = 0; i < 40; ++i) {
            clock_->tick(10);
        }
        // The order matters: the queued end of the layer runs first and may call deleteLater.
        // Those deletions are then flushed by name, because processEvents outside a running event
        // loop does not reliably deliver them.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ConfirmBox *box(const char *text) { return new ConfirmBox(QString::fromLatin1(text)); }
    // What got the focus, each once: the closing and the end of a layer both
    // move it.
    QStringList focused() {
        // Taking the log also empties it, so each call sees what was recorded since the last one.
        // removeDuplicates keeps the first of each entry, so two "main focus" entries in a row
        // come out as one.
        QStringList log = takeLog();
        log.removeDuplicates();
        return log;
    }
};

TEST_F(LayerTest, ALayerDimsOverItsShowDurationAndFadesOutOverItsHideDuration) {
    window_->showLayer(box("a"));
    BackgroundWidget *layer = window_->layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->geometry(), window_->rect());
    // At 100 ms the dimming is past half but not full; the further 101 ms bring the clock to 201,
    // by when it must be exactly 1.
    clock_->tick(100);
    EXPECT_GT(layer->dim(), 0.5);
    EXPECT_LT(layer->dim(), 1.);
    clock_->tick(101);
    EXPECT_DOUBLE_EQ(layer->dim(), 1.);

    // The guarded pointer turns null when the layer is deleted. The raw one may be read up to
    // settle(), since a layer that is fading out is still the window's layer, but not after it.
    QPointer<BackgroundWidget> watched = layer;
    window_->hideLayer();
    clock_->tick(100);
    EXPECT_GT(layer->dim(), 0.);
    EXPECT_LT(layer->dim(), 1.);
    EXPECT_EQ(window_->layer(), layer);
    settle();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(window_->layer(), nullptr);
}

TEST_F(LayerTest, ALayerOverAShownOneReplacesItAtOnce) {
    window_->showLayer(box("first"));
    QPointer<BackgroundWidget> first = window_->layer();
    window_->showLayer(box("second"));
    BackgroundWidget *second = window_->layer();
    EXPECT_NE(second, first.data());
    // No tick has run since the second layer was shown, so a full dim here means that it skipped
    // the fade-in.
    EXPECT_DOUBLE_EQ(second->dim(), 1.);
    // The replaced layer is hidden at once but deleted through the event loop, so it can still be
    // read until the deferred deletions are sent below.
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(LayerTest, AModalLayerClosesOnlyThroughItsBoxButtons) {
    ConfirmBox *modal = box("modal");
    // The two flags after the box ask for a layer without fade-in and for a modal one.
    window_->showLayer(modal, true, true);
    BackgroundWidget *layer = window_->layer();
    pressEscape(modal);
    pressEscape(layer);
    // The point (2, 2) is in the corner of the layer, beside the box. None of the three attempts
    // may start the closing.
    Pointer::press(layer, QPoint(2, 2));
    EXPECT_FALSE(layer->hiding());

    click(modal->confirmButton());
    EXPECT_TRUE(layer->hiding());
    settle();
    EXPECT_EQ(window_->layer(), nullptr);
}

TEST_F(LayerTest, AnOrdinaryLayerClosesOnEscapeAndOnAClickBesideTheBox) {
    // Each pass ends its layer with settle(), so the second one starts on an empty window instead
    // of replacing the first layer. The streamed flag tells which pass failed.
    for (bool escape : {true, false}) {
        window_->showLayer(box("plain"), true);
        BackgroundWidget *layer = window_->layer();
        if (escape) {
            pressEscape(layer);
        } else {
            Pointer::press(layer, QPoint(2, 2));
        }
        EXPECT_TRUE(layer->hiding()) << escape;
        settle();
    }
}

TEST_F(LayerTest, StackedBoxesComeBackInTurnWithoutAnimation) {
    ConfirmBox *a = box("a"), *b = box("b"), *c = box("c");
    // b and c are deleted while the test runs, so they are watched. a stays the last box and is
    // read through its raw pointer until the layer ends.
    QPointer<ConfirmBox> watchB = b, watchC = c;
    window_->showLayer(a, true);
    window_->replaceLayer(b);
    window_->replaceLayer(c);
    BackgroundWidget *layer = window_->layer();
    EXPECT_EQ(layer->box(), c);
    // Covered boxes are listed from the bottom up: a was covered first, then b.
    EXPECT_EQ(layer->hiddenBoxes(), (QList<LayeredWidget *>{a, b}));
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
    EXPECT_DOUBLE_EQ(c->opacity(), 1.);

    pressEscape(c);
    EXPECT_EQ(layer->box(), b);
    EXPECT_FALSE(b->isHidden());
    // isHidden() tells a widget's own state, not its parent's. A button left hidden inside a box
    // that is shown again would go unnoticed if b alone were checked.
    EXPECT_FALSE(b->confirmButton()->isHidden());
    EXPECT_DOUBLE_EQ(b->opacity(), 1.);
    EXPECT_FALSE(layer->hiding());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watchC.isNull());

    click(b->cancelButton());
    EXPECT_EQ(layer->box(), a);
    EXPECT_FALSE(layer->hiding());

    // With no box left below, closing a ends the layer itself. Unlike the changes between stacked
    // boxes, this one is animated, so at 100 ms the box is partly faded.
    click(a->confirmButton());
    EXPECT_TRUE(layer->hiding());
    clock_->tick(100);
    EXPECT_GT(a->opacity(), 0.);
    EXPECT_LT(a->opacity(), 1.);
    settle();
    EXPECT_EQ(window_->layer(), nullptr);
}

// Renders the layer alone (without its box) and reads the pixel just below
// the box, where only the shadow adds to the dimming.
QColor belowTheBox(BackgroundWidget *layer) {
    QImage image(layer->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Passing DrawWindowBackground alone drops the default DrawChildren flag, which keeps the box,
    // a child of the layer, out of the image. The white fill makes any darkening readable as a
    // lower channel value.
    layer->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QRect box = layer->box()->geometry();
    // QRect::bottom() is the last row inside the box, so adding 3 gives the third row beneath it.
    return image.pixelColor(box.center().x(), box.bottom() + 3);
}

TEST_F(LayerTest, ALayerWithoutShadowPaintsOnlyTheDimming) {
    window_->showLayer(box("shadow"), true);
    const QColor withShadow = belowTheBox(window_->layer());
    window_->showLayer(box("flat"), true, false, true);
    const QColor flat = belowTheBox(window_->layer());
    EXPECT_FALSE(window_->layer()->drawsShadow());
    // Half-opaque black over white gives 255 * 0.5 = 127.5, hence 128 with one step of tolerance
    // for rounding. The shadow must make the same spot darker still.
    EXPECT_NEAR(flat.red(), 128, 1);
    EXPECT_LT(withShadow.red(), flat.red());
}

TEST_F(LayerTest, FocusAfterTheLayerGoesToTheLockThenTheSettingsThenTheMainPage) {
    window_->setupMain(false);
    takeLog();
    window_->showLayer(box("a"), true);
    // The layer is hidden at once and its end is called by hand, so no clock or event loop is
    // needed. Both steps may log a focus change, which focused() folds into one entry.
    window_->hideLayer(true);
    window_->layerHidden();
    EXPECT_EQ(focused(), QStringList({"main focus"}));

    // The signed-in user is set just for opening the settings and cleared again right after.
    Xmpp::setSignedInUser(QStringLiteral("u1001"));
    window_->showSettings();
    Xmpp::setSignedInUser(QString());
    takeLog();
    window_->showLayer(box("b"), true);
    window_->hideLayer(true);
    window_->layerHidden();
    EXPECT_EQ(focused(), QStringList({"settings focus"}));

    // The settings are still open here, so this shows the lock going before them. The plain log is
    // compared, so the focus must be set exactly once.
    window_->lockWithPasscode();
    takeLog();
    window_->setInnerFocus();
    EXPECT_EQ(takeLog(), QStringList({"lock focus"}));
}

TEST_F(LayerTest, ABoxDeletedFromOutsideEndsTheLayer) {
    ConfirmBox *a = box("a");
    window_->showLayer(a, true);
    // The box goes without emitting closed() or being asked to close, and the clock does not move:
    // the layer has to end through queued events alone.
    delete a;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window_->layer(), nullptr);
}

// The end of a layer comes later from the event loop; a box shown before it
// runs has a layer of its own, which that end leaves alone.
TEST_F(LayerTest, TheLateEndOfAGoneLayerLeavesTheNextOneShown) {
    for (bool deleted : {true, false}) {
        ConfirmBox *gone = box("gone");
        window_->showLayer(gone, true);
        if (deleted) {
            delete gone;
        } else {
            // The ticks add up to 300 ms and finish the fade, but no events are processed, so the
            // end of the layer is still queued when the next box is shown. settle() would deliver
            // it too early.
            window_->hideLayer();
            for (int i = 0; i < 30; ++i) {
                clock_->tick(10);
            }
        }
        QPointer<ConfirmBox> next = box("next");
        window_->showLayer(next, true);
        BackgroundWidget *layer = window_->layer();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(next.isNull()) << deleted;
        EXPECT_EQ(window_->layer(), layer) << deleted;
        EXPECT_FALSE(layer->isHidden()) << deleted;
        EXPECT_EQ(layer->box(), next.data()) << deleted;
        // Clears this pass's layer, so that the next pass does not start with its box still shown.
        window_->hideLayer(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LayerTest, ReleasingABoxFromUnderAnotherLeavesTheVisibleOneAlone) {
    ConfirmBox *call = box("call"), *top = box("top");
    window_->showLayer(call, true);
    window_->replaceLayer(top);
    BackgroundWidget *layer = window_->layer();
    // Releasing hands the box back without a parent, so the caller owns it and deletes it. The
    // deferred deletions are flushed before call is read again, which shows that the layer did not
    // schedule it for deletion.
    layer->releaseBox(call);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(layer->box(), top);
    EXPECT_TRUE(layer->hiddenBoxes().isEmpty());
    EXPECT_FALSE(layer->hiding());
    EXPECT_EQ(call->parent(), nullptr);
    delete call;

    // The visible box released: the layer has nothing left and closes,
    // deleting nothing it gave away.
    QPointer<ConfirmBox> watchTop = top;
    layer->releaseBox(top);
    EXPECT_TRUE(layer->hiding());
    settle();
    EXPECT_FALSE(watchTop.isNull());
    delete top;
}

// A box under another one that closes by itself (its server answer came
// while a box was stacked over it) goes alone: the box on top stays, with
// what was typed in it, and the boxes below keep their turn.
TEST_F(LayerTest, ABoxClosingUnderAnotherGoesAloneAndTheTopOneStays) {
    ConfirmBox *a = box("a"), *b = box("b"), *top = box("top");
    QPointer<ConfirmBox> watchA = a, watchB = b, watchTop = top;
    window_->showLayer(a, true);
    window_->replaceLayer(b);
    window_->replaceLayer(top);
    BackgroundWidget *layer = window_->layer();

    // Emitting the signal stands in for the box closing by itself. The layer must remove and
    // delete the sender, not whichever box is on top.
    emit b->closed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watchB.isNull());
    ASSERT_FALSE(watchTop.isNull());
    EXPECT_EQ(layer->box(), top);
    EXPECT_FALSE(top->isHidden());
    EXPECT_EQ(layer->hiddenBoxes(), QList<LayeredWidget *>{a});
    EXPECT_TRUE(a->isHidden());
    EXPECT_FALSE(layer->hiding());

    // The bottom box goes too, then the top one closing ends the layer.
    emit a->closed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watchA.isNull());
    EXPECT_EQ(layer->box(), top);
    EXPECT_TRUE(layer->hiddenBoxes().isEmpty());
    EXPECT_FALSE(layer->hiding());
    // Nothing is left underneath by now, so the same key that would uncover a stacked box ends the
    // layer.
    pressEscape(top);
    EXPECT_TRUE(layer->hiding());
    settle();
    EXPECT_EQ(window_->layer(), nullptr);
}

TEST_F(LayerTest, TheLockedWindowTakesOnlyBoxesThatEndTheSession) {
    window_->setupMain(false);
    window_->lockWithPasscode();
    // A refused box is still taken over by the window: it gets no layer and is deleted from the
    // event loop, so the caller must not use it after handing it over.
    QPointer<ConfirmBox> refused = box("new group");
    window_->showLayer(refused);
    EXPECT_EQ(window_->layer(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(refused.isNull());

    InformBox *fatal = new InformBox(QStringLiteral("Signed in elsewhere."));
    // The mark has to be set before the box is handed over, because the locked window decides on
    // it when asked to show the box.
    fatal->setShowsOverLock(true);
    window_->showLayer(fatal, true, true);
    ASSERT_NE(window_->layer(), nullptr);
    QPointer<ConfirmBox> stacked = box("call");
    // Stacking is held to the same rule as showing: an unmarked box is turned away even while a
    // permitted one is open.
    window_->replaceLayer(stacked);
    EXPECT_EQ(window_->layer()->box(), fatal);
    takeLog();
    window_->hideLayer(true);
    window_->layerHidden();
    EXPECT_EQ(focused(), QStringList({"lock focus"}));
}

// A box open when the window locks (a chat's forward chooser, a profile)
// waits under the lock screen: it is neither shown over it nor given the
// focus, and comes back as it was once the window is unlocked. A notice that
// ends the session still shows.
TEST_F(LayerTest, ABoxOpenWhenTheWindowLocksWaitsUnderTheLockScreen) {
    window_->setupMain(false);
    QPointer<ConfirmBox> open = box("forward to");
    window_->showLayer(open, true);
    BackgroundWidget *layer = window_->layer();
    ASSERT_NE(layer, nullptr);
    takeLog();

    window_->lockWithPasscode();
    EXPECT_TRUE(layer->isHidden()) << "the box shows over the lock screen";
    // The area asked about is the box's own, so the answer is false because the layer is hidden,
    // not because the box lies elsewhere.
    EXPECT_FALSE(window_->contentOverlapped(window_.get(), open->geometry()));
    // This call also empties the log, so the exact comparison below covers setInnerFocus() alone.
    EXPECT_TRUE(focused().contains("lock focus"));
    window_->setInnerFocus();
    EXPECT_EQ(focused(), QStringList({"lock focus"}));

    window_->unlockPasscode();
    // Flushing the deletions before the checks would expose a box or layer that locking had
    // discarded instead of keeping.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(open.isNull());
    EXPECT_EQ(window_->layer(), layer);
    EXPECT_EQ(layer->box(), open.data());
    EXPECT_FALSE(layer->isHidden());
    EXPECT_FALSE(focused().contains("main focus")) << "the box has the focus again";

    window_->lockWithPasscode();
    InformBox *fatal = new InformBox(QStringLiteral("Signed in elsewhere."));
    fatal->setShowsOverLock(true);
    window_->replaceLayer(fatal);
    ASSERT_NE(window_->layer(), nullptr);
    EXPECT_EQ(window_->layer()->box(), fatal);
    EXPECT_FALSE(window_->layer()->isHidden());
}

TEST_F(LayerTest, OverlapAsksTheVisibleBox) {
    QWidget *page = window_->centralWidget();
    window_->showLayer(box("a"), true);
    const QRect boxRect = window_->layer()->box()->geometry();
    // Shrunk by 5 on each side, the rectangle lies fully inside the box. The corner tested next is
    // under the layer too, but dimming alone does not count as overlap.
    EXPECT_TRUE(window_->contentOverlapped(window_.get(), boxRect.adjusted(5, 5, -5, -5)));
    EXPECT_FALSE(window_->contentOverlapped(window_.get(), QRect(0, 0, 10, 10)));
    Q_UNUSED(page);
}

// The group boxes wait for a main page, then stack over the box open.
TEST_F(LayerTest, GroupBoxesStackOverTheOpenBoxOnceAMainPageExists) {
    window_->onShowNewGroup();
    window_->onShowGroupInvitePublicUser({QStringLiteral("u1002")}, QStringLiteral("u1001_1"));
    EXPECT_EQ(window_->layer(), nullptr);

    window_->setupMain(false);
    ConfirmBox *open = box("open");
    window_->showLayer(open, true);
    window_->onShowNewChannel();
    BackgroundWidget *layer = window_->layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(qobject_cast<GroupInfoBox *>(layer->box()), nullptr);
    // Finding open as the sole covered box also shows that the two calls made before the main page
    // existed left nothing behind in the stack.
    EXPECT_EQ(layer->hiddenBoxes(), QList<LayeredWidget *>{open});

    window_->onShowGroupCreateByPublicUser({QStringLiteral("u1002"), QStringLiteral("u1003")},
                                           QStringLiteral("u1001_5"), QStringLiteral("Night desk"), QImage());
    auto *create = qobject_cast<PublicUserSelectBox *>(window_->layer()->box());
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->mode(), PublicUserSelectBox::CreateGroup);
    // The users passed in arrive already selected, in the order given.
    EXPECT_EQ(create->selectedNames(), (QStringList{"u1002", "u1003"}));

    window_->onShowGroupInvitePublicUser({QStringLiteral("u1004")}, QStringLiteral("u1001_5"));
    auto *invite = qobject_cast<PublicUserSelectBox *>(window_->layer()->box());
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->mode(), PublicUserSelectBox::InviteToGroup);
    // The three covered boxes are open, the group info box and the one for creating a group; the
    // invitation is on top and not counted.
    EXPECT_EQ(window_->layer()->hiddenBoxes().size(), 3);
}

}  // namespace
