// Preparing message texts for sending: cleaning with entity shifts, trimming,
// cutting into parts, and search keys.
#include "gui/text/emoji.h"
#include "gui/text/message_text.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Writes each entity as type:offset'covered text', joined by spaces, so one string comparison
// checks type, position and length together. The type is the bare enum number: "6:3'bold'" is
// EntityBold at offset 3, and renumbering the enum would change the expected strings.
QString spans(const QString &text, const TextEntities &entities) {
    QStringList parts;
    for (const TextEntity &e : entities) {
        parts.append(QStringLiteral("%1:%2'%3'").arg(e.type).arg(e.offset).arg(text.mid(e.offset, e.length)));
    }
    return parts.join(QLatin1Char(' '));
}

// Text and entities are rewritten in place, together. A tab grows to two spaces, so in "x\ty z" an
// entity of length 3 ends up with length 4. A dropped carriage return shrinks the entity around it
// from 6 to 5. Control characters are swapped one for one and shift nothing.
TEST(MessageText, CleaningShiftsEntitiesOverTabsAndCarriageReturns) {
    struct Case {
        const char *name;
        QString text;
        TextEntities entities;
        QString cleaned;
        QString after;
    } cases[] = {
        {"a tab before an entity", "a\tbold", {{EntityBold, 2, 4, {}}}, "a  bold", "6:3'bold'"},
        {"a tab inside an entity widens it", "x\ty z", {{EntityItalic, 0, 3, {}}}, "x  y z", "7:0'x  y'"},
        {"a carriage return before", "a\r\nbold", {{EntityBold, 3, 4, {}}}, "a\nbold", "6:2'bold'"},
        {"a carriage return inside", "ab\r\ncd", {{EntityCode, 0, 6, {}}}, "ab\ncd", "8:0'ab\ncd'"},
        {"controls become spaces", QStringLiteral("a\u0001b\u2028c\u0333"), {}, "a b c ", ""},
        {"an entity past the end is held at the end", "ab", {{EntityUrl, 1, 50, {}}}, "ab", "0:1'b'"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        cleanMessageText(c.text, c.entities);
        EXPECT_EQ(c.text, c.cleaned);
        EXPECT_EQ(spans(c.text, c.entities), c.after);
    }
}

TEST(MessageText, TrimmingMovesEntities) {
    QString blank = QStringLiteral("  \n ");
    TextEntities blankEntities = {{EntityBold, 0, 2, {}}};
    trimMessageText(blank, blankEntities);
    EXPECT_TRUE(blank.isEmpty());
    EXPECT_TRUE(blankEntities.empty());

    QString text = QStringLiteral(" abc ");
    // The bold entity covers the leading space and the a, so it keeps one character at 0. The
    // italic one covers the c and the trailing space and keeps the c at 3 - 1 = 2. The empty code
    // entity at the old end is pulled back to the new end, 3, and not removed.
    TextEntities entities = {{EntityBold, 0, 2, {}}, {EntityItalic, 3, 2, {}}, {EntityCode, 5, 0, {}}};
    trimMessageText(text, entities);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(spans(text, entities), "6:0'a' 7:2'c' 8:3''");
}

TEST(MessageText, PreparedTextFindsEntitiesAfterCleaning) {
    TextEntities entities;
    // The offset must count in the returned text. The address starts at 6 in the raw string, at 7
    // once the tab is two spaces, and at 5 after the two leading spaces are trimmed.
    const QString text = entitiesInText(QStringLiteral("  see\texample.com\r\n"), RichTextMentions, entities);
    EXPECT_EQ(text, "see  example.com");
    EXPECT_EQ(spans(text, entities), "0:5'example.com'");
}

struct Split {
    QStringList parts;
    std::vector<TextEntities> entities;
};

// Takes copies because splitMessageText eats the front of the text and shifts the remaining
// entities on each call, returning false once nothing is left. The two lists of the result run in
// parallel: entities[i] has offsets into parts[i]. The same output variables serve every round, so
// a call has to replace what they held.
Split splitAll(QString text, TextEntities entities = {}) {
    Split result;
    QString part;
    TextEntities partEntities;
    while (splitMessageText(text, entities, part, partEntities)) {
        result.parts.append(part);
        result.entities.push_back(partEntities);
    }
    return result;
}

TEST(MessageText, LongTextsSplitAtTheBestPlace) {
    const Split plain = splitAll(QString(5000, QLatin1Char('a')));
    ASSERT_EQ(plain.parts.size(), 2);
    EXPECT_EQ(plain.parts[0].size(), 4096);
    EXPECT_EQ(plain.parts[1].size(), 904);

    // The cut falls before the space, which then opens the second part: 3000 characters, then
    // 3001. Nothing is trimmed at the cut.
    const Split space = splitAll(QString(3000, 'a') + " " + QString(3000, 'b'));
    ASSERT_EQ(space.parts.size(), 2);
    EXPECT_EQ(space.parts[0], QString(3000, 'a'));
    EXPECT_EQ(space.parts[1], " " + QString(3000, 'b'));

    // Two newlines are the best place even when a space comes later.
    const Split paragraphs = splitAll(QString(3000, 'a') + "\n\n" + QString(500, 'b') + ". " + QString(3000, 'c'));
    // Both breaks are within reach of the 4096 limit, the newlines at 3000 and the full stop at
    // 3502, so this checks their rating and not just their position.
    ASSERT_EQ(paragraphs.parts.size(), 2);
    EXPECT_EQ(paragraphs.parts[0], QString(3000, 'a'));

    // A pair of surrogates counts once and is never cut.
    const QString pair = QStringLiteral("\U0001F600");
    const Split pairs = splitAll(pair.repeated(4100));
    ASSERT_EQ(pairs.parts.size(), 2);
    // The limit counts 4096 pairs, which is 8192 QChars. The other 4 pairs go to the second part.
    EXPECT_EQ(pairs.parts[0].size(), 2 * 4096);

    EXPECT_EQ(splitAll(QStringLiteral("short")).parts, QStringList{"short"});
    // An empty text gives no parts at all, not one empty part.
    EXPECT_TRUE(splitAll(QString()).parts.isEmpty());
}

TEST(MessageText, SplittingCarriesEntities) {
    // A code span across the cut is split, a link across it dropped, later
    // entities move.
    const QString text = QString(3000, 'a') + QString(2000, 'b');
    // With the cut at 4096, the code span 2000 to 4200 becomes 2096 characters in the first part
    // and 104 at offset 0 in the second. The italic entity moves from 4500 to 404.
    const Split code = splitAll(text, {{EntityBold, 10, 5, {}}, {EntityCode, 2000, 2200, {}}, {EntityItalic, 4500, 10, {}}});
    ASSERT_EQ(code.parts.size(), 2);
    const int cut = code.parts[0].size();
    EXPECT_EQ(cut, 4096);
    ASSERT_EQ(code.entities[0].size(), 2u);
    EXPECT_EQ(code.entities[0][1].type, EntityCode);
    EXPECT_EQ(code.entities[0][1].length, cut - 2000);
    ASSERT_EQ(code.entities[1].size(), 2u);
    EXPECT_EQ(code.entities[1][0].offset, 0);
    EXPECT_EQ(code.entities[1][0].length, 4200 - cut);
    EXPECT_EQ(code.entities[1][1].offset, 4500 - cut);

    // The link runs from 2500 to the end of the text at 5000, so a cut at 4096 would fall inside
    // it. Cutting at its start leaves the first part without entities and the link whole at offset
    // 0 of the second.
    const Split link = splitAll(text, {{EntityUrl, 2500, 3000 - 2500 + 2000, {}}, {EntityBold, 4800, 5, {}}});
    ASSERT_EQ(link.parts.size(), 2);
    // Inside the link every place rates 0 but the first one outside it wins.
    EXPECT_EQ(link.parts[0].size(), 2500);
    EXPECT_TRUE(link.entities[0].empty());
    ASSERT_EQ(link.entities[1].size(), 2u);
    EXPECT_EQ(link.entities[1][0].offset, 0);
}

TEST(MessageText, SearchKeysFoldAccents) {
    struct Case {
        QString text;
        QString key;
    } cases[] = {
        {QStringLiteral(" Ärger "), "arger"},
        {QStringLiteral("Ａ１"), "a1"},
        {QStringLiteral("Crème Brûlée"), "creme brulee"},
        {QStringLiteral("e\u0301te\u0301"), "ete"},
        {QStringLiteral("Łódź"), "lodz"},
        {QStringLiteral("Привет"), QStringLiteral("привет")},
        {QStringLiteral("张三"), QStringLiteral("张三")},
        {QStringLiteral("\U0001D400x"), QStringLiteral("\U0001D400x")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(searchKeyOf(c.text), c.key) << c.text.toStdString();
    }
    // Accented letters fold straight to lower case, but full-width ones keep their case, so the
    // lower case in the key "a1" above is not this function's work alone. 0 means there is no
    // folding and the caller keeps the character as it is.
    EXPECT_EQ(foldedSearchChar(U'\u00C5'), U'a');
    EXPECT_EQ(foldedSearchChar(U'\uFF19'), U'9');
    EXPECT_EQ(foldedSearchChar(U'\uFF3A'), U'Z');
    EXPECT_EQ(foldedSearchChar(U'x'), 0u);
}

TEST(MessageText, WordSeparators) {
    for (QChar ch : QStringLiteral(" \n.,!?()[]{}<>@#$%^&*-+=/:;'\"`~|")) {
        EXPECT_TRUE(isWordSeparator(ch)) << ch.unicode();
    }
    // The underscore and the backslash count as parts of a word, as do letters outside ASCII.
    for (QChar ch : QStringLiteral("aZ09_\\\u00E9\u4E2D")) {
        EXPECT_FALSE(isWordSeparator(ch)) << ch.unicode();
    }
}

} // namespace

namespace {

class Smileys : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; the tests share the table.
    static void SetUpTestSuite() { buildEmojiTable(); }
};

// What matters is the smiley's own edge character. ":-)" has punctuation at both edges and is
// replaced even between letters, while "xD" has letters there and stays when a letter or a digit
// touches it.
TEST_F(Smileys, ReplacedUnlessGluedToWordsOrInsideEntities) {
    struct Case {
        const char *name;
        QString text;
        QString replaced;
    } cases[] = {
        {"after a space", "hi :-) there", QStringLiteral("hi \U0001F60A there")},
        {"at both ends", ":-)", QStringLiteral("\U0001F60A")},
        {"punctuation glued to letters", "a:-)b", QStringLiteral("a\U0001F60Ab")},
        {"letters glued to letters", "axDb", "axDb"},
        {"letters apart", "a xD b", QStringLiteral("a \U0001F606 b")},
        {"a digit before", "1xD", "1xD"},
        {"nothing to replace", "plain", "plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextEntities none;
        EXPECT_EQ(replaceTextSmileys(c.text, none), c.replaced);
    }
    // Entities after a smiley move with the shorter text; one over a smiley
    // keeps it.
    TextEntities entities = {{EntityCode, 0, 3, {}}, {EntityMention, 8, 4, {}}};
    // The second smiley shrinks from 3 QChars to the 2 of a surrogate pair, so the mention moves
    // from 8 to 7.
    const QString text = replaceTextSmileys(QStringLiteral(":-) :-) @bob"), entities);
    EXPECT_EQ(text, QStringLiteral(":-) \U0001F60A @bob"));
    EXPECT_EQ(spans(text, entities), "8:0':-)' 4:7'@bob'");
}

TEST_F(Smileys, EmojiSequencesAreNeverCut) {
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // The family is 8 QChars but 5 code points: three pairs held together by two joiners. After
    // 4094 letters the limit of 4096 code points falls right behind the first joiner, in the
    // middle of the sequence.
    QString text = QString(4094, QLatin1Char('a')) + family + "b";
    TextEntities entities;
    QString part;
    TextEntities partEntities;
    ASSERT_TRUE(splitMessageText(text, entities, part, partEntities));
    // Cutting before or after the whole sequence are both accepted; the rest left in text has to
    // match.
    EXPECT_TRUE(part.size() == 4094 || part.endsWith(family)) << part.size();
    EXPECT_TRUE(text.startsWith(family) || text == "b");
}

} // namespace
