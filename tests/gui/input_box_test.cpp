// The input area and the input field: emoji as images, the length limit,
// keys, line breaks of the one-line field, the error line and the growth
// of the area, through real key events and pastes offscreen.
#include "gui/gui_media.h"
#include "gui/input_box.h"
#include "gui_test_support.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// This character lies outside the basic plane, so a QString holds it as a surrogate pair of length
// 2. The limit test depends on that.
const QString kGrin = QString::fromUtf8("\U0001F600");

// The boxes are children of the window, which deletes them. The clock is declared before the
// window, so it is destroyed after the window and still exists while the boxes go.
class InputBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        startGuiAt(k100);
        buildEmojiTable();
        guiMedia().emoji = QPixmap(emojiSheetName);
        window.resize(400, 300);
        area = new InputArea(&window, defaultInputAreaStyle, "Description");
        area->resize(300, area->height());
        field = new InputField(&window, defaultInputFieldStyle, "Name");
        field->setGeometry(0, 200, 300, field->height());
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus takes effect only in an active window, so the tests that check focus or its
        // colours need this to succeed first.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 1000));
    }
    // The text travels through the real clipboard, whose previous content is replaced, so it takes
    // the same path as a user's paste.
    static void paste(InputBox *box, const QString &text) {
        QApplication::clipboard()->setText(text);
        box->inner()->paste();
    }
    static void key(InputBox *box, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(box->inner(), k, mods);
    }
    ManualClock clock;
    QWidget window;
    InputArea *area = nullptr;
    InputField *field = nullptr;
};

TEST_F(InputBoxes, EmojiBecomeImagesAndTheLimitHolds) {
    area->inner()->setFocus();
    QTest::keyClick(area->inner(), Qt::Key_A);
    // The event has no key code, only text, which is how a character without a key of its own
    // arrives.
    QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, kGrin);
    QApplication::sendEvent(area->inner(), &emoji);
    QTest::keyClick(area->inner(), Qt::Key_B);
    // In the document the emoji is one object character, so three in all; lastText gives back the
    // pair, making four code units.
    EXPECT_EQ(area->inner()->toPlainText().size(), 3);
    EXPECT_EQ(area->lastText(), QStringLiteral("a") + kGrin + QStringLiteral("b"));

    for (InputBox *box : {static_cast<InputBox *>(area), static_cast<InputBox *>(field)}) {
        box->inner()->setFocus();
        box->inner()->clear();
        box->maxLength = 5;
        paste(box, "abcdefgh");
        EXPECT_EQ(box->lastText(), "abcde");
        box->inner()->clear();
        // Four letters and a pair make six units against a limit of 5. A plain cut would keep half
        // of the pair.
        paste(box, QStringLiteral("abcd") + kGrin);
        EXPECT_EQ(box->lastText(), "abcd") << "a pair the limit falls inside goes whole";
        // Lifting the limit lets eight characters in. With 5 restored, the next key has to remove
        // both the typed character and the three already over the limit.
        box->maxLength = -1;
        box->inner()->setPlainText("abcdefgh");
        box->maxLength = 5;
        box->inner()->moveCursor(QTextCursor::End);
        QTest::keyClick(box->inner(), Qt::Key_X);
        EXPECT_EQ(box->lastText(), "abcde") << "typed and over the limit both go";
        box->maxLength = -1;
    }
}

TEST_F(InputBoxes, AFieldKeepsOneLineAndSubmitsOnEveryEnter) {
    field->inner()->setFocus();
    paste(field, "first line\nsecond line");
    // The pasted line break becomes a space, so neither word is lost nor are the two joined.
    EXPECT_EQ(field->lastText(), "first line second line");
    EXPECT_EQ(field->inner()->document()->blockCount(), 1);
    QSignalSpy submitted(field, &InputBox::submitted);
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                             Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        key(field, Qt::Key_Return, mods);
    }
    EXPECT_EQ(submitted.size(), 3);
    EXPECT_EQ(field->lastText(), "first line second line");
    // The event is sent by hand because its accepted flag is read afterwards, which keyClick does
    // not offer.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(field->inner(), &up);
    EXPECT_FALSE(up.isAccepted()) << "Up and Down go to the owner";
}

