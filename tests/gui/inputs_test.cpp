// The one-line inputs: the flat input's placeholder, error flash, keys and
// touch gesture, the phone-number grouping and the masked input field, all
// driven by real key, focus and touch events offscreen.
#include "gui/flat_input.h"
#include "gui/gui_hooks.h"
#include "gui/masked_input_field.h"
#include "gui/phone_grouping.h"
#include "gui/phone_input.h"
#include "gui/popup_menu.h"
#include "gui_test_support.h"
#include "lang/langtext.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The red, green and blue channels tell the border states apart: grey (200, 200, 200) at rest,
// pure blue with the focus, pure red on an error. A flash on a focused field therefore raises red
// from 0 to 255 while blue falls from 255 to 0, which lets a test judge how far it has got from
// one sample of the border colour.
const QColor kBg(240, 240, 240), kBgActive(255, 255, 255), kBorder(200, 200, 200), kBorderActive(0, 0, 255),
    kBorderError(255, 0, 0);

// Copies the real intro style and replaces its colours, so the duration and shift the tests count
// on stay those of the style. Half of the 100 ms gives half of the 50 pixels: a shift of 25 and an
// opacity of 0.5.
FlatInputStyle flatStyle() {
    FlatInputStyle st = introPhoneInput; // 100 ms, a shift of 50 pixels
    st.bg = StyleColor(kBg);
    st.bgActive = StyleColor(kBgActive);
    st.border = StyleColor(kBorder);
    st.borderActive = StyleColor(kBorderActive);
    st.borderError = StyleColor(kBorderError);
    return st;
}

// Shows a widget in an active window so that it can take the focus.
void showActive(QWidget *w) {
    // The window has to be shown before it can be activated, and activation may arrive later, so
    // this waits up to a second of real time whatever the manual clock says. A timeout is recorded
    // as a failure, but the test goes on.
    w->show();
    QApplication::setActiveWindow(w->window());
    EXPECT_TRUE(QTest::qWaitForWindowActive(w->window(), 1000));
}

// Counting also disposes of what it finds: each visible menu is hidden at once and deleted later.
// Without the hiding, a menu from one case would be counted again in the next.
int visiblePopupMenus() {
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<PopupMenu *>(w) && w->isVisible()) {
            ++count;
            w->hide();
            w->deleteLater();
        }
    }
    QApplication::processEvents();
    return count;
}

class Inputs : public ::testing::Test {
protected:
    void SetUp() override { startGuiAt(k100); }
    // Hooks set by a test can capture its local variables by reference, so they are replaced with
    // defaults before the next test could call them.
    void TearDown() override { guiHooks() = GuiHooks(); }
    // As a fixture member it exists before SetUp runs. The animations advance by its ticks, so a
    // test chooses the exact moment at which it samples them.
    ManualClock clock;
};

// Records what the edit-correction hook saw; optionally upper-cases.
class RecordingInput : public FlatInput {
public:
    using FlatInput::FlatInput;
    // Each pair is the text before the key and the text after it, taken before any upper-casing.
    std::vector<std::pair<QString, QString>> calls;
    bool upperCase = false;

protected:
    // The new text is changed both in the reference and in the field itself. The comparison in
    // front skips setText when the text is in upper case already, so such a key causes no further
    // change.
    void correctValue(const QString &was, QString &now) override {
        calls.push_back({was, now});
        if (upperCase && now != now.toUpper()) {
            now = now.toUpper();
            setText(now);
        }
    }
};

TEST_F(Inputs, PlaceholderSlidesAndFadesWithTheFirstAndLastCharacter) {
    FlatInput input(nullptr, flatStyle(), "Your phone number");
    showActive(&input);
    input.setFocus();
    // Lets whatever the focus has started run out, so that what follows measures the placeholder
    // alone.
    clock.tick(200);
    EXPECT_TRUE(input.placeholderVisible());

    QTest::keyClick(&input, Qt::Key_5);
    EXPECT_FALSE(input.placeholderVisible());
    // Halfway through 100 ms: 25 of 50 pixels and half the opacity. The next tick brings the total
    // to 110 ms, past the end, where the values must stop at 50 and 0 and the animation must end.
    clock.tick(50);
    EXPECT_EQ(input.placeholderShiftNow(), 25);
    EXPECT_NEAR(input.placeholderOpacityNow(), 0.5, 1e-6);
    clock.tick(60);
    EXPECT_EQ(input.placeholderShiftNow(), 50);
    EXPECT_EQ(input.placeholderOpacityNow(), 0.);
    EXPECT_FALSE(input.animating());

    QTest::keyClick(&input, Qt::Key_Backspace);
    EXPECT_TRUE(input.placeholderVisible());
    clock.tick(110);
    EXPECT_EQ(input.placeholderShiftNow(), 0);
    EXPECT_EQ(input.placeholderOpacityNow(), 1.);

    // In fast mode the same key gives the end values with no tick in between.
    input.setPlaceholderFast(true);
    QTest::keyClick(&input, Qt::Key_5);
    EXPECT_EQ(input.placeholderShiftNow(), 50);
    EXPECT_EQ(input.placeholderOpacityNow(), 0.);
}

