// Check boxes and both kinds of radio groups.
#include "core/text_measure.h"
#include "gui/flat_checkbox.h"
#include "gui/radiobutton.h"
#include "gui_test_support.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Checkboxes : public ::testing::Test {
protected:
    void SetUp() override { startGuiAt(k100); }
};

void click(QWidget *w) {
    Pointer::press(w, {1, 1});
    Pointer::release(w, {1, 1});
}

TEST_F(Checkboxes, FlatCheckboxSizeClicksAndDisabledState) {
    FlatCheckboxStyle st = defaultFlatCheckboxStyle;
    // The style is copied so that its width can be set to 0, which makes the box size itself: text
    // width plus textLeft plus 2.
    st.width = 0;
    FlatCheckbox box(nullptr, QStringLiteral("ab"), false, st);
    EXPECT_EQ(box.width(), int(App::textWidth(QStringLiteral("ab"), st.font->font) + st.textLeft + 2));

    QSignalSpy changed(&box, &FlatCheckbox::changed);
    click(&box);
    EXPECT_TRUE(box.checked());
    EXPECT_EQ(changed.count(), 1);

    box.setDisabled(true);
    EXPECT_EQ(box.cursor().shape(), Qt::CursorShape(st.disabledCursor));
    // Neither the state nor the signal count moves here: the count of 2 below is one from the
    // first click and one from setChecked(false).
    click(&box);
    EXPECT_TRUE(box.checked()); // ignored
    box.setChecked(false);      // code still changes it
    EXPECT_FALSE(box.checked());
    EXPECT_EQ(changed.count(), 2);
    // Setting the value it already has emits nothing.
    box.setChecked(false);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(grabWidget(&box).isNull());
}

// The two radio kinds through one interface, so each rule runs on both.
struct RadioKind {
    const char *name;
    // Hides the concrete type behind QWidget. The new button has no parent, so the caller owns it.
    std::function<QWidget *(const QString &group, int value, bool checked)> make;
    std::function<bool(QWidget *)> checked;
    std::function<void(QWidget *, bool)> setChecked;
};

// The casts are valid only because each entry's functions are given widgets made by that same
// entry.
std::vector<RadioKind> radioKinds() {
    return {
        {"FlatRadiobutton",
         [](const QString &group, int value, bool checked) {
             return new FlatRadiobutton(nullptr, group, value, QStringLiteral("r"), checked, defaultFlatCheckboxStyle);
         },
         [](QWidget *w) { return static_cast<FlatRadiobutton *>(w)->checked(); },
         [](QWidget *w, bool c) { static_cast<FlatRadiobutton *>(w)->setChecked(c); }},
        {"Radiobutton",
         [](const QString &group, int value, bool checked) {
             return new Radiobutton(nullptr, group, value, QStringLiteral("r"), checked);
         },
         [](QWidget *w) { return static_cast<Radiobutton *>(w)->checked(); },
         [](QWidget *w, bool c) { static_cast<Radiobutton *>(w)->setChecked(c); }},
    };
}

TEST_F(Checkboxes, RadioGroupRules) {
    for (const RadioKind &kind : radioKinds()) {
        SCOPED_TRACE(kind.name);
        // The group's value goes 1, 2, 1, 3 in the steps below. The buttons die at the end of each
        // pass, so the next kind starts with none of them left.
        std::unique_ptr<QWidget> a(kind.make(QStringLiteral("g"), 1, true));
        std::unique_ptr<QWidget> b(kind.make(QStringLiteral("g"), 2, false));
        std::unique_ptr<QWidget> twin(kind.make(QStringLiteral("g"), 2, false));

        // Clicking the checked one leaves it checked.
        click(a.get());
        EXPECT_TRUE(kind.checked(a.get()));

        // Checking b unchecks a but not its twin of the same value.
        click(b.get());
        EXPECT_TRUE(kind.checked(b.get()));
        EXPECT_FALSE(kind.checked(a.get()));
        // A button with the chosen value isn't checked along with its twin; it has to be set
        // itself, and then both stay checked.
        EXPECT_FALSE(kind.checked(twin.get()));
        kind.setChecked(twin.get(), true);
        EXPECT_TRUE(kind.checked(b.get()));
        EXPECT_TRUE(kind.checked(twin.get()));
        // Choosing another value unchecks both.
        click(a.get());
        EXPECT_FALSE(kind.checked(b.get()));
        EXPECT_FALSE(kind.checked(twin.get()));

        // A checked button made later unchecks the current choice.
        std::unique_ptr<QWidget> c(kind.make(QStringLiteral("g"), 3, true));
        // Creating c moves the group from 1 to 3, so construction alone, with no click, unchecks
        // a.
        EXPECT_FALSE(kind.checked(a.get()));
        EXPECT_TRUE(kind.checked(c.get()));
    }
}

TEST_F(Checkboxes, ClickingTheCheckedRadioEmitsTwice) {
    FlatRadiobutton flat(nullptr, QStringLiteral("twice"), 5, QStringLiteral("x"), true, defaultFlatCheckboxStyle);
    QSignalSpy flatChanged(&flat, &FlatRadiobutton::changed);
    click(&flat);
    EXPECT_TRUE(flat.checked());
    // One click on a checked button gives two signals and leaves it checked, so a listener can't
    // count signals as choices and should read checked() instead.
    EXPECT_EQ(flatChanged.count(), 2);

    // The clock has to exist before the ring is clicked, so that its animation runs on time moved
    // by hand.
    ManualClock clock;
    Radiobutton ring(nullptr, QStringLiteral("twice"), 5, QStringLiteral("x"), true);
    QSignalSpy ringChanged(&ring, &Radiobutton::changed);
    click(&ring);
    EXPECT_TRUE(ring.checked());
    EXPECT_EQ(ringChanged.count(), 2);
    // One long step carries the animation to its end, where the drawn value has to agree with
    // checked().
    clock.tick(1000);
    EXPECT_EQ(ring.checkValue(), 1);
    EXPECT_FALSE(grabWidget(&ring).isNull());
}

TEST_F(Checkboxes, AFreshGroupStartsAtZero) {
    {
        FlatRadiobutton a(nullptr, QStringLiteral("fresh"), 7, QStringLiteral("a"), true, defaultFlatCheckboxStyle);
        EXPECT_EQ(flatRadiobuttonGroupValue(QStringLiteral("fresh")), 7);
    }
    // The last button of the group is gone, and with it the group: -1 stands for no such group.
    EXPECT_EQ(flatRadiobuttonGroupValue(QStringLiteral("fresh")), -1);
    FlatRadiobutton zero(nullptr, QStringLiteral("fresh"), 0, QStringLiteral("z"), false, defaultFlatCheckboxStyle);
    FlatRadiobutton one(nullptr, QStringLiteral("fresh"), 1, QStringLiteral("o"), false, defaultFlatCheckboxStyle);
    // The name is used again, but the earlier 7 isn't remembered. Both new buttons were made
    // unchecked, so nothing has chosen a value and the group reports 0.
    EXPECT_EQ(flatRadiobuttonGroupValue(QStringLiteral("fresh")), 0);
    // The value-0 button counts as chosen though unchecked: clicking it checks
    // it and unchecks nothing.
    click(&zero);
    EXPECT_TRUE(zero.checked());
    EXPECT_FALSE(one.checked());
}

} // namespace
