// The in-band text commands: which unit runs are commands, the builders and
// the cleaning and escaping of outside text.
#include "gui/text/rich_text_options.h"
#include "gui/text/text_commands.h"
#include "text_units.h"

#include <gtest/gtest.h>

namespace {

// The units a command at the start of the text takes, 0 when none starts there.
int skipped(const QString &text, bool canLink = true) {
    const QChar *from = text.constData();
    return int(skipTextCommand(from, from + text.size(), canLink) - from);
}

TEST(TextCommands, WhichRunsAreCommands) {
    const ushort C = TextCommand;
    struct Case {
        const char *name;
        QString text;
        int skipped;
        bool canLink = true;
    } cases[] = {
        {"bold", units({C, CmdBold, C}) + "x", 3},
        {"not a command character", units({'a', CmdBold, C}), 0},
        {"two units only", units({C, CmdBold}), 0},
        {"unknown code", units({C, 77, C}), 3},
        {"unknown code unclosed", units({C, 77, 'a'}), 0},
        {"link index", units({C, CmdLinkIndex, 5, C}), 4},
        {"link index with bit 15", units({C, CmdLinkIndex, 0x8001, C}), 0},
        {"link index cut", units({C, CmdLinkIndex, 5}), 0},
        {"colour", units({C, CmdColor, 255, 0, 10, 255, C}), 7},
        {"colour of 256", units({C, CmdColor, 255, 256, 10, 255, C}), 0},
        {"colour cut", units({C, CmdColor, 1, 2, 3, 4}), 0},
        {"skip block", units({C, CmdSkipBlock, 40, 20, C}), 5},
        {"language tag", units({C, CmdLangTag, 12, C}), 4},
        {"link text", units({C, CmdLinkText, 3}) + "a.b" + QChar(C), 7},
        {"link text refused", units({C, CmdLinkText, 3}) + "a.b" + QChar(C), 0, false},
        {"link text too short", units({C, CmdLinkText, 3}) + "a." + QChar(C), 0},
        {"link text of 4095", units({C, CmdLinkText, 4095}) + QString(4095, 'u') + QChar(C), 4099},
        {"link text of 4096", units({C, CmdLinkText, 4096}) + QString(4096, 'u') + QChar(C), 0},
        {"link text past the end", units({C, CmdLinkText, 0xFFFF, C}), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skipped(c.text, c.canLink), c.skipped);
    }
}

TEST(TextCommands, BuildersMakeWhatTheParserTakes) {
    EXPECT_EQ(linkCommandText(ushort(3)), units({TextCommand, CmdLinkIndex, 3, TextCommand}));
    EXPECT_EQ(linkEndCommandText(), units({TextCommand, CmdLinkIndex, 0, TextCommand}));
    EXPECT_EQ(skipBlockCommandText(40, 20), units({TextCommand, CmdSkipBlock, 40, 20, TextCommand}));
    const QString url = QStringLiteral("https://example.com/");
    EXPECT_EQ(skipped(linkCommandText(url)), url.size() + 4);
    EXPECT_EQ(skipped(linkCommandText(QString(4095, 'u'))), 4099);
    EXPECT_TRUE(linkCommandText(QString(4096, 'u')).isEmpty());
    for (const QString &cmd : {linkCommandText(ushort(9)), linkEndCommandText(), skipBlockCommandText(1, 1)}) {
        EXPECT_EQ(skipped(cmd), cmd.size());
    }
}

TEST(TextCommands, OutsideTextCarriesNone) {
    const QString peer = QStringLiteral("a") + units({TextCommand, CmdBold, TextCommand}) + "b";
    EXPECT_EQ(cleanTextCommands(peer), QStringLiteral("a \x01 b"));
    EXPECT_EQ(skipped(cleanTextCommands(peer).mid(1)), 0);
    EXPECT_EQ(escapeRichText(QStringLiteral("a[b]\\")), QStringLiteral("a\\[b]\\\\"));
    EXPECT_EQ(escapeRichText(QStringLiteral("\x10[")), QStringLiteral(" \\["));
}

TEST(TextCommands, DirectionOfTheFirstStrongCharacter) {
    struct Case {
        QString text;
        int from, to, direction;
    } cases[] = {
        {"12 abc", 0, 6, DirectionLeftToRight},
        {"12  3", 0, 5, DirectionAuto},
        {QString::fromUtf8("1 שלום a"), 0, 8, DirectionRightToLeft},
        {QString::fromUtf8("مرحبا"), 0, 5, DirectionRightToLeft},
        {QString::fromUtf8("a שלום"), 1, 6, DirectionRightToLeft},
        {"abc", 0, 0, DirectionAuto},
        // A surrogate pair read as one character: U+10900, Phoenician, right to left.
        {QString::fromUcs4(U"\U00010900x"), 0, 3, DirectionRightToLeft},
        // A lone surrogate has no direction; the range is kept inside the text.
        {QString(QChar(0xD800)) + "x", 0, 99, DirectionLeftToRight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(textDirectionOf(c.text, c.from, c.to), c.direction);
    }
}

TEST(TextCommands, SharedOptionRecords) {
    EXPECT_EQ(defaultRichTextOptions.flags, RichTextMultiline | RichTextLinks);
    EXPECT_EQ(plainRichTextOptions.flags, RichTextMultiline);
    EXPECT_EQ(defaultRichTextOptions.direction, DirectionAuto);
}

} // namespace
