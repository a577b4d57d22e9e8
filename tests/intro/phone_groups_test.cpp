// The calling-code grouping table and the phone field that reads it.
#include <gtest/gtest.h>

#include "gui/gui_hooks.h"
#include "gui/phone_input.h"
#include "intro/intro_hooks.h"
#include "intro/phone_groups.h"
#include "gui_test_support.h"
#include "style/style_constants.h"
#include "style_test_support.h"

TEST(PhoneGroups, TheCodeAtTheStartOfTheDigitsGivesItsGrouping) {
    struct Case {
        QString digits;
        QVector<int> groups;
    };
    const QList<Case> cases = {
        {"1", {1, 3, 3, 4}},
        {"86", {2, 3, 4, 4}},
        {"8613800001001", {2, 3, 4, 4}},
        {"+7 (912)", {1, 3, 3, 2, 2}},
        {"351", {3, 3, 3, 3}},
        {"35", {}},
        {"999", {}},
        {"", {}},
        // Digits of other scripts are no calling code.
        {QString::fromUtf8("\xd9\xa8\xd9\xa6"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Intro::phoneGroupLengths(c.digits), c.groups) << qPrintable(c.digits);
    }
}

TEST(PhoneGroups, ThePhoneFieldGroupsByTheHookedTable) {
    startGuiAt(k100);
    fillIntroHooks();
    PhonePartInput field(nullptr, introPhoneInput);
    field.onChooseCode(QStringLiteral("44"));
    // The field keeps the national number's groups.
    EXPECT_EQ(field.pattern(), (QVector<int>{4, 6}));
    field.onChooseCode(QStringLiteral("0"));
    EXPECT_TRUE(field.pattern().isEmpty());
    guiHooks().phoneGroupLengths = nullptr;
}