// An initial value has to put the placeholder in its hidden end state straight away, with no tick
// of the clock. The second half separates two getters: the shown text may be cut to the width and
// end in an ellipsis, while the placeholder is the text as it was set.
TEST_F(Inputs, AFieldBuiltWithAValueHidesItsPlaceholderAndLongPlaceholdersAreElided) {
    FlatInput filled(nullptr, flatStyle(), "number", "123");
    EXPECT_FALSE(filled.placeholderVisible());
    EXPECT_EQ(filled.placeholderShiftNow(), 50);
    EXPECT_EQ(filled.placeholderOpacityNow(), 0.);
    EXPECT_EQ(filled.sizeHint(), QSize(225, 41));
    EXPECT_EQ(filled.minimumSizeHint(), filled.size());

    FlatInput input(nullptr, flatStyle(), QString(200, QLatin1Char('w')));
    input.show();
    EXPECT_TRUE(input.shownPlaceholder().endsWith(QChar(0x2026))) << input.shownPlaceholder().toStdString();
    input.setPlaceholder("short");
    EXPECT_EQ(input.shownPlaceholder(), "short");
    EXPECT_EQ(input.placeholder(), "short");
}

// The flash runs in two phases, followed through the error state: 1 on the way to the error
// colour, -1 on the way back, 0 at rest. The colour it returns to is chosen by the focus at that
// time, so losing the focus during the first phase must change the end colour but not the phase
// under way.
TEST_F(Inputs, ErrorFlashGoesToTheErrorColourAndBack) {
    struct Case {
        const char *what;
        bool loseFocusInFirstHalf;
        QColor end;
    };
    for (const Case &c : {Case{"focused", false, kBorderActive}, Case{"focus lost meanwhile", true, kBorder}}) {
        SCOPED_TRACE(c.what);
        QWidget window;
        FlatInput input(&window, flatStyle());
        FlatInput other(&window, flatStyle());
        other.move(0, 50);
        showActive(&window);
        // The other field holds the focus first, so the check after showError proves that the
        // error itself moves the focus to the input.
        other.setFocus();
        clock.tick(200);
        input.selectAll();
        input.showError();
        EXPECT_TRUE(input.hasFocus());
        EXPECT_EQ(input.errorState(), 1);
        QColor lastOnTheWay;
        // The colour is sampled before each tick, so after the loop the variable holds the last
        // sample taken in the first phase. The limit of 1000 ms ends the loop even if the state
        // never changes.
        for (int ms = 0; input.errorState() == 1 && ms < 1000; ms += 7) {
            lastOnTheWay = input.borderColorNow();
            // The loop moves in steps of 7, so 49 is a value it really reaches, about halfway
            // through the first phase. A number that is no multiple of 7 would never match.
            if (c.loseFocusInFirstHalf && ms == 49) {
                other.setFocus();
                EXPECT_EQ(input.borderColorNow(), lastOnTheWay) << "focus changes leave the border alone";
            }
            clock.tick(7);
        }
        EXPECT_EQ(input.errorState(), -1);
        EXPECT_GE(lastOnTheWay.red(), 250) << "the first half ends at the error colour";
        EXPECT_LE(lastOnTheWay.blue(), 10);
        for (int ms = 0; input.errorState() == -1 && ms < 1000; ms += 7) {
            clock.tick(7);
        }
        EXPECT_EQ(input.errorState(), 0);
        EXPECT_EQ(input.borderColorNow(), c.end);
        EXPECT_FALSE(input.animating());
    }
}

