// Parsing source strings into the visible text, blocks and links of a rich
// text: trimming, dropped characters, commands, entities and bracket tags.
#include "rich_text_fixture.h"

#include "gui/text/link_actions.h"
#include "gui/text/rich_text_reader.h"
#include "gui/text/text_commands.h"
#include "text_units.h"

namespace {

// A command is framed by TextCommand at both ends, so these three-unit strings can be joined to
// ordinary text. B also serves below as the opening half of a custom tag, with NoB as its closing
// half.
const QString B = units({TextCommand, CmdBold, TextCommand});
const QString NoB = units({TextCommand, CmdNoBold, TextCommand});

// With no flags a line feed is read as a space: "a\nb" gives "a b" in one block. Multi keeps it
// and puts a newline block between two text blocks.
constexpr int Plain = 0;
constexpr int Multi = RichTextMultiline;
// RichTextCommands is what makes command characters take effect. Links lacks it, so there the
// three units of a bold command between a and b come out as three spaces, and text from a peer
// cannot style itself.
constexpr int Rich = RichTextMultiline | RichTextCommands;
constexpr int Links = RichTextMultiline | RichTextLinks;
constexpr int All = Links | RichTextMentions | RichTextHashtags | RichTextBotCommands | RichTextMono;

using ParseTest = RichTextTest;

TEST_F(ParseTest, SourcesBecomeVisibleTextAndBlocks) {
    struct Case {
        const char *name;
        // What is dropped can take a neighbour with it: in a, U+202A, U+0301, b the diacritic goes
        // along with the character before it, leaving "ab" and not an accented a.
        QString source;
        int flags;
        // The text after trimming and replacement. Trimming at the front stops at a command, so
        // bold followed by " x " keeps its leading space but still loses the trailing one.
        QString visible;
        // The notation of describe(): T is text, N a newline, S a skip block and E an emoji, with
        // the shown characters in quotes. A number after + holds the style flags, which add up:
        // italic is 2, and underline begun inside it gives 6. A number after # is the link's index
        // counted from one, so a block without it has no link.
        QString blocks;
    } cases[] = {
        {"trimmed both ends", QStringLiteral(" \t hello \n"), Multi, "hello", "T'hello'"},
        {"line feed without multiline", "a\nb", Plain, "a b", "T'a b'"},
        {"line feed with multiline", "a\nb", Multi, "a\nb", "T'a' N T'b'"},
        {"the other line feed", QStringLiteral("a\u009Cb"), Multi, "a\nb", "T'a' N T'b'"},
        {"tab and other spaces become spaces", QStringLiteral("a\tb\u00A0c"), Plain, "a b c", "T'a b c'"},
        {"at most two diacritics", QStringLiteral("a\u0301\u0302\u0303b"), Plain, QStringLiteral("a\u0301\u0302b"),
         QStringLiteral("T'a\u0301\u0302b'")},
        {"a diacritic after a dropped character", QStringLiteral("a\u202A\u0301b"), Plain, "ab", "T'ab'"},
        {"lone surrogates and bad characters dropped",
         QStringLiteral("x") + QChar(0xD800) + "y" + QChar(0xDC00) + QStringLiteral("z\uFE00\u202A!"), Plain, "xyz!",
         "T'xyz!'"},
        {"the emoji selector kept", QStringLiteral("a\uFE0Fb"), Plain, QStringLiteral("a\uFE0Fb"),
         QStringLiteral("T'a\uFE0Fb'")},
        {"a surrogate pair kept", QStringLiteral("a\U00010348b"), Plain, QStringLiteral("a\U00010348b"),
         QStringLiteral("T'a\U00010348b'")},
        {"peer command characters are spaces", units({'a', TextCommand, CmdBold, TextCommand, 'b'}), Links, "a   b",
         "T'a   b'"},
        {"bold on and off", B + "bold" + NoB + " plain", Rich, "bold plain", "T'bold'+1 T' plain'"},
        {"bold twice is one block", B + "a" + B + "b", Rich, "ab", "T'ab'+1"},
        {"italic and underline",
         units({TextCommand, CmdItalic, TextCommand}) + "i" + units({TextCommand, CmdUnderline, TextCommand}) + "u",
         Rich, "iu", "T'i'+2 T'u'+6"},
        {"a colour only separates", units({TextCommand, CmdColor, 1, 2, 3, 255, TextCommand}) + "x", Rich, "x",
         "T'x'"},
        {"a colour of 256 is text", units({TextCommand, CmdColor, 256, 2, 3, 255, TextCommand}) + "x", Rich,
         units({' ', ' ', 256, ' ', ' ', 255, ' ', 'x'}), QString()},
        {"a cut command is text", units({'a', TextCommand, CmdLinkIndex, 5, 'b'}), Rich, "a   b", "T'a   b'"},
        {"trimming stops at a command", B + " x ", Rich, " x", "T' x'+1"},
        {"a skip block", "a" + skipBlockCommandText(20, 10), Rich, "a_", "T'a' S'_'"},
        {"a tilde run with the 13 px font", "a~~b", Plain, "a~~b", "T'a' T'~~'+8 T'b'"},
        {"a pre entity forces newlines", QStringLiteral("x ```code``` y"), All, "x\ncode\ny",
         "T'x' N T'code'+40 N T'y'"},
        {"inline code", QStringLiteral("a `b` c"), All, "a b c", "T'a ' T'b'+20 T' c'"},
        {"a url link", QStringLiteral("see example.com/page."), Links, "see example.com/page.",
         "T'see ' T'example.com/page'#1 T'.'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RichText text;
        // The two zeros stand where the limits test below passes 100 and 20, so these cases are
        // about reading the source and not about stopping early.
        text.setText(textFont(), c.source, {c.flags, 0, 0, DirectionAuto});
        EXPECT_EQ(text.text(), c.visible);
        // A null string means that the blocks are not compared. The colour command with 256 uses
        // this: its units fall back to text, spaces for the control values and the characters 256
        // and 255 themselves, and checking the visible text is enough.
        if (!c.blocks.isNull()) {
            EXPECT_EQ(describe(text), c.blocks);
        }
    }
}

TEST_F(ParseTest, LongAndLimitedSourcesStopQuietly) {
    // One unbroken word of 40000 letters exceeds the cap of 0x8000, which is 32768. The lower
    // bound of 0x7000, or 28672, makes sure that the text is cut near the cap and not thrown away.
    RichText huge(textFont(), QString(40000, QLatin1Char('a')), plainRichTextOptions);
    EXPECT_LE(huge.text().size(), 0x8000);
    EXPECT_GT(huge.text().size(), 0x7000);

    // A stored entity cannot carry the text past the limit either.
    RichText linked;
    // The entity claims 10 + 69990 = 80000 characters, beyond the 70000 of the source as well as
    // beyond the cap, so neither end may be taken on trust while the link is read.
    linked.setMarkedText(textFont(), QString(70000, QLatin1Char('b')),
                         {{EntityCustomUrl, 10, 69990, QStringLiteral("http://x.example/")}}, defaultRichTextOptions);
    EXPECT_LE(linked.text().size(), 0x8001);
    // Exporting and laying out walk the stored blocks and links, so these two calls show that the
    // shortened text is still consistent. The first five characters lie before the link's start at
    // 10.
    EXPECT_EQ(linked.exportText(0, 5), "bbbbb");
    EXPECT_GT(linked.heightForWidth(200), 0);

    // 100 and 20 with a 14 px font: blocks stop once wider than 200 px.
    QString lines;
    for (int i = 0; i < 100; ++i) {
        lines += QStringLiteral("word%1\n").arg(i);
    }
    const StyleFont font = textFont(14);
    RichText limited(font, lines, {RichTextMultiline, 100, 20, DirectionAuto});
    // Block widths are fixed-point values. They are summed as such and turned into pixels just for
    // the comparison, so that rounding does not build up from block to block.
    FixedWidth sum = 0;
    // Zero doubles as "not crossed yet". That works because block 0 is the single word "word0",
    // far narrower than 200 px. If the sum never passed the limit, the index would stay 0 and the
    // check after the loop would fail for more than two blocks.
    std::size_t crossing = 0;
    for (std::size_t i = 0; i < limited.blocks().size(); ++i) {
        sum += limited.blocks()[i]->width();
        if (pixelsFloor(sum) > 200 && !crossing) {
            crossing = i;
        }
    }
    // Only the block that crossed the limit, and the newline closing it.
    EXPECT_GE(crossing + 2, limited.blocks().size());
    // The source has 10 lines of 6 characters and 90 of 7, 690 in total, so fewer than 345 may
    // remain.
    EXPECT_LT(limited.text().size(), lines.size() / 2);
}

TEST_F(ParseTest, LinkCommandsAndBracketTagsMakeLinks) {
    RichText command(textFont(), linkCommandText(QStringLiteral("x")) + "text" + linkEndCommandText(),
                     {Rich, 0, 0, DirectionAuto});
    EXPECT_EQ(command.text(), "text");
    ASSERT_EQ(command.links().size(), 1u);
    // The link's text is its target, not what is shown. Since "text" is displayed for the target
    // "x", the link must report that it is not fully displayed.
    EXPECT_EQ(command.links()[0]->text(), "x");
    EXPECT_FALSE(command.links()[0]->fullDisplayed());
    EXPECT_EQ(describe(command), "T'text'#1");

    // Caller links keep their slots in front of the parsed ones.
    RichText callers(textFont(), linkCommandText(2) + "a" + linkEndCommandText() + linkCommandText(QStringLiteral("u")) +
                                     "b" + linkEndCommandText(),
                     {Rich, 0, 0, DirectionAuto});
    // Index 2 is given by the caller, so slots 1 and 2 are set aside and the link with its own
    // target "u" becomes number 3. The reserved slots hold null until a caller fills them, so code
    // that walks links() has to expect null entries.
    EXPECT_EQ(describe(callers), "T'a'#2 T'b'#3");
    ASSERT_EQ(callers.links().size(), 3u);
    EXPECT_FALSE(callers.links()[0]);
    EXPECT_FALSE(callers.links()[1]);
    EXPECT_EQ(callers.links()[2]->text(), "u");

    RichText html;
    // Two spaces before href are accepted, and the unknown tag [q] stays visible as written. The
    // doubled backslash is a single one in the string: it keeps the bracket after it from opening
    // a tag and is itself not shown.
    html.setHtmlText(textFont(), QStringLiteral("[a  href=\"http://u.example/x\"]go[/a] [q] [b]b[/b] \\[b]"));
    EXPECT_EQ(html.text(), "go [q] b [b]");
    ASSERT_EQ(html.links().size(), 1u);
    EXPECT_EQ(html.links()[0]->text(), "http://u.example/x");
    EXPECT_EQ(describe(html), "T'go'#1 T' [q] ' T'b'+1 T' [b]'");

    RichTextCustomTags tags;
    // A custom tag maps a letter to its opening and closing commands. With this entry [q], which
    // was plain text above, now turns bold on and [/q] turns it off.
    tags.insert(QLatin1Char('q'), {B, NoB});
    html.setHtmlText(textFont(), QStringLiteral("[q]x[/q]"), defaultRichTextOptions, tags);
    EXPECT_EQ(describe(html), "T'x'+1");
}

TEST_F(ParseTest, EntityKindsMakeTheirLinks) {
    struct Case {
        const char *name;
        QString source;
        int flags;
        QString type;
        QString target;
        // True in each row, even where a profile service replaces the target: "@bob" then leads to
        // a longer address but still counts as fully displayed, unlike a link whose caption was
        // chosen separately.
        bool fullDisplayed;
    } cases[] = {
        {"url", "go to example.com", Links, "TextLink", "example.com", true},
        {"mail", "mail a.b@example.com", Links, "EmailLink", "a.b@example.com", true},
        {"mention", "hi @bob", All, "MentionLink", "@bob", true},
        {"hashtag", "#topic hello", All, "HashtagLink", "#topic", true},
        {"bot command", "/start@MyBot5 x", All, "BotCommandLink", "/start@MyBot5", true},
        {"mention on the first service", "hi @bob", All | RichTextProfileLinksA, "TextLink",
         linkActions().profileServiceA + "bob", true},
        {"hashtag on the second service", "#topic hello", All | RichTextProfileLinksB, "TextLink",
         linkActions().profileServiceB + "explore/tags/topic/", true},
        {"hashtag on the first service", "#topic hello", All | RichTextProfileLinksA, "TextLink",
         linkActions().profileServiceA + "hashtag/topic?src=hash", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RichText text(textFont(), c.source, {c.flags, 0, 0, DirectionAuto});
        // A wrong count ends the test here, because the checks after it index the first link.
        ASSERT_EQ(text.links().size(), 1u);
        EXPECT_EQ(QString(text.links()[0]->type()), c.type);
        EXPECT_EQ(text.links()[0]->text(), c.target);
        EXPECT_EQ(text.links()[0]->fullDisplayed(), c.fullDisplayed);
    }
}

TEST_F(ParseTest, PresetEntitiesAreCheckedAndFiltered) {
    // Offsets count from zero: "abcdef" fills 0 to 5, the space is 6 and "#tag" runs from 7 to 10.
    // The text is 11 units long, so an entity at 9 with length 100 reaches far past it.
    const QString source = QStringLiteral("abcdef #tag");
    const TextEntities preset = {
        {EntityCustomUrl, 0, 2, QStringLiteral("http://x.example")},
        {EntityPre, 2, 2, QString()},
        {EntityItalic, 4, 1, QString()},
        {EntityHashtag, 7, 4, QString()},
        {EntityUrl, 9, 100, QString()},    // past the end: a peer's mistake
        {EntityUrl, -4, 6, QString()},     // before the start
        {EntityMention, 5, 0, QString()},  // empty
    };
    RichText text;
    // The hashtag stays plain because its flag is missing. The link at 9 is dropped and not
    // shortened to the end, which would have made "ag" a second link. The pre entity brings a
    // newline on both sides although the source has none.
    text.setMarkedText(textFont(), source, preset, {Links | RichTextMono, 0, 0, DirectionAuto});
    EXPECT_EQ(describe(text), "T'ab'#1 N T'cd'+40 N T'e'+2 T'f #tag'");
    ASSERT_EQ(text.links().size(), 1u);
    EXPECT_FALSE(text.links()[0]->fullDisplayed());
    EXPECT_EQ(text.links()[0]->text(), "http://x.example");

    // Without RichTextMono both the pre and the italic entity disappear, and the forced newlines
    // with them, while the hashtag now becomes the second link.
    text.setMarkedText(textFont(), source, preset, {Links | RichTextHashtags, 0, 0, DirectionAuto});
    EXPECT_EQ(describe(text), "T'ab'#1 T'cdef ' T'#tag'#2");

    text.setMarkedText(textFont(), source, preset, {Multi, 0, 0, DirectionAuto});
    EXPECT_EQ(describe(text), "T'abcdef #tag'");
}

TEST_F(ParseTest, CopiesCloneBlocksAndShareLinks) {
    // Held by pointer so that the original can be destroyed while its copies live on.
    auto text = std::make_unique<RichText>(textFont(), QStringLiteral("a example.com b"));
    RichText copy(*text);
    RichText assigned;
    assigned = *text;
    ASSERT_EQ(copy.links().size(), 1u);
    EXPECT_EQ(copy.links()[0], text->links()[0]);
    EXPECT_NE(copy.blocks()[0].get(), text->blocks()[0].get());
    // A weak pointer watches the link without owning it, so its expiry tells exactly when the last
    // text lets go.
    const std::weak_ptr<ITextLink> link = text->links()[0];
    text.reset();
    EXPECT_FALSE(link.expired());
    EXPECT_EQ(describe(copy), describe(assigned));
    EXPECT_EQ(copy.maxWidth(), assigned.maxWidth());
    // The two copies give up their shares in different ways, one by being assigned an empty text
    // and the other by clear(). The link can expire afterwards only if both really release it.
    copy = RichText();
    assigned.clear();
    EXPECT_TRUE(link.expired());
    EXPECT_EQ(assigned.maxWidth(), 0);
    EXPECT_EQ(assigned.minHeight(), 0);
}

} // namespace

namespace {

// RichTextLinks can find an address at the very character where the command ends, so a command and
// an entity meet at one position. The shown text must hold the caption once, without the command's
// own target.
TEST_F(ParseTest, AnEntityRightAfterACommandIsShownOnce) {
    RichText text(textFont(), linkCommandText(QStringLiteral("https://a.example/")) + "example.com" + linkEndCommandText(),
                  {Rich | RichTextLinks, 0, 0, DirectionAuto});
    EXPECT_EQ(text.text(), "example.com");
}

} // namespace

namespace {

TEST_F(ParseTest, EmojiBecomeTheirOwnBlocks) {
    struct Case {
        const char *name;
        QString source;
        // An emoji gets a block of its own, which also takes in one following space. Sequences
        // such as a letter pair forming a flag, or a digit with its keycap marks, stay together in
        // one block. An emoji right after an address falls outside the link.
        QString blocks;
    } cases[] = {
        {"an emoji takes the space after it", QStringLiteral("a \U0001F600 b"), QStringLiteral("T'a ' E'\U0001F600 ' T'b'")},
        {"between letters", QStringLiteral("a\U0001F600b"), QStringLiteral("T'a' E'\U0001F600' T'b'")},
        {"two in a row", QStringLiteral("\U0001F600\U0001F601"), QStringLiteral("E'\U0001F600' E'\U0001F601'")},
        {"a skin tone", QStringLiteral("x\U0001F44D\U0001F3FD"), QStringLiteral("T'x' E'\U0001F44D\U0001F3FD'")},
        {"a flag", QStringLiteral("\U0001F1E9\U0001F1EA!"), QStringLiteral("E'\U0001F1E9\U0001F1EA' T'!'")},
        {"a lone regional letter is text", QStringLiteral("\U0001F1E9 x"), QStringLiteral("T'\U0001F1E9 x'")},
        {"a keycap", QStringLiteral("1\uFE0F\u20E3"), QStringLiteral("E'1\uFE0F\u20E3'")},
        {"a diacritic after an emoji is dropped", QStringLiteral("\U0001F600\u0301x"), QStringLiteral("E'\U0001F600' T'x'")},
        {"inside a link", QStringLiteral("see example.com/\U0001F600"), QStringLiteral("T'see ' T'example.com/'#1 E'\U0001F600'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RichText text(textFont(), c.source, defaultRichTextOptions);
        EXPECT_EQ(describe(text), c.blocks);
    }
    // A heart written without its selector is shown with it.
    RichText heart(textFont(), QStringLiteral("\u2764"));
    // One unit of source becomes two units of text here, so positions in the source cannot be used
    // as positions in the shown text.
    EXPECT_EQ(heart.text(), QStringLiteral("\u2764\uFE0F"));
    EXPECT_EQ(describe(heart), QStringLiteral("E'\u2764\uFE0F'"));
}

} // namespace

namespace {

// A peer's links may overlap one another or start inside a character the
// parse has already shown; the text must still be shown once, as written.
TEST_F(ParseTest, LinksStartingInShownCharactersDoNotRepeatThem) {
    struct Case {
        const char *name;
        QString source;
        // Offsets count UTF-16 units, so they can land inside a character. In the third row the
        // pair takes units 1 and 2 and the link starts at 2, its second half; in the last the flag
        // takes 1 to 4 and the link starts at 3.
        TextEntities preset;
        QString visible;
    } cases[] = {
        {"a link overlapping the one before", QStringLiteral("abcdefghij"),
         {{EntityUrl, 0, 6, QString()}, {EntityCustomUrl, 3, 5, QStringLiteral("http://x.example")}},
         QStringLiteral("abcdefghij")},
        {"a link inside the one before", QStringLiteral("abcdefghij"),
         {{EntityUrl, 0, 8, QString()}, {EntityUrl, 2, 3, QString()}, {EntityUrl, 4, 6, QString()}},
         QStringLiteral("abcdefghij")},
        {"a link from the second half of a surrogate pair", QStringLiteral("x\U00010348yz"),
         {{EntityUrl, 2, 2, QString()}}, QStringLiteral("x\U00010348yz")},
        {"a link from inside an emoji", QStringLiteral("a\U0001F1E9\U0001F1EAbc"),
         {{EntityCustomUrl, 3, 3, QStringLiteral("http://x.example")}},
         QStringLiteral("a\U0001F1E9\U0001F1EAbc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RichText text;
        text.setMarkedText(textFont(), c.source, c.preset, {Links, 0, 0, DirectionAuto});
        EXPECT_EQ(text.text(), c.visible);
        // The export is compared too, since it is put together separately from text() and could
        // repeat characters where links overlap even if the stored text is right.
        EXPECT_EQ(text.exportText(), c.visible);
    }
}

} // namespace
