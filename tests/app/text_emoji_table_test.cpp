// The recent list over the text layer's real emoji table, and the hooks the
// application gives the text layer.
#include <gtest/gtest.h>

#include "app/text_emoji_table.h"
#include "storage/settingsvalues.h"
#include "storage/storagehooks.h"

using namespace App;

namespace {

constexpr quint32 utf16(quint32 codePoint) {
    return emojiPackedPoint(codePoint);
}

const quint32 kDefaults[] = {
    0x1F602, 0x1F618, 0x2764,  0x1F60D, 0x1F60A, 0x1F601, 0x1F44D, 0x263A,  0x1F614, 0x1F604, 0x1F62D, 0x1F48B,
    0x1F612, 0x1F633, 0x1F61C, 0x1F648, 0x1F609, 0x1F603, 0x1F622, 0x1F61D, 0x1F631, 0x1F621, 0x1F60F, 0x1F61E,
    0x1F605, 0x1F61A, 0x1F64A, 0x1F60C, 0x1F600, 0x1F60B, 0x1F606, 0x1F44C, 0x1F610, 0x1F615,
};

TEST(TextEmojiTable, EveryDefaultIsInTheTable) {
    const TextEmojiTable table;
    Local::RecentEmojiList stored;
    const RecentEmoji list = buildRecentEmoji(table, stored);
    ASSERT_EQ(list.size(), 34);
    for (int i = 0; i < 34; ++i) {
        EXPECT_EQ(table.textEntryFor(list.at(i).first), emojiFromCode(utf16(kDefaults[i]))) << i;
    }
}

// What the settings keep for an emoji reads back as that emoji, for every
// entry of the table: flags with their second letter, tones, keycaps and
// sequences included.
TEST(TextEmojiTable, StoredCodesOfEveryEntryReadBack) {
    const TextEmojiTable table;
    Local::RecentEmojiList stored;
    for (int i = 0; i < EmojiCount; ++i) {
        stored.append(qMakePair(table.entryFor(emojiTable() + i)->code, quint16(1 + i % 100)));
    }
    const RecentEmoji list = buildRecentEmoji(table, stored);
    ASSERT_EQ(list.size(), EmojiCount);
    for (int i = 0; i < EmojiCount; ++i) {
        ASSERT_EQ(table.textEntryFor(list.at(i).first), emojiTable() + i) << i;
    }
    const ::EmojiPtr thumbsDark = emojiWithColour(emojiFromCode(utf16(0x1F44D)), utf16(0x1F3FF));
    EXPECT_EQ(table.entryFor(thumbsDark)->code, (quint64(utf16(0x1F44D)) << 32) | utf16(0x1F3FF));
    EXPECT_EQ(table.entryFor(emojiFromCode(utf16(0x2764)))->variationSelector, true);
    EXPECT_EQ(table.entryFor(emojiFromCode(utf16(0x1F600)))->variationSelector, false);
}

TEST(TextEmojiTable, UnknownAndHalfCodesAreDropped) {
    const TextEmojiTable table;
    Local::RecentEmojiList stored = {
        {0x2764FE0Full, 9},                                           // heart with its selector
        {(quint64(utf16(0x1F1E6)) << 32) | utf16(0x1F1E6), 3},        // two letters of no flag
        {utf16(0x1F1E8), 3},                                          // one letter
        {(quint64(utf16(0x1F600)) << 32) | utf16(0x1F3FB), 2},        // a tone on a face without tones
        {utf16(0x1F9FF), 8},                                          // newer than the table
        {0xFFFF0013ull, 1},                                           // no such sequence
    };
    const RecentEmoji list = buildRecentEmoji(table, stored);
    ASSERT_EQ(list.size(), 2 + 32); // both are defaults too
    EXPECT_EQ(table.textEntryFor(list.at(0).first), emojiFromCode(0x2764));
    EXPECT_EQ(table.textEntryFor(list.at(1).first), emojiFromCode(utf16(0x1F600)));
    EXPECT_EQ(table.withColour(table.entryFor(emojiFromCode(utf16(0x1F600))), utf16(0x1F3FB)), nullptr);
    EXPECT_EQ(table.textEntryFor(nullptr), nullptr);
}

TEST(TextEmojiTable, TheTextLayerReadsTheSettingsAndTheRecentList) {
    Local::SettingsValues &settings = Local::settings();
    const Local::SettingsValues saved = settings;
    settings.recentEmojiPreload = {{(quint64(utf16(0x1F1E8)) << 32) | utf16(0x1F1F3), 7}};
    settings.emojiVariants.insert(0x270C, (quint64(0x270C) << 32) | utf16(0x1F3FD));
    installEmojiTable();

    EXPECT_TRUE(replaceSmileysEnabled());
    settings.replaceEmoji = false;
    EXPECT_FALSE(replaceSmileysEnabled());
    const ::EmojiPtr victory = emojiFromCode(0x270C);
    EXPECT_EQ(emojiWithPickedColour(victory), emojiWithColour(victory, utf16(0x1F3FD)));
    EXPECT_EQ(emojiWithPickedColour(emojiFromCode(0x261D)), emojiFromCode(0x261D));

    const QVector<::EmojiPtr> recent = emojiTabContents(-1);
    ASSERT_EQ(recent.size(), 1 + 34);
    EXPECT_EQ(recent.front(), emojiFromPair(utf16(0x1F1E8), utf16(0x1F1F3)));
    EXPECT_EQ(emojiTabCount(0), 35);
    // The settings writer stores the live list through its hook.
    ASSERT_TRUE(Local::hooks().buildRecentEmoji);
    EXPECT_EQ(Local::hooks().buildRecentEmoji().front().first, (quint64(utf16(0x1F1E8)) << 32) | utf16(0x1F1F3));

    recentEmoji().clear();
    setEmojiTable(nullptr);
    emojiHooks() = EmojiHooks();
    settings = saved;
}

}  // namespace
