// The emoji table and its lookups, checked against Unicode's own emoji list
// (emoji-test.txt of the unicode-data package) and the table's fixed layout.
#include "gui/text/emoji.h"
#include "style/style_screen.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

namespace {

// Points above 0xFFFF become a surrogate pair, so lengths in these tests count UTF-16 units:
// text({0x1F600}) has size 2, and text({0x270C, 0x1F3FB}) has size 3. No joiner or selector is
// added; a test spells out each one.
QString text(std::initializer_list<uint> points) {
    QString result;
    for (uint point : points) {
        result.append(QString::fromUcs4(&point, 1));
    }
    return result;
}

// Gives the 32-bit form that the table's codes use. A point of one unit keeps its value, as 0x270C
// does, while a surrogate pair has its high half in the upper 16 bits: 0x1F1E6 becomes 0xD83CDDE6.
quint32 packed(uint point) {
    return emojiPackedPoint(point);
}

// The index is not checked, so it has to lie within the table. The result is the address of the
// row, and the tests compare such addresses, which means they check identity and not equal fields.
EmojiPtr entry(int index) {
    return emojiTable() + index;
}

// The joined sequences fill rows 1018 to 1036, so k runs from 0 to 18. Row 1018 + k has the code
// 0xFFFF0000 + k.
EmojiPtr sequence(int k) {
    return entry(1018 + k);
}

// The lookup can also answer nullptr, or EmojiPairSentinel for a single flag letter, so a test
// that reads fields through the result has to pass a point the table holds as a single emoji.
EmojiPtr single(uint point) {
    return emojiFromCode(packed(point));
}

// Tones run from 0 to 4, and the five modifiers have consecutive packed values. 0x1F3FB is tone 0,
// 0x1F3FD tone 2, and tone 4 equals EmojiModifierLast.
EmojiPtr variant(uint point, int tone) {
    return emojiWithColour(single(point), EmojiModifierFirst + tone);
}

struct Found {
    EmojiPtr emoji = nullptr;
    // Still -1 after a scan that finds nothing, which is how the cases check that emojiAtText
    // leaves the length alone on failure.
    int length = -1;
};

// Passes the text as a half-open range, so the end pointer is one past the last unit and the scan
// has to stay before it.
Found scan(const QString &units) {
    Found found;
    found.emoji = emojiAtText(units.constData(), units.constData() + units.size(), &found.length);
    return found;
}

class EmojiTest : public ::testing::Test {
protected:
    // The scale and the retina flag are global and one test changes them, so they are set anew for
    // each test, before the table is built.
    void SetUp() override {
        setInterfaceScale(1);
        retinaFlag = false;
        buildEmojiTable();
    }
};

// Each of these points takes two UTF-16 units, which matters when the expected lengths below are
// added up.
constexpr uint Man = 0x1F468, Woman = 0x1F469, Girl = 0x1F467, Boy = 0x1F466, Kiss = 0x1F48B;
// The joiner, the selector and the keycap mark take one unit each, the tone modifier two.
constexpr uint Zwj = 0x200D, Vs = 0xFE0F, Keycap = 0x20E3, Light = 0x1F3FB;

TEST_F(EmojiTest, TableRowsSitWhereCallersAndStoredCodesExpectThem) {
    struct Row {
        int index;
        EmojiEntry fields;
    };
    // Each row gives x, y, code, code2, len, postfix and colour. Rows 50 and 1037 show how tones
    // are linked: the low half of 0xFFFF040D is 0x040D, or 1037, the row of the first toned
    // variant. That variant keeps the code 0x261D, is two units longer and holds the modifier
    // 0xD83CDFFB as its colour.
    const Row rows[] = {
        {0, {4, 32, 0xA9, 0, 1, 0, 0}},
        {50, {5, 4, 0x261D, 0, 1, 0xFE0F, 0xFFFF040D}},
        {163, {25, 31, 0x2320E3, 0, 2, 0, 0}},
        {175, {3, 33, 0xD83CDC04, 0, 2, 0xFE0F, 0}},
        {1018, {36, 10, 0xFFFF0000, 0, 8, 0, 0}},
        {1036, {9, 33, 0xFFFF0012, 0, 5, 0, 0}},
        {1037, {6, 4, 0x261D, 0, 3, 0xFE0F, 0xD83CDFFB}},
        {1067, {2, 34, 0xD83CDDE6, 0xD83CDDE9, 4, 0, 0}},
        {1603, {12, 5, 0xD83EDD18, 0, 4, 0, 0xD83CDFFF}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.index);
        const EmojiEntry &e = *entry(row.index);
        EXPECT_EQ(e.x, row.fields.x);
        EXPECT_EQ(e.y, row.fields.y);
        EXPECT_EQ(e.code, row.fields.code);
        EXPECT_EQ(e.code2, row.fields.code2);
        EXPECT_EQ(e.len, row.fields.len);
        EXPECT_EQ(e.postfix, row.fields.postfix);
        EXPECT_EQ(e.colour, row.fields.colour);
    }
    // The first cells of People and of Symbols & Flags.
    EXPECT_EQ(single(0x1F600)->y * 40 + single(0x1F600)->x, 0);
    // Column 8 of row 27 is cell 27 * 40 + 8 = 1088. That is the number of cells before this pack:
    // 768 emoji of the six earlier packs and the 320 toned variants among them.
    EXPECT_EQ(single(0x2764)->x, 8);
    EXPECT_EQ(single(0x2764)->y, 27);
    // The ends of the parts.
    EXPECT_EQ(entry(162)->code, 0x3299u);
    // Row 1313 ends the flags, which start at row 1067, so there are 247 of them.
    EXPECT_EQ(entry(1313)->code, packed(0x1F1FF));
    EXPECT_EQ(entry(1313)->code2, packed(0x1F1FC));
    EXPECT_EQ(entry(1017)->code, packed(0x1F9C0));
}

TEST_F(EmojiTest, PartsAreOrderedVariantsFollowTheirBasesAndCellsAreDistinct) {
    // Checks rows from up to, but not including, to. It returns the first row that does not come
    // after its predecessor, or -1. The comparison is strict, so a duplicate key counts as out of
    // order too.
    auto ascending = [](int from, int to) {
        for (int i = from + 1; i < to; ++i) {
            // The first code takes the upper 32 bits and code2 the lower, so flags with the same
            // first letter are ordered by their second.
            const auto key = [](EmojiPtr e) { return (quint64(e->code) << 32) | e->code2; };
            if (key(entry(i - 1)) >= key(entry(i))) {
                return i;
            }
        }
        return -1;
    };
    // The four ranges are the one-unit emoji, the keycaps, the surrogate pairs and the flags. The
    // toned rows, 1037 to 1066 and from 1314 on, are left out because five neighbours share one
    // code there and a strict order cannot hold.
    EXPECT_EQ(ascending(0, 163), -1);
    EXPECT_EQ(ascending(163, 175), -1);
    EXPECT_EQ(ascending(175, 1018), -1);
    EXPECT_EQ(ascending(1067, 1314), -1);
    int bases = 0, postfixed = 0;
    QSet<int> cells;
    for (int i = 0; i < EmojiCount; ++i) {
        const EmojiEntry &e = *entry(i);
        cells.insert(e.y * EmojiSheetColumns + e.x);
        // The comparison adds 1 for each row that carries the selector, toned variants included.
        postfixed += e.postfix == 0xFE0F;
        // Only bases with tones pass. An emoji without tones has colour 0, and a toned variant has
        // its own modifier there, such as 0xD83CDFFB.
        if (e.colour < EmojiColourBase) {
            continue;
        }
        ++bases;
        // The low 16 bits are the table index of the first variant; the other four follow it
        // directly. For 0xFFFF040D they are rows 1037 to 1041.
        const int first = int(e.colour & 0xFFFF);
        for (int tone = 0; tone < 5; ++tone) {
            SCOPED_TRACE(i);
            const EmojiEntry &v = *entry(first + tone);
            EXPECT_EQ(v.code, e.code);
            EXPECT_EQ(v.code2, 0u);
            EXPECT_EQ(v.postfix, e.postfix);
            // The modifier is a surrogate pair, so a one-unit base such as 0x261D has variants of
            // length 3, and a two-unit base has variants of length 4.
            EXPECT_EQ(v.len, e.len + 2);
            EXPECT_EQ(v.colour, EmojiModifierFirst + tone);
            // The panel shows a base and then its five tones.
            EXPECT_EQ(v.y * 40 + v.x, e.y * 40 + e.x + 1 + tone);
        }
        // Variants of one-unit bases lie before the flags and those of two-unit bases after them.
        // That gives 30 rows for 6 bases and 290 rows for 58, which together make the 64 counted
        // below.
        EXPECT_TRUE((i < 163 && first >= 1037 && first < 1067) || (i >= 175 && first >= 1314));
    }
    EXPECT_EQ(bases, 64);
    EXPECT_EQ(postfixed, 101);
    // As many distinct cells as entries, with the highest one less than the count, means that the
    // sheet is filled from its first cell without a gap.
    EXPECT_EQ(cells.size(), EmojiCount);
    EXPECT_EQ(*std::max_element(cells.begin(), cells.end()), EmojiCount - 1);
}

TEST_F(EmojiTest, CodesFindBaseEntriesOnly) {
    EXPECT_EQ(emojiFromCode(0xA9), entry(0));
    // A keycap's code has the typed character in the upper half and 0x20E3 in the lower, so 0x23,
    // the number sign, gives 0x2320E3. The same character with the selector in the lower half is
    // no code of the table.
    EXPECT_EQ(emojiFromCode(0x2320E3), entry(163));
    EXPECT_EQ(emojiFromCode(0x2A20E3), entry(164));
    EXPECT_EQ(emojiFromCode(0x3920E3)->code, 0x3920E3u);
    EXPECT_EQ(emojiFromCode(0x23FE0F), nullptr);
    EXPECT_EQ(emojiFromCode(0x41), nullptr);
    EXPECT_EQ(emojiFromCode(0xFFFF0000), sequence(0));
    EXPECT_EQ(emojiFromCode(0xFFFF0012), sequence(18));
    EXPECT_EQ(emojiFromCode(0xFFFF0013), nullptr);
    // A flag letter is not an emoji by itself. The sentinel tells the caller that a second letter
    // is needed, and emojiFromPair then looks up both.
    EXPECT_EQ(emojiFromCode(packed(0x1F1E6)), EmojiPairSentinel);
    EXPECT_EQ(emojiFromCode(packed(0x1F1FF)), EmojiPairSentinel);
    EXPECT_EQ(emojiFromCode(packed(0x1F3FB)), nullptr); // a modifier alone
    EXPECT_EQ(emojiFromCode(packed(0x1F9C1)), nullptr); // newer than the table
    EXPECT_EQ(emojiFromPair(packed(0x1F1E8), packed(0x1F1F3))->code2, packed(0x1F1F3));
    EXPECT_EQ(emojiFromPair(packed(0x1F1E6), packed(0x1F1E6)), nullptr);
    EXPECT_EQ(emojiFromPair(packed(0x1F1E6), packed(0x1F1E8)), nullptr); // Ascension is left out

    // A null emoji stays null, and a base comes back unchanged when it has no tones or when the
    // second argument is not a tone modifier.
    EXPECT_EQ(emojiWithColour(nullptr, EmojiModifierFirst), nullptr);
    EXPECT_EQ(emojiWithColour(single(0x1F600), EmojiModifierFirst), single(0x1F600));
    EXPECT_EQ(emojiWithColour(single(0x270C), packed(0x1F600)), single(0x270C));
    EXPECT_EQ(emojiWithColour(single(0x270C), EmojiModifierLast)->colour, EmojiModifierLast);
    // A variant keeps the code of its base, so a lookup by that code finds the base and the tone
    // has to be applied afterwards.
    EXPECT_EQ(emojiWithColour(single(0x270C), EmojiModifierLast)->code, 0x270Cu);
}

TEST_F(EmojiTest, EmojiAtTextCoversSelectorsTonesKeycapsFlagsAndSequences) {
    const QString family = text({Man, Zwj, Woman, Zwj, Girl});
    struct Case {
        const char *what;
        QString units;
        EmojiPtr emoji;
        // Counted in UTF-16 units from the start of the text, with any selectors that were taken;
        // -1 where nothing is found.
        int length;
    };
    // Lengths can be added up from the parts. The three-person family is 2 + 1 + 2 + 1 + 2 = 8,
    // and a joiner and a boy make it 11. A selector, a tone and a second selector after 0x270C
    // give 1 + 1 + 2 + 1 = 5. Where a longer form does not complete, the scan falls back to the
    // longest that did: the family of three, or only its first person. A keycap or a flag has no
    // shorter form, so an incomplete one finds nothing.
    const Case cases[] = {
        {"keycap with selector", text({'#', Vs, Keycap}), entry(163), 3},
        {"keycap with selector then another", text({'#', Vs, Keycap, Vs}), entry(163), 3},
        {"keycap", text({'#', Keycap}), entry(163), 2},
        {"keycap then selector", text({'#', Keycap, Vs}), entry(163), 3},
        {"number sign alone", text({'#'}), nullptr, -1},
        {"number sign and selector", text({'#', Vs}), nullptr, -1},
        {"digit keycap", text({'7', Vs, Keycap}), emojiFromCode(0x3720E3), 3},
        {"flag", text({0x1F1E8, 0x1F1F3}), emojiFromPair(packed(0x1F1E8), packed(0x1F1F3)), 4},
        {"flag then selector", text({0x1F1E8, 0x1F1F3, Vs}), emojiFromPair(packed(0x1F1E8), packed(0x1F1F3)), 5},
        {"letter at the end", text({0x1F1E8}), nullptr, -1},
        {"letter and one unit", text({0x1F1E8, 'a'}), nullptr, -1},
        {"letter and half a letter", text({0x1F1E8}) + QChar(0xD83C), nullptr, -1},
        {"letters of no flag", text({0x1F1E6, 0x1F1E6}), nullptr, -1},
        {"toned", text({0x270C, Light}), variant(0x270C, 0), 3},
        {"selector then tone", text({0x270C, Vs, Light}), variant(0x270C, 0), 4},
        {"selector, tone, selector", text({0x270C, Vs, Light, Vs}), variant(0x270C, 0), 5},
        {"pair base with tone and selector", text({0x1F44D, 0x1F3FD, Vs}), variant(0x1F44D, 2), 5},
        {"tone after an emoji without tones", text({0x1F600, Light}), single(0x1F600), 2},
        {"non-tone pair after a toned base", text({0x270C, 0x1F600}), single(0x270C), 1},
        {"tone alone", text({Light}), nullptr, -1},
        {"one unit", text({0xA9}), entry(0), 1},
        {"one unit with selector", text({0x261D, Vs}), single(0x261D), 2},
        {"pair", text({0x1F600}), single(0x1F600), 2},
        {"lone high surrogate", QString(QChar(0xD83D)), nullptr, -1},
        {"high surrogate before a letter", QString(QChar(0xD83D)) + 'a', nullptr, -1},
        {"lone low surrogate", QString(QChar(0xDE00)), nullptr, -1},
        {"plain letter", QStringLiteral("a"), nullptr, -1},
        {"three-person family", family, sequence(0), 8},
        {"four-person family", family + text({Zwj, Boy}), sequence(1), 11},
        {"family and a fourth that makes none", family + text({Zwj, Man}), sequence(0), 8},
        {"family cut inside the fourth", family + text({Zwj}) + QChar(0xD83D), sequence(0), 8},
        {"no such family", text({Man, Zwj, Woman, Zwj, Boy}), single(Man), 2},
        {"couple", text({Woman, Zwj, 0x2764, Vs, Zwj, Woman}), sequence(14), 8},
        {"kiss", text({Man, Zwj, 0x2764, Vs, Zwj, Kiss, Zwj, Man}), sequence(17), 11},
        {"heart without its selector", text({Woman, Zwj, 0x2764, Zwj, Woman}), single(Woman), 2},
        {"woman, heart, man", text({Woman, Zwj, 0x2764, Vs, Zwj, Man}), single(Woman), 2},
        {"eye in speech bubble", text({0x1F441, Zwj, 0x1F5E8}), sequence(18), 5},
        {"eye and more", text({0x1F441, Zwj, 0x1F5E8, Zwj, Man}), sequence(18), 5},
        {"eye alone", text({0x1F441, Zwj}), single(0x1F441), 2},
        {"toned man before a joiner", text({Man, Light, Zwj, Woman}), variant(Man, 0), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Found found = scan(c.units);
        EXPECT_EQ(found.emoji, c.emoji);
        EXPECT_EQ(found.length, c.length);
    }
    // An empty range finds nothing and reads nothing.
    int untouched = -7;
    EXPECT_EQ(emojiAtText(family.constData(), family.constData(), &untouched), nullptr);
    // The length is written only when an emoji is found, so a caller may rely on its old value
    // after a failure.
    EXPECT_EQ(untouched, -7);
}

// Each emoji of Unicode's list that the table holds is found whole, in each
// form the list gives (with and without selectors); the others are never
// taken whole. Together the list reaches every entry of the table.
TEST_F(EmojiTest, EmojiAtTextFindsEveryEmojiOfUnicodesListThatTheTableHolds) {
    QFile file(QStringLiteral("/usr/share/unicode/emoji/emoji-test.txt"));
    // An assertion, because without the list the loop would have nothing to check.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << "unicode-data is not installed";
    // The lazy first group leaves the padding before the semicolon to the pattern after it.
    // Comment lines and lines with the status "component", such as the bare tone modifiers, do not
    // match and are skipped.
    const QRegularExpression line(QStringLiteral("^([0-9A-F ]+?)\\s*;\\s*(fully-qualified|minimally-qualified|unqualified)"));
    // Forms compared without selectors, but for the heart's inside a
    // sequence, which the table's sequences are written with.
    auto form = [](QString units) {
        const bool joined = units.contains(QChar(Zwj));
        for (int i = units.size() - 1; i >= 0; --i) {
            if (units[i] == QChar(Vs) && !(joined && i > 0 && units[i - 1] == QChar(0x2764))) {
                units.remove(i, 1);
            }
        }
        return units;
    };
    // Maps the reduced text of each entry to its row. Two entries with the same reduced text would
    // overwrite each other here, and the final count of reached entries would then fall short.
    std::map<QString, EmojiPtr> held;
    for (int i = 0; i < EmojiCount; ++i) {
        held[form(emojiText(entry(i)))] = entry(i);
    }
    QSet<EmojiPtr> reached;
    int lines = 0, taken = 0;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const auto match = line.match(in.readLine());
        if (!match.hasMatch()) {
            continue;
        }
        ++lines;
        SCOPED_TRACE(match.captured(1).toStdString());
        QString units;
        for (const QString &hex : match.captured(1).split(' ', Qt::SkipEmptyParts)) {
            // Turns each hexadecimal point into its UTF-16 units, so the text is as long as the
            // scan should report.
            units += text({hex.toUInt(nullptr, 16)});
        }
        const auto it = held.find(form(units));
        // A selector before a joiner (other than the heart's) ends the emoji
        // there: the table's sequences are not written with it.
        const bool selectorEndsIt = units.contains(text({Vs, Zwj})) && !units.contains(text({0x2764, Vs, Zwj}));
        // The letter after the emoji shows that the scan stops at the emoji's end and not merely
        // at the end of the range.
        const Found found = scan(units + QStringLiteral("x"));
        if (it != held.end() && !selectorEndsIt) {
            EXPECT_EQ(found.emoji, it->second);
            EXPECT_EQ(found.length, units.size());
            reached.insert(found.emoji);
            // Counts lines and not emoji. An emoji listed with and without its selector adds two,
            // which is why the total exceeds the number of entries.
            ++taken;
        } else if (found.emoji) {
            // An emoji the table lacks may still begin with one it holds, such as a joined form
            // that starts with a woman. Finding that beginning is right as long as it is shorter
            // than the whole.
            EXPECT_LT(found.length, units.size()) << "a newer emoji taken whole";
        }
    }
    EXPECT_GT(lines, 4000);
    EXPECT_GT(taken, 1604);
    // Only distinct rows count here, so toned variants, flags and sequences must each have been
    // found at least once.
    EXPECT_EQ(reached.size(), EmojiCount);
}

// A round trip: the text written for an entry has to lead back to the same row and be consumed
// entirely, so the writing and the scanning side must agree on selectors and joiners.
TEST_F(EmojiTest, EveryEntrysOwnTextFindsItAgain) {
    for (int i = 0; i < EmojiCount; ++i) {
        SCOPED_TRACE(i);
        const QString units = emojiText(entry(i));
        const Found found = scan(units);
        EXPECT_EQ(found.emoji, entry(i));
        EXPECT_EQ(found.length, units.size());
    }
    // Neither null nor the sentinel stands for an emoji with a text, so both give an empty string.
    EXPECT_EQ(emojiText(nullptr), QString());
    EXPECT_EQ(emojiText(EmojiPairSentinel), QString());
}

TEST_F(EmojiTest, SequenceTextsJoinTheirElements) {
    EXPECT_EQ(emojiSequenceText(0), text({Man, Zwj, Woman, Zwj, Girl}));
    EXPECT_EQ(emojiSequenceText(16), text({Woman, Zwj, 0x2764, Vs, Zwj, Kiss, Zwj, Woman}));
    EXPECT_EQ(emojiSequenceText(18), text({0x1F441, Zwj, 0x1F5E8}));
    for (int k = 0; k < EmojiSequenceCount; ++k) {
        // The len field of the table and the text are kept separately, so a change to one sequence
        // has to be made in both.
        EXPECT_EQ(emojiSequenceText(k).size(), sequence(k)->len) << k;
    }
    // Valid numbers are 0 to 18; one past the end and a negative number both give an empty text.
    EXPECT_EQ(emojiSequenceText(19), QString());
    EXPECT_EQ(emojiSequenceText(-1), QString());
}

TEST_F(EmojiTest, SmileysAreMatchedExactlyAndLongestFirst) {
    const std::map<std::string, uint> vocabulary = {
        {"3(", 0x1F614},   {"3-)", 0x1F60C},      {"8-)", 0x1F60D},    {"8o", 0x1F632},    {"8|", 0x1F633},
        {":'(", 0x1F622},  {":((", 0x1F629},      {":-(", 0x1F61E},    {":-)", 0x1F60A},   {":-*", 0x1F61A},
        {":-D", 0x1F603},  {":-p", 0x1F60B},      {":X", 0x1F637},     {":]", 0x1F60F},    {":_(", 0x1F62D},
        {":dislike:", 0x1F44E}, {":grin:", 0x1F601}, {":joy:", 0x1F602}, {":kiss:", 0x1F48B}, {":like:", 0x1F44D},
        {":o", 0x1F628},   {":ok:", 0x1F44C},     {":up:", 0x261D},    {":v:", 0x270C},    {":|", 0x1F610},
        {";-)", 0x1F609},  {";-P", 0x1F61C},      {";o", 0x1F630},     {"<3", 0x2764},     {">(", 0x1F620},
        {">((", 0x1F621},  {"B-)", 0x1F60E},      {"O:)", 0x1F607},    {"xD", 0x1F606},    {"}:)", 0x1F608},
    };
    // A map silently drops a repeated key from its initializer, so the size also shows that no
    // smiley was listed twice.
    ASSERT_EQ(vocabulary.size(), 35u);
    // Sets the length only on success and hands the code pointer straight through, so the callers
    // can see that a failed match writes to neither.
    auto smiley = [](const QString &units, int *length, quint32 *code) {
        const QChar *end = nullptr;
        const bool found = emojiFromText(units.constData(), units.constData() + units.size(), &end, code);
        if (found) {
            *length = int(end - units.constData());
        }
        return found;
    };
    for (const auto &[written, point] : vocabulary) {
        SCOPED_TRACE(written);
        int length = 0;
        quint32 code = 0;
        // The text goes on after the smiley, so the reported length shows where the match itself
        // ended.
        ASSERT_TRUE(smiley(QString::fromStdString(written) + QStringLiteral(" then"), &length, &code));
        EXPECT_EQ(length, int(written.size()));
        EXPECT_EQ(code, packed(point));
        EXPECT_NE(emojiFromCode(code), nullptr);
    }
    struct Case {
        const char *units;
        int length; // 0: no smiley
        uint point;
    };
    // The longest match wins, so ">((" is taken whole and not as ">(". ":okay" has no closing
    // colon for ":ok:", which leaves ":o" with length 2. Case matters: "xD" is a smiley and "XD"
    // is not. A match has to begin at the first unit, so a leading space prevents it.
    const Case cases[] = {
        {":okay", 2, 0x1F628}, {":ok", 2, 0x1F628}, {">((", 3, 0x1F621}, {">(x", 2, 0x1F620},
        {":OK:", 0, 0},        {"XD", 0, 0},        {":-P", 0, 0},       {":-", 0, 0},
        {"", 0, 0},            {" :-)", 0, 0},      {":dislike", 0, 0},  {"}:", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        int length = -1;
        quint32 code = 77;
        EXPECT_EQ(smiley(QString::fromLatin1(c.units), &length, &code), c.length > 0);
        EXPECT_EQ(length, c.length > 0 ? c.length : -1);
        EXPECT_EQ(code, c.length > 0 ? packed(c.point) : 77u);
    }
    // The range ends the smiley: ":ok:" cut before its last colon is ":o".
    const QString cut = QStringLiteral(":ok:");
    const QChar *end = nullptr;
    quint32 code = 0;
    // The string still has its last colon after the given end, so a match of length 4 here would
    // mean that the range was overrun.
    ASSERT_TRUE(emojiFromText(cut.constData(), cut.constData() + 3, &end, &code));
    EXPECT_EQ(end - cut.constData(), 2);
}

TEST_F(EmojiTest, TabsHoldThePacksInPanelOrderAndTheRecentList) {
    // The counts leave out toned variants and add up to 1284, which is the 1604 entries less 64 *
    // 5 = 320 tones.
    const int counts[] = {204, 147, 67, 57, 115, 178, 516};
    const uint firsts[] = {0x1F600, 0x1F436, 0x1F34F, 0x26BD, 0x1F697, 0x231A, 0x2764};
    QSet<EmojiPtr> seen;
    int cell = 0;
    for (int pack = 0; pack < 7; ++pack) {
        SCOPED_TRACE(pack);
        const QVector<EmojiPtr> contents = emojiTabContents(pack);
        // The two functions number differently: the count takes a tab, with 0 for the recent list,
        // and the contents take a pack, with -1 for it. Pack 0 is therefore tab 1.
        EXPECT_EQ(emojiTabCount(pack + 1), counts[pack]);
        // An assertion, since front() on an empty list is undefined.
        ASSERT_EQ(contents.size(), counts[pack]);
        EXPECT_EQ(contents.front(), single(firsts[pack]));
        for (EmojiPtr emoji : contents) {
            seen.insert(emoji);
            // The sheet holds the packs' emoji in this order, each followed
            // by its tones.
            EXPECT_EQ(emoji->y * 40 + emoji->x, cell);
            // A base with tones takes six cells, its own and five for the variants; any other
            // emoji takes one.
            cell += emoji->colour >= EmojiColourBase ? 6 : 1;
        }
        // Both calls have to return the same shared data, so a pack is not built again each time
        // it is asked for.
        EXPECT_TRUE(contents.isSharedWith(emojiTabContents(pack)));
    }
    // The number of distinct emoji equals the sum of the counts, so no emoji is in two packs.
    EXPECT_EQ(seen.size(), EmojiCount - 320);
    EXPECT_EQ(cell, EmojiCount);
    const QVector<EmojiPtr> symbols = emojiTabContents(6);
    // The flags close the last pack; a second code is what sets them apart from its other emoji.
    EXPECT_TRUE(std::all_of(symbols.end() - 247, symbols.end(), [](EmojiPtr e) { return e->code2 != 0; }));
    EXPECT_TRUE(emojiTabContents(0).contains(sequence(0)));
    EXPECT_TRUE(symbols.contains(sequence(18)));

    EXPECT_EQ(emojiTabCount(0), 0);
    EXPECT_TRUE(emojiTabContents(-1).isEmpty());
    // Without this hook the recent list is empty. The hooks are global and SetUp does not reset
    // them, so the test clears this one at its end.
    emojiHooks().recentEmoji = [] { return QVector<EmojiPtr>{single(0x1F602), single(0x2764)}; };
    EXPECT_EQ(emojiTabCount(0), 2);
    EXPECT_EQ(emojiTabContents(-1), (QVector<EmojiPtr>{single(0x1F602), single(0x2764)}));
    // A pack number past the last one gives the recent list as well.
    EXPECT_EQ(emojiTabContents(7).size(), 2);
    emojiHooks().recentEmoji = nullptr;
}

TEST_F(EmojiTest, SettingsDefaultToReplacingSmileysWithoutPickedTones) {
    EXPECT_TRUE(replaceSmileysEnabled());
    // With no hook set, a base that has tones is still returned without one.
    EXPECT_EQ(emojiWithPickedColour(single(0x1F44D)), single(0x1F44D));
    emojiHooks().replaceSmileys = [] { return false; };
    emojiHooks().pickedVariant = [](EmojiPtr base) { return emojiWithColour(base, EmojiModifierLast); };
    EXPECT_FALSE(replaceSmileysEnabled());
    EXPECT_EQ(emojiWithPickedColour(single(0x1F44D)), variant(0x1F44D, 4));
    EXPECT_EQ(emojiWithPickedColour(single(0x1F600)), single(0x1F600));
    EXPECT_EQ(emojiWithPickedColour(nullptr), nullptr);
    // Puts back the defaults, so that the two lambdas do not carry over into later tests.
    emojiHooks() = EmojiHooks();
}

TEST_F(EmojiTest, SizeAndSheetFollowTheInterfaceScale) {
    struct Case {
        int scale;
        bool retina;
        int index;
        int size;
        int largeSize;
        const char *largeSheet;
    };
    // Retina at scale 1 has to give the same index, size and sheet as scale 4 without it.
    const Case cases[] = {
        {1, false, 0, 18, 22, ":/gui/art/emoji_125x.webp"},
        {2, false, 1, 22, 27, ":/gui/art/emoji_150x.webp"},
        {3, false, 2, 27, 36, ":/gui/art/emoji_200x.webp"},
        {4, false, 3, 36, 45, ":/gui/art/emoji_250x.webp"},
        {1, true, 3, 36, 45, ":/gui/art/emoji_250x.webp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        setInterfaceScale(c.scale);
        retinaFlag = c.retina;
        buildEmojiTable();
        EXPECT_EQ(emojiScaleIndex, c.index);
        EXPECT_EQ(emojiSize, c.size);
        EXPECT_EQ(emojiSheetName, QString::fromLatin1(emojiSheetNames[c.index]));
        // The larger size is taken one index further on, so both arrays need an element beyond the
        // highest scale index: index 3 reads element 4.
        EXPECT_EQ(emojiSizes[emojiScaleIndex + 1], c.largeSize);
        EXPECT_STREQ(emojiSheetNames[emojiScaleIndex + 1], c.largeSheet);
    }
    retinaFlag = false;
    setInterfaceScale(1);
}

} // namespace
