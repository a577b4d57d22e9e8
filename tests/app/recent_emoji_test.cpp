#include <gtest/gtest.h>

#include <QMap>

#include <deque>

#include "app/recent_emoji.h"

using namespace App;

namespace {

quint32 utf16(quint32 codePoint) {
    if (codePoint < 0x10000) {
        return codePoint;
    }
    const quint32 offset = codePoint - 0x10000;
    return ((0xD800 + (offset >> 10)) << 16) | (0xDC00 + (offset & 0x3FF));
}

// A small emoji table: the defaults, a few more single emoji, one that
// needs a second part (a flag) and one with skin-tone variants.
class TestTable : public EmojiTable {
public:
    TestTable() {
        for (quint32 point : {0x1F602, 0x1F618, 0x2764,  0x1F60D, 0x1F60A, 0x1F601, 0x1F44D, 0x263A,  0x1F614,
                              0x1F604, 0x1F62D, 0x1F48B, 0x1F612, 0x1F633, 0x1F61C, 0x1F648, 0x1F609, 0x1F603,
                              0x1F622, 0x1F61D, 0x1F631, 0x1F621, 0x1F60F, 0x1F61E, 0x1F605, 0x1F61A, 0x1F64A,
                              0x1F60C, 0x1F600, 0x1F60B, 0x1F606, 0x1F44C, 0x1F610, 0x1F615}) {
            add(utf16(point), point == 0x2764 || point == 0x263A);
        }
        for (quint32 point = 0x1F340; point < 0x1F340 + 48; ++point) {
            add(utf16(point), false);
        }
        flagFirst = utf16(0x1F1E8);
        flagSecond = utf16(0x1F1F3);
        flag = &entries.emplace_back(EmojiEntry{(quint64(flagFirst) << 32) | flagSecond, false});
        thumbsDark = &entries.emplace_back(EmojiEntry{(quint64(utf16(0x1F44D)) << 32) | utf16(0x1F3FF), false});
    }

    CodeLookup fromCode(quint32 first) const override {
        CodeLookup result;
        result.needsSecondPart = first == flagFirst;
        result.emoji = singles.value(first, nullptr);
        return result;
    }
    EmojiPtr fromPair(quint32 first, quint32 second) const override {
        return first == flagFirst && second == flagSecond ? flag : nullptr;
    }
    EmojiPtr withColour(EmojiPtr emoji, quint32 colour) const override {
        return emoji == singles.value(utf16(0x1F44D)) && colour == utf16(0x1F3FF) ? thumbsDark : nullptr;
    }
    EmojiPtr single(quint32 point) const { return singles.value(utf16(point), nullptr); }

    EmojiPtr flag = nullptr;
    EmojiPtr thumbsDark = nullptr;

private:
    void add(quint32 code, bool variationSelector) {
        singles.insert(code, &entries.emplace_back(EmojiEntry{code, variationSelector}));
    }
    std::deque<EmojiEntry> entries;
    QMap<quint32, EmojiPtr> singles;
    quint32 flagFirst = 0, flagSecond = 0;
};

QVector<quint64> codesOf(const RecentEmoji& list) {
    QVector<quint64> codes;
    for (const auto& entry : list) {
        codes << entry.first->code;
    }
    return codes;
}

}  // namespace

TEST(RecentEmoji, NothingStoredGivesTheDefaultsInOrderWithCountOne) {
    const TestTable table;
    Local::RecentEmojiList stored;
    const RecentEmoji list = buildRecentEmoji(table, stored);
    ASSERT_EQ(list.size(), 34);
    EXPECT_EQ(list.first().first, table.single(0x1F602));
    EXPECT_EQ(list.at(2).first, table.single(0x2764));
    EXPECT_EQ(list.at(7).first, table.single(0x263A));
    EXPECT_EQ(list.last().first, table.single(0x1F615));
    for (const auto& entry : list) {
        EXPECT_EQ(entry.second, 1);
    }
}

TEST(RecentEmoji, StoredEntriesComeFirstAndTheDefaultsFillOnePage) {
    const TestTable table;
    Local::RecentEmojiList stored;
    for (quint32 point = 0x1F340; point < 0x1F340 + 40; ++point) {
        stored.append(qMakePair(quint64(utf16(point)), quint16(point - 0x1F330)));
    }
    const RecentEmoji list = buildRecentEmoji(table, stored);
    EXPECT_TRUE(stored.isEmpty()) << "the stored entries are taken";
    ASSERT_EQ(list.size(), 42);
    EXPECT_EQ(list.at(0).second, 16);
    EXPECT_EQ(list.at(40).first, table.single(0x1F602));
    EXPECT_EQ(list.at(41).first, table.single(0x1F618));
    EXPECT_EQ(list.at(41).second, 1);
}

TEST(RecentEmoji, StoredCodesAreNormalisedSplitAndLookedUp) {
    const TestTable table;
    Local::RecentEmojiList stored = {
        {0x2764FE0Full, 9},                                                  // heart with its selector
        {0x2764ull, 4},                                                      // the same heart again
        {(quint64(utf16(0x1F1E8)) << 32) | utf16(0x1F1F3), 3},               // a two-part flag
        {(quint64(utf16(0x1F1E8)) << 32) | utf16(0x1F1FA), 3},               // a flag the table lacks
        {(quint64(utf16(0x1F44D)) << 32) | utf16(0x1F3FF), 2},               // a skin tone
        {utf16(0x1F9FF), 8},                                                 // unknown
        {0, 5},                                                              // nothing
    };
    const RecentEmoji list = buildRecentEmoji(table, stored);
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list.at(0).first, table.single(0x2764));
    EXPECT_EQ(list.at(0).second, 9);
    EXPECT_EQ(list.at(1).first, table.flag);
    EXPECT_EQ(list.at(2).first, table.thumbsDark);
    EXPECT_EQ(list.at(2).second, 2);
    // The heart is neither repeated nor added again with the defaults; the
    // plain thumbs-up default is another emoji than its dark variant.
    EXPECT_EQ(codesOf(list).count(0x2764), 1);
    EXPECT_EQ(list.size(), 3 + 33);
    EXPECT_TRUE(codesOf(list).contains(utf16(0x1F44D)));
}