TEST_F(InputBoxes, AnAreaSubmitsOnEnterAndBreaksLinesOtherwise) {
    area->inner()->setFocus();
    QSignalSpy submitted(area, &InputBox::submitted), cancelled(area, &InputBox::cancelled);
    key(area, Qt::Key_Return);
    key(area, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(submitted.size(), 2);
    // The signal's first argument tells the two apart: false for plain Enter, true for
    // Ctrl+Shift+Enter.
    EXPECT_FALSE(submitted[0][0].toBool());
    EXPECT_TRUE(submitted[1][0].toBool());
    QTest::keyClicks(area->inner(), "a");
    key(area, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(area->inner(), "b");
    key(area, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(area->inner(), "c");
    // Ctrl+Enter and Shift+Enter break the line in different ways inside the document, but
    // lastText gives a newline for both.
    EXPECT_EQ(area->lastText(), "a\nb\nc");
    EXPECT_EQ(area->inner()->document()->blockCount(), 2) << "a paragraph and a line separator";

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(area->inner(), &escape);
    EXPECT_FALSE(escape.isAccepted());
    EXPECT_EQ(cancelled.size(), 1);

    QTextCursor c = area->inner()->textCursor();
    // Position 1 is right after the "a" on the first line, where no line lies above. textCursor()
    // returns a copy, so the move counts only once it is set back.
    c.setPosition(1);
    area->inner()->setTextCursor(c);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(area->inner(), &up);
    EXPECT_EQ(area->inner()->textCursor().position(), 0) << "the first Up goes to the start";
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(area->inner(), &again);
    EXPECT_FALSE(again.isAccepted()) << "the second goes to the owner";
}

TEST_F(InputBoxes, TheErrorLineLastsUntilTheNextEdit) {
    const InputFieldStyle &st = defaultInputFieldStyle;
    // The focus starts in the other box, so that showError can be seen to move it.
    area->inner()->setFocus();
    clock.tick(200);
    field->showError();
    EXPECT_TRUE(field->inner()->hasFocus());
    // By 130 ms the border must have finished fading, so the exact colour can be compared.
    clock.tick(130);
    EXPECT_EQ(field->borderColorNow(), st.borderFgError.color());
    EXPECT_EQ(field->borderOpacityNow(), 1.);
    QTest::keyClicks(field->inner(), "x");
    EXPECT_FALSE(field->error());
    clock.tick(130);
    // The field still has the focus, so the border goes to the active colour and not to the one at
    // rest.
    EXPECT_EQ(field->borderColorNow(), st.borderFgActive.color());
}

TEST_F(InputBoxes, DeletingEverythingBringsThePlaceholderBack) {
    field->inner()->setFocus();
    QTest::keyClicks(field->inner(), "ok");
    clock.tick(200);
    EXPECT_FALSE(field->placeholderVisible());
    EXPECT_EQ(field->placeholderLeftNow(), int(defaultInputFieldStyle.placeholderShift));
    QSignalSpy changed(field, &InputBox::changed);
    field->selectAll();
    key(field, Qt::Key_Delete);
    // Removing a selection of two characters counts as one edit and gives one signal.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(field->placeholderVisible());
    // After 60 ms the placeholder is still on its way; 70 more make 130, by which it must be back
    // at 0.
    clock.tick(60);
    EXPECT_GT(field->placeholderLeftNow(), 0) << "slides back";
    clock.tick(70);
    EXPECT_EQ(field->placeholderLeftNow(), 0);
}

TEST_F(InputBoxes, AnAreaGrowsLineByLineToItsMaximum) {
    const InputAreaStyle &st = defaultInputAreaStyle;
    EXPECT_EQ(area->height(), int(st.heightMin));
    area->inner()->setFocus();
    QSignalSpy resized(area, &InputBox::resized);
    int last = area->height(), grew = 0;
    for (int line = 0; line < 12; ++line) {
        QTest::keyClicks(area->inner(), "line");
        key(area, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_GE(area->height(), last);
        // Counts the steps at which the height really grew. The signal count must equal it, so a
        // line added at the maximum height may not emit resized.
        grew += area->height() > last;
        last = area->height();
    }
    EXPECT_EQ(area->height(), int(st.heightMax));
    EXPECT_EQ(resized.size(), grew);
    // At least two steps show that the area grew gradually instead of jumping straight to its
    // maximum.
    EXPECT_GE(grew, 2);
}

} // namespace

namespace {

TEST_F(InputBoxes, AFilledAreaShowsAllItsLines) {
    // The area is a child of the window but lives on the stack. It is destroyed at the end of the
    // test, before the fixture's window, and so leaves its parent in time.
    InputArea filled(&window, defaultInputAreaStyle, "Description", "first\nsecond");
    filled.setGeometry(0, 100, 244, filled.height());
    filled.show();
    const QMargins &m = defaultInputAreaStyle.textMargins;
    // The document height can be fractional and is rounded up, so the last line is not cut; the
    // top and bottom margins come on top of that.
    EXPECT_EQ(filled.height(), int(std::ceil(filled.inner()->document()->size().height())) + m.top() + m.bottom());
    EXPECT_EQ(filled.inner()->geometry(), filled.rect().marginsRemoved(m));
    EXPECT_EQ(filled.lastText(), "first\nsecond");
}

} // namespace