TEST_F(Inputs, KeysSubmitCancelAndLeaveUpDownToTheParent) {
    FlatInput input(nullptr, flatStyle());
    showActive(&input);
    QSignalSpy submitted(&input, &FlatInput::submitted), cancelled(&input, &FlatInput::cancelled);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int submitted; // -1 none, else the flag
    };
    // The flag is true when Shift comes together with Control or Meta. Each of Control and Shift
    // alone still submits, with false.
    for (const Case &c : {Case{Qt::Key_Return, Qt::NoModifier, 0}, Case{Qt::Key_Enter, Qt::KeypadModifier, 0},
                          Case{Qt::Key_Return, Qt::ControlModifier, 0}, Case{Qt::Key_Return, Qt::ShiftModifier, 0},
                          Case{Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, 1},
                          Case{Qt::Key_Return, Qt::MetaModifier | Qt::ShiftModifier, 1}}) {
        submitted.clear();
        QTest::keyClick(&input, c.key, c.mods);
        ASSERT_EQ(submitted.size(), 1);
        EXPECT_EQ(submitted[0][0].toBool(), bool(c.submitted));
    }
    QTest::keyClick(&input, Qt::Key_Escape);
    EXPECT_EQ(cancelled.size(), 1);

    // The event is built by hand and sent directly because its accepted flag is what matters: a
    // key event starts out accepted, so finding it cleared shows that the input passed it on.
    input.setCustomUpDown(true);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&input, &up);
    EXPECT_FALSE(up.isAccepted());
}

