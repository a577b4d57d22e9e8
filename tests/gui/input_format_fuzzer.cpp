// Arbitrary text to the phone grouping and through the phone-number and
// masked inputs as a paste: the result keeps at most 18 digits and only the
// four separators, the cursor stays inside it, and grouping is stable.
#include "gui/gui_hooks.h"
#include "gui/masked_input_field.h"
#include "gui/phone_grouping.h"
#include "gui/phone_input.h"
#include "style/style_aliases.h"
#include "fuzz_widget_app.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

void checkGrouped(const PhoneGrouping &g) {
    int digits = 0;
    for (const QChar ch : g.text) {
        digits += ch.isDigit() ? 1 : 0;
        check(ch.isDigit() || QStringLiteral(" -()").contains(ch));
    }
    check(digits <= 18);
    check(g.cursor >= 0 && g.cursor <= g.text.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzWidgetApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first byte picks the groups (up to four lengths of 1..8), the
    // second the cursor, the rest is the text.
    QVector<int> groups;
    for (int i = 0; i < (data[0] & 3) + (data[0] >> 7); ++i) {
        groups.push_back(((data[0] >> (2 + i)) & 7) + 1);
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), int(size - 2));
    const int cursor = text.isEmpty() ? 0 : data[1] % (text.size() + 1);

    const PhoneGrouping g = groupPhoneNumber(text, cursor, groups);
    checkGrouped(g);
    const PhoneGrouping again = groupPhoneNumber(g.text, g.cursor, groups);
    check(again.text == g.text);

    static PhonePartInput *phone = [] {
        auto *input = new PhonePartInput(nullptr, introPhoneInput);
        input->show();
        return input;
    }();
    guiHooks().phoneGroupLengths = [&](const QString &) { return QVector<int>{1} + groups; };
    phone->clear();
    phone->onChooseCode("1");
    QApplication::clipboard()->setText(text);
    phone->paste();
    checkGrouped({phone->text(), phone->cursorPosition()});

    static MaskedInputField *masked = [] {
        auto *field = new MaskedInputField(nullptr, defaultInputFieldStyle);
        field->show();
        return field;
    }();
    masked->clear();
    masked->paste();
    QTest::keyClick(masked, Qt::Key_Home);
    QTest::keyClick(masked, Qt::Key_Backspace);
    check(masked->oldCursor() == masked->cursorPosition());
    return 0;
}
