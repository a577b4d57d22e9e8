// The boxes on their own, driven by clicks and keys as a user gives them.
#include "box_input.h"
#include "boxes/confirm_box.h"
#include "gui/box_button.h"
#include "gui_test_support.h"
#include "lang/langtext.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>

namespace {

class BoxesTest : public ::testing::Test {
protected:
    void SetUp() override { startGuiAt(1); }
};

// sendEvent delivers to the widget directly and returns when it has been handled. Neither focus
// nor a visible window is needed, so it also works on a box that was never shown.
void pressKey(QWidget *w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

enum class Answer { Confirm, Cancel, Escape, Hidden };

// One way to answer the box, and whether it counts as a confirmation. Whatever doesn't confirm has
// to cancel, so one flag gives the expected count of both actions and both signals.
struct AnswerCase {
    const char *what;
    Answer answer;
    bool confirmed;
};

TEST_F(BoxesTest, EachAnswerRunsItsActionAndSignalOnce) {
    const AnswerCase cases[] = {
        {"confirm button", Answer::Confirm, true},
        {"cancel button", Answer::Cancel, false},
        {"Escape", Answer::Escape, false},
        {"hidden by its layer", Answer::Hidden, false},
    };
    for (const AnswerCase &c : cases) {
        int confirmRuns = 0, cancelRuns = 0;
        // The counters are declared before the box and so outlive the callbacks that refer to
        // them.
        ConfirmBox box(QStringLiteral("Delete the chat?"), QString(), baseBoxButton, QString(), baseBoxCancelButton,
                       [&] { ++confirmRuns; }, [&] { ++cancelRuns; });
        QSignalSpy confirmed(&box, &ConfirmBox::confirmed), cancelled(&box, &ConfirmBox::cancelled),
            closed(&box, &LayeredWidget::closed);
        box.show();
        box.stepAppearance(1.);
        switch (c.answer) {
            case Answer::Confirm: clickOn(box.confirmButton()); break;
            case Answer::Cancel: clickOn(box.cancelButton()); break;
            case Answer::Escape: pressKey(&box, Qt::Key_Escape); break;
            // Stands for the layer taking the box away without the user having answered.
            case Answer::Hidden: box.beginHiding(); break;
        }
        // A second answer of any kind changes nothing.
        clickOn(box.confirmButton());
        // After a first answer neither the click nor the hiding may count again. For the confirm
        // case this shows that hiding a confirmed box doesn't cancel it afterwards.
        box.beginHiding();
        EXPECT_EQ(confirmRuns, c.confirmed ? 1 : 0) << c.what;
        EXPECT_EQ(confirmed.count(), c.confirmed ? 1 : 0) << c.what;
        EXPECT_EQ(cancelRuns, c.confirmed ? 0 : 1) << c.what;
        EXPECT_EQ(cancelled.count(), c.confirmed ? 0 : 1) << c.what;
        // The box emits closed when the user answers it. When its layer is already hiding it the
        // signal stays out, although the cancel action still runs.
        EXPECT_EQ(closed.count(), c.answer == Answer::Hidden ? 0 : 1) << c.what;
    }
}

TEST_F(BoxesTest, ButtonTextsDefaultWhenEmptyAndStayWhenGiven) {
    ConfirmBox plain(QStringLiteral("text"));
    EXPECT_EQ(plain.confirmButton()->text(), langText(lng_box_ok));
    EXPECT_EQ(plain.cancelButton()->text(), langText(lng_cancel));
    ConfirmBox own(QStringLiteral("text"), QStringLiteral("Leave"), baseBoxAttentionButton, QStringLiteral("Stay"));
    EXPECT_EQ(own.confirmButton()->text(), QStringLiteral("Leave"));
    EXPECT_EQ(own.cancelButton()->text(), QStringLiteral("Stay"));

    InformBox inform(QStringLiteral("Saved."));
    // A box that only informs has no cancel button at all, so code that works with any confirm box
    // must expect null here.
    EXPECT_EQ(inform.cancelButton(), nullptr);
    EXPECT_EQ(inform.confirmButton()->text(), langText(lng_box_ok));
    TipsMessageBox tip(QStringLiteral("tip"), QString(), QStringLiteral("Got it"));
    EXPECT_EQ(tip.confirmButton()->text(), QStringLiteral("Got it"));
    // The title band makes the tip taller than the same text without it.
    InformBox untitled(QStringLiteral("tip"), QStringLiteral("Got it"));
    // Text and button are the same in both boxes, so the title band is the only difference in
    // height. The band is there even though the title passed is empty.
    EXPECT_EQ(tip.height() - untitled.height(), int(baseBoxTitleHeight));
}

TEST_F(BoxesTest, InformBoxClosesOnItsButton) {
    InformBox box(QStringLiteral("The file was sent."));
    QSignalSpy closed(&box, &LayeredWidget::closed), confirmed(&box, &ConfirmBox::confirmed);
    box.show();
    box.stepAppearance(1.);
    clickOn(box.confirmButton());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(confirmed.count(), 1);
}

TEST_F(BoxesTest, EscapeClosesABoxUnlessItIsShownModal) {
    for (bool modal : {false, true}) {
        InformBox box(QStringLiteral("text"));
        box.setShownModal(modal);
        QSignalSpy closed(&box, &LayeredWidget::closed);
        // The box isn't shown first: Escape depends only on the modal flag and not on the
        // appearing animation.
        pressKey(&box, Qt::Key_Escape);
        EXPECT_EQ(closed.count(), modal ? 0 : 1) << modal;
    }
}

TEST_F(BoxesTest, ChildrenShowOnlyOnceTheBoxHasAppeared) {
    ConfirmBox box(QStringLiteral("text"));
    box.show();
    // show() alone leaves the box at opacity 0 with its button hidden, which is why the tests that
    // click call stepAppearance(1.) first.
    EXPECT_TRUE(box.confirmButton()->isHidden());
    EXPECT_DOUBLE_EQ(box.opacity(), 0.);
    box.stepAppearance(0.5);
    EXPECT_TRUE(box.confirmButton()->isHidden());
    EXPECT_DOUBLE_EQ(box.opacity(), 0.5);
    box.stepAppearance(1.);
    EXPECT_FALSE(box.confirmButton()->isHidden());
    // Hiding takes the children away at once, before the first step of the fade.
    box.beginHiding();
    EXPECT_TRUE(box.confirmButton()->isHidden());
    box.stepAppearance(0.25);
    // After beginHiding() the same step counts downwards: 0.25 of the way leaves 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(box.opacity(), 0.75);
}

}  // namespace