TEST_F(Inputs, AKeyThatChangesNothingStillRunsTheCorrection) {
    RecordingInput input(nullptr, flatStyle(), QString(), "ab");
    showActive(&input);
    QSignalSpy changed(&input, &FlatInput::changed);
    // The cursor moves from 2 to 1 and the text stays "ab". The correction runs with equal old and
    // new values, and no change is signalled.
    QTest::keyClick(&input, Qt::Key_Left);
    ASSERT_EQ(input.calls.size(), 1u);
    EXPECT_EQ(input.calls[0], std::make_pair(QString("ab"), QString("ab")));
    EXPECT_EQ(changed.size(), 0);

    // The same kind of key now reports a change, because the correction itself turns "ab" into
    // "AB". Its setText also leaves the cursor at the end, which is why the C typed next is
    // appended and not inserted at the front.
    input.upperCase = true;
    QTest::keyClick(&input, Qt::Key_Left);
    EXPECT_EQ(input.text(), "AB");
    EXPECT_EQ(changed.size(), 1);
    QTest::keyClick(&input, Qt::Key_C);
    EXPECT_EQ(input.text(), "ABC");
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(Inputs, OnlyALongStillTouchOpensTheContextMenu) {
    // The hold of 150 ms below must be clearly longer than this time. These are real milliseconds,
    // waited for with qWait, not ticks of the manual clock.
    QApplication::setStartDragTime(40);
    QTouchDevice *screen = QTest::createTouchDevice(QTouchDevice::TouchScreen);
    FlatInput input(nullptr, flatStyle(), QString(), "text");
    showActive(&input);
    struct Case {
        const char *what;
        int holdMs;
        QPoint moveBy;
        int menus;
    };
    // The third case moves by exactly the drag distance, the smallest move expected to stop the
    // menu. A null offset means that no move event is sent at all, and a hold of 0 releases
    // without waiting.
    for (const Case &c : {Case{"long press", 150, {}, 1}, Case{"tap", 0, {}, 0},
                          Case{"moved", 150, QPoint(QApplication::startDragDistance(), 0), 0}}) {
        SCOPED_TRACE(c.what);
        QTest::touchEvent(&input, screen).press(0, QPoint(20, 20), &input);
        if (!c.moveBy.isNull()) {
            QTest::touchEvent(&input, screen).move(0, QPoint(20, 20) + c.moveBy, &input);
        }
        if (c.holdMs) {
            QTest::qWait(c.holdMs);
        }
        QTest::touchEvent(&input, screen).release(0, QPoint(20, 20) + c.moveBy, &input);
        EXPECT_EQ(visiblePopupMenus(), c.menus);
    }
}

// The text, cursor and group lengths go in; the last two fields are the text and cursor expected
// back.
struct GroupCase {
    const char *what;
    QString now;
    int cursor;
    QVector<int> groups;
    QString text;
    int newCursor;
};

TEST(PhoneGrouping, GroupsDigitsKeepsSeparatorsAtBoundariesAndLimitsTo18Digits) {
    const QVector<int> us{3, 3, 4};
    const QString eighteen = "123456789012345678";
    // The cursor keeps its place among the digits, not its index. In "1234 567" it stands after
    // the 4; regrouped as " 123 456 7", the 4 is the sixth character, so it becomes 6. Ten digits
    // in groups of 3, 3 and 4 gain three spaces, which moves a cursor at the end from 10 to 13.
    // Digits beyond the last group follow one more space.
    const std::vector<GroupCase> cases{
        {"ten digits", "2345678901", 10, us, " 234 567 8901", 13},
        {"brackets and hyphen", "(123) 456-78", 12, us, "(123)456-78", 11},
        {"digits past the last group", "12345678901234", 14, us, " 123 456 7890 1234", 18},
        {"no groups keeps separators", "(12) 3-4", 8, {}, "(12) 3-4", 8},
        {"letters dropped, cursor after the last kept", "12ab", 4, {}, "12", 2},
        {"letters inside, cursor stays", "1a2", 2, us, " 12", 2},
        {"19th digit and the rest dropped", eighteen + "9 x 1", 24, {}, eighteen, 18},
        {"unicode digits count", QString::fromUtf8("١٢٣"), 3, {}, QString::fromUtf8("١٢٣"), 3},
        {"trailing space removed", "123 ", 4, {}, "123", 3},
        {"pasted before typed digits", "1234 567", 4, us, " 123 456 7", 6},
        {"empty", "", 0, us, "", 0},
    };
    for (const GroupCase &c : cases) {
        SCOPED_TRACE(c.what);
        const PhoneGrouping g = groupPhoneNumber(c.now, c.cursor, c.groups);
        EXPECT_EQ(g.text, c.text);
        EXPECT_EQ(g.cursor, c.newCursor);
    }
    // One sign for each digit and a space before each group make 13 characters, as many as the
    // grouped ten digits, so the mask lines up with the text it stands for.
    EXPECT_EQ(phoneNumberMask({3, 3, 4}), QString::fromUtf8(" −−− −−− −−−−"));
}

TEST_F(Inputs, PhoneInputGroupsByTheChosenCode) {
    QStringList asked;
    // The first length is that of the code itself and the rest are the groups of the number. "12"
    // gets a list that starts with 1, which does not fit its two digits, and so it counts as
    // unknown below just as the empty list for "999" does.
    guiHooks().phoneGroupLengths = [&](const QString &code) -> QVector<int> {
        asked << code;
        if (code == "1" || code == "12") {
            return {1, 3, 3, 4};
        }
        if (code == "7") {
            return {1, 3, 3, 2, 2};
        }
        return {};
    };
    PhonePartInput input(nullptr, flatStyle());
    showActive(&input);
    EXPECT_EQ(input.placeholder(), langText(lng_phone_ph));

    input.onChooseCode("1");
    EXPECT_EQ(input.placeholder(), QString::fromUtf8(" −−− −−− −−−−"));
    QTest::keyClicks(&input, "2345678901");
    EXPECT_EQ(input.text(), " 234 567 8901");
    EXPECT_EQ(input.cursorPosition(), 13);
    EXPECT_EQ(input.placeholderShiftNow(), 50) << "a known grouping shows and hides at once";

    // Choosing another code regroups the digits already typed: the last four split into 2 and 2.
    input.onChooseCode("7");
    EXPECT_EQ(input.text(), " 234 567 89 01");

    for (const char *unknown : {"12", "999"}) {
        SCOPED_TRACE(unknown);
        input.onChooseCode(unknown);
        EXPECT_TRUE(input.pattern().isEmpty());
        EXPECT_EQ(input.placeholder(), langText(lng_phone_ph));
    }
    // Clearing from code does not by itself settle the placeholder, so it is updated by hand
    // before the typing that should hide it.
    input.clear();
    input.updatePlaceholder();
    QTest::keyClicks(&input, "12x3");
    EXPECT_EQ(input.text(), "123");
    EXPECT_TRUE(input.animating()) << "an unknown code slides and fades as usual";
    // One question for each chosen code; typing and clearing ask nothing, so the pattern is kept
    // between keys.
    EXPECT_EQ(asked, QStringList({"1", "7", "12", "999"}));
}

TEST_F(Inputs, PhoneInputBackspaceWhenEmptyAndAddedNumbers) {
    guiHooks().phoneGroupLengths = [](const QString &) -> QVector<int> { return {1, 3, 3, 4}; };
    PhonePartInput input(nullptr, flatStyle());
    showActive(&input);
    input.onChooseCode("1");
    QSignalSpy voidBackspace(&input, &PhonePartInput::voidBackspace), changed(&input, &FlatInput::changed);
    // With nothing to delete the key is reported by a signal of its own, and the text counts as
    // unchanged.
    QTest::keyClick(&input, Qt::Key_Backspace);
    EXPECT_EQ(voidBackspace.size(), 1);
    EXPECT_EQ(changed.size(), 0);

    input.addedToNumber("5551234");
    EXPECT_EQ(input.text(), " 555 123 4");
    EXPECT_TRUE(input.hasFocus());
    EXPECT_FALSE(input.placeholderVisible());
    // The mask's rest is drawn after the digits in the placeholder colour.
    const QImage shot = input.grab().toImage();
    bool maskDrawn = false;
    // Seven digits leave three places of the mask. The scan starts at the middle of the field and
    // stops 14 pixels before the right edge. It looks for one pixel of exactly the placeholder
    // colour, since blended glyph edges would not match.
    for (int x = shot.width() / 2; x < shot.width() - 14 && !maskDrawn; ++x) {
        for (int y = 0; y < shot.height() && !maskDrawn; ++y) {
            maskDrawn = shot.pixelColor(x, y) == input.placeholderColorNow();
        }
    }
    EXPECT_TRUE(maskDrawn);
}

// Records the masked field's corrections.
class RecordingField : public MaskedInputField {
public:
    using MaskedInputField::MaskedInputField;
    // The order is old text, old cursor, new text, new cursor, as the correction receives them.
    // This class changes neither reference, so the field behaves as if uncorrected.
    std::vector<std::array<QVariant, 4>> calls;

protected:
    void correctValue(const QString &was, int wasCursor, QString &now, int &nowCursor) override {
        calls.push_back({was, wasCursor, now, nowCursor});
    }
};

TEST_F(Inputs, MaskedFieldFocusFadesLinearlyAndErrorsClearOnTyping) {
    const InputFieldStyle &st = defaultInputFieldStyle; // 120 ms
    QWidget window;
    MaskedInputField field(&window, st, "Passcode");
    MaskedInputField other(&window, st);
    field.resize(200, field.height()); // the default style takes its width from the box
    other.setGeometry(0, 50, 200, other.height());
    showActive(&window);
    other.setFocus();
    clock.tick(200);

    field.setFocus();
    EXPECT_TRUE(field.focusActive());
    // Half of 120 ms gives exactly 0.5 because the fade is linear. The next tick makes 130 ms in
    // all, past the end.
    clock.tick(60);
    EXPECT_NEAR(field.borderOpacityNow(), 0.5, 1e-6);
    clock.tick(70);
    EXPECT_EQ(field.borderOpacityNow(), 1.);
    EXPECT_EQ(field.borderColorNow(), st.borderFgActive.color());
    EXPECT_EQ(field.placeholderColorNow(), st.placeholderFgActive.color());

    other.setFocus();
    clock.tick(130);
    // The fade after losing the focus is over by now, so the error has to bring the focus back by
    // itself. Its colour then wins over the focused one until a key is typed, after which the
    // border fades to the active colour.
    field.showError();
    EXPECT_TRUE(field.hasFocus());
    EXPECT_TRUE(field.errorShown());
    clock.tick(130);
    EXPECT_EQ(field.borderColorNow(), st.borderFgError.color());
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_FALSE(field.errorShown());
    clock.tick(130);
    EXPECT_EQ(field.borderColorNow(), st.borderFgActive.color());
}

TEST_F(Inputs, MaskedFieldCorrectionsKeysAndPlaceholder) {
    RecordingField field(nullptr, defaultInputFieldStyle, "Passcode", "abc");
    field.resize(200, field.height());
    showActive(&field);
    EXPECT_EQ(field.oldCursor(), 3) << "starts at the initial cursor position";
    EXPECT_FALSE(field.placeholderVisible());

    QTest::keyClick(&field, Qt::Key_End); // changes neither text nor cursor
    ASSERT_EQ(field.calls.size(), 1u);
    EXPECT_EQ(field.calls[0], (std::array<QVariant, 4>{"abc", 3, "abc", 3}));
    // Unlike the flat input, this field runs no correction when a key moves just the cursor. The
    // remembered cursor must still follow, as it is the old position handed to the next
    // correction.
    QTest::keyClick(&field, Qt::Key_Left); // moves the cursor only
    EXPECT_EQ(field.calls.size(), 1u);
    EXPECT_EQ(field.oldCursor(), 2);

    QSignalSpy cancelled(&field, &MaskedInputField::cancelled);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The signal is emitted and the event is still left unaccepted, so a parent can act on the
    // same key too.
    QApplication::sendEvent(&field, &escape);
    EXPECT_EQ(cancelled.size(), 1);
    EXPECT_FALSE(escape.isAccepted());

    field.setText(QString());
    EXPECT_FALSE(field.placeholderVisible()) << "a programmatic change waits for updatePlaceholder";
    field.updatePlaceholder();
    EXPECT_TRUE(field.placeholderVisible());
    EXPECT_TRUE(field.placeholderAnimating());
}

} // namespace
