// What lies under a point of a rich text, widening selections, and copying
// the text out with its links and entities.
#include "rich_text_fixture.h"

#include "gui/gui_hooks.h"
#include "gui/text/link_actions.h"
#include "gui/text/text_shaping.h"

#include <QTextBoundaryFinder>
#include <QUrl>

namespace {

using HitTest = RichTextTest;

TEST_F(HitTest, LinksUnderThePoint) {
    RichText text(textFont(), QStringLiteral("see example.com"));
    const int w = text.maxWidth();
    const int y = textFont()->height / 2;
    ASSERT_EQ(text.links().size(), 1u);
    EXPECT_EQ(text.linkAt(w - 1, y, w), text.links()[0]);
    EXPECT_TRUE(text.stateAt(w - 1, y, w).inText);
    EXPECT_FALSE(text.linkAt(w, y, w));
    EXPECT_FALSE(text.linkAt(1, y, w));
    EXPECT_TRUE(text.stateAt(1, y, w).inText);
    EXPECT_FALSE(text.linkAt(w - 1, -1, w));
    EXPECT_FALSE(text.linkAt(-1, y, w));
    EXPECT_FALSE(text.stateAt(w - 1, 3 * textFont()->height, w).inText);
    EXPECT_FALSE(RichText().linkAt(0, 0, 10));
}

TEST_F(HitTest, SymbolsAroundAndInsideLines) {
    RichText text(textFont(), QStringLiteral("abc\nlonger line"));
    const int w = 200;
    const int fh = textFont()->height;
    // Left of a centred line: its first character, before it.
    const RichText::Symbol left = text.symbolAt(5, fh / 2, w, Qt::AlignHCenter);
    EXPECT_EQ(left.symbol, 0);
    EXPECT_FALSE(left.after);
    EXPECT_FALSE(left.upon);
    // Right of a line that does not end the text: its last character, after it.
    const RichText::Symbol right = text.symbolAt(150, fh / 2, w);
    EXPECT_EQ(right.symbol, 2);
    EXPECT_TRUE(right.after);
    EXPECT_TRUE(right.upon);
    // Left of the second line, which does not start the text.
    const RichText::Symbol second = text.symbolAt(-3, fh + 2, w);
    EXPECT_EQ(second.symbol, 4);
    EXPECT_FALSE(second.upon);
    EXPECT_EQ(text.symbolAt(0, -1, w).symbol, 0);
    // Below the last line, as where a drag goes on into the bubble under the
    // text: after the last character, so the selection runs to the end.
    text.setTrailingSpace(30, 10);
    for (const int y : {text.minHeight(), text.minHeight() + 40}) {
        for (const int x : {0, 150}) {
            const RichText::Symbol below = text.symbolAt(x, y, w);
            EXPECT_EQ(below.symbol, text.text().size() - 1) << x << "," << y;
            EXPECT_TRUE(below.after);
            EXPECT_FALSE(below.upon);
            EXPECT_EQ(text.exportText(4, below.symbol + 1), "longer line");
        }
    }
}

TEST_F(HitTest, CharactersShareTheirClusterEvenly) {
    // "e" and a combining acute are one cluster: each gets half its advance.
    RichText text(textFont(40), QStringLiteral("e\u0301"));
    const ShapedText shaped(text.text(), textFont(40)->font);
    const qreal cluster = shaped.advance(0) / 64.;
    ASSERT_GT(cluster, 16);
    const int y = 10;
    struct Case {
        qreal at;
        int symbol;
        bool after;
    } cases[] = {{0.2, 0, false}, {0.3, 0, true}, {0.7, 1, false}, {0.8, 1, true}};
    for (const Case &c : cases) {
        const RichText::Symbol s = text.symbolAt(int(cluster * c.at), y, 400);
        EXPECT_EQ(s.symbol, c.symbol) << c.at;
        EXPECT_EQ(s.after, c.after) << c.at;
        EXPECT_TRUE(s.upon);
    }
}

TEST_F(HitTest, SelectionWidensToWordsAndParagraphs) {
    RichText words(textFont(), QStringLiteral("hello world"));
    auto range = [](quint32 packed) { return std::make_pair(int(packed >> 16), int(packed & 0xFFFF)); };
    EXPECT_EQ(range(words.adjustSelection(7, 7, RichText::SelectWords)), std::make_pair(6, 11));
    EXPECT_EQ(range(words.adjustSelection(5, 5, RichText::SelectWords)), std::make_pair(5, 6));
    EXPECT_EQ(range(words.adjustSelection(1, 2, RichText::SelectLetters)), std::make_pair(1, 2));
    EXPECT_EQ(range(words.adjustSelection(20, 30, RichText::SelectWords)), std::make_pair(20, 30));
    // A letter selection's end is one past its last character: dragging to
    // the end of a text with no trailing block keeps its last letter, and an
    // end past the text is clamped to it.
    EXPECT_EQ(range(words.adjustSelection(6, 11, RichText::SelectLetters)), std::make_pair(6, 11));
    EXPECT_EQ(range(words.adjustSelection(6, 40, RichText::SelectLetters)), std::make_pair(6, 11));
    EXPECT_EQ(words.exportText(6, int(words.adjustSelection(6, 11, RichText::SelectLetters) & 0xFFFF)), "world");

    RichText lines(textFont(), QStringLiteral("one\ntwo words\nthree"));
    EXPECT_EQ(range(lines.adjustSelection(5, 7, RichText::SelectParagraphs)), std::make_pair(4, 13));
    EXPECT_EQ(range(lines.adjustSelection(0, 100, RichText::SelectParagraphs)), std::make_pair(0, 19));
}

// A selection's end comes from the point's character and whether it lies past
// its middle; past the middle of an emoji or of a character outside the basic
// plane that end falls inside it. What is copied never holds half of one, and
// holds the character exactly when the selection shows it.
TEST_F(HitTest, CopiesKeepCharactersWhole) {
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    RichText text(textFont(40), QStringLiteral("a\U0001F600 b \U00020000 c ") + thumb + QStringLiteral("d"));
    ASSERT_EQ(describe(text), QStringLiteral("T'a' E'\U0001F600 ' T'b \U00020000 c ' E'%1' T'd'").arg(thumb));
    const QString whole = text.text();
    auto halfPair = [](const QString &s) {
        for (int i = 0; i < s.size(); ++i) {
            const bool high = s.at(i).isHighSurrogate(), low = s.at(i).isLowSurrogate();
            if ((high && (i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate())) ||
                (low && (i == 0 || !s.at(i - 1).isHighSurrogate()))) {
                return true;
            }
        }
        return false;
    };
    const int y = textFont(40)->height / 2;
    for (int x = 0; x < text.maxWidth(); ++x) {
        const RichText::Symbol s = text.symbolAt(x, y, 1000);
        const int end = s.symbol + (s.after ? 1 : 0);
        const QString before = text.exportText(0, end), after = text.exportText(end);
        EXPECT_FALSE(halfPair(before)) << x;
        EXPECT_FALSE(halfPair(after)) << x;
        EXPECT_EQ(before + after, whole) << x;
    }
    // Ends inside a character stand after it, as the selection is painted.
    struct Case {
        int from, to;
        QString copied;
    } cases[] = {
        {0, 2, QStringLiteral("a\U0001F600")},
        {2, 5, QStringLiteral(" b")},
        {6, 7, QStringLiteral("\U00020000")},
        {7, 10, QStringLiteral(" c")},
        {10, 12, QStringLiteral(" ") + thumb},
        {11, 13, thumb},
        {12, 14, QString()},
        {13, 16, QStringLiteral("d")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(text.exportText(c.from, c.to), c.copied) << c.from << ".." << c.to;
    }
}

// A letter with combining marks, as texts written decomposed and Indic
// syllables hold, is one glyph cluster: an end inside it comes from a point
// within the cluster, whose selection shows the whole cluster.
TEST_F(HitTest, CopiesKeepLettersWithTheirMarks) {
    RichText text(textFont(40), QStringLiteral("ae\u0301\u0323b \u0915\u093F\u0924\u093E\u092C"));
    const QString whole = text.text();
    ASSERT_EQ(whole.size(), 11);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    auto atBoundary = [&](const QString &part) {
        graphemes.setPosition(part.size());
        return graphemes.isAtBoundary();
    };
    const int y = textFont(40)->height / 2;
    for (int x = 0; x < text.maxWidth(); ++x) {
        const RichText::Symbol s = text.symbolAt(x, y, 1000);
        const int end = s.symbol + (s.after ? 1 : 0);
        const QString before = text.exportText(0, end), after = text.exportText(end);
        EXPECT_TRUE(atBoundary(before)) << x << ": " << end;
        EXPECT_EQ(before + after, whole) << x;
    }
    struct Case {
        int from, to;
        QString copied;
    } cases[] = {
        {0, 2, QStringLiteral("ae\u0301\u0323")},
        {0, 3, QStringLiteral("ae\u0301\u0323")},
        {2, 5, QStringLiteral("b")},
        {1, 4, QStringLiteral("e\u0301\u0323")},
        {5, 7, QStringLiteral(" \u0915\u093F")},
        {7, 9, QStringLiteral("\u0924\u093E")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(text.exportText(c.from, c.to), c.copied) << c.from << ".." << c.to;
    }
}

TEST_F(HitTest, ExportWritesLinksOut) {
    RichText docs;
    docs.setHtmlText(textFont(), QStringLiteral("see [a href=\"http://x.y/d\"]docs[/a]"));
    EXPECT_EQ(docs.exportText(0, 0xFFFF, 2), "see docs ( http://x.y/d )");
    EXPECT_EQ(docs.exportText(0, 0xFFFF, 1), "see docs");
    EXPECT_EQ(docs.exportText(0, 0xFFFF, 0), "see docs");
    // A part of the link is copied as it shows.
    EXPECT_EQ(docs.exportText(5, 0xFFFF, 2), "ocs");

    RichText url(textFont(), QStringLiteral("at https://example.com/a%20b ok"));
    EXPECT_EQ(url.exportText(0, 0xFFFF, 1), "at https://example.com/a%20b ok");
    RichText elided;
    elided.setHtmlText(textFont(), QStringLiteral("[a href=\"https://example.com/long/path\"]https://example.com/lo...[/a]"),
                       plainRichTextOptions);
    EXPECT_EQ(elided.exportText(0, 0xFFFF, 1), "https://example.com/long/path");

    RichText skip(textFont(), QStringLiteral("time"));
    skip.setTrailingSpace(30, 10);
    EXPECT_EQ(skip.exportText(), "time");
}

TEST_F(HitTest, EntitiesDescribeTheExportedText) {
    RichText text;
    text.setMarkedText(textFont(), QStringLiteral("an italic word for @bob and [link]"),
                       {{EntityItalic, 10, 4, {}},
                        {EntityMention, 19, 4, {}},
                        {EntityCustomUrl, 28, 6, QStringLiteral("http://x.example/")}},
                       {RichTextLinks | RichTextMono | RichTextMentions, 0, 0, DirectionAuto});
    const QString exported = text.exportText(0, text.text().size(), 1);
    EXPECT_EQ(exported, "an italic word for @bob and [link]");
    const TextEntities entities = text.entities();
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_EQ(entities[0].type, EntityItalic);
    EXPECT_EQ(exported.mid(entities[0].offset, entities[0].length), "word");
    EXPECT_EQ(entities[1].type, EntityMention);
    EXPECT_EQ(exported.mid(entities[1].offset, entities[1].length), "@bob");
    EXPECT_EQ(entities[2].type, EntityCustomUrl);
    EXPECT_EQ(exported.mid(entities[2].offset, entities[2].length), "[link]");
    EXPECT_EQ(entities[2].text, "http://x.example/");

    RichText mail(textFont(), QStringLiteral("write a@b.example now"));
    const TextEntities mailEntities = mail.entities();
    ASSERT_EQ(mailEntities.size(), 1u);
    EXPECT_EQ(mailEntities[0].type, EntityEmail);
}

} // namespace

namespace {

// Nothing but a click acts on a link: parsing, painting and looking up what
// lies under the mouse open nothing.
TEST_F(HitTest, OnlyClicksOpenLinks) {
    int calls = 0;
    LinkActions &actions = linkActions();
    const LinkActions saved = actions;
    actions.openInternalLink = [&](const QString &) { ++calls; };
    actions.hasKnownFileExtension = [&](const QString &) { ++calls; return false; };
    actions.confirmOpen = [&](const QString &, std::function<void()>) { ++calls; };
    actions.openUrl = [&](const QUrl &) { ++calls; return true; };
    actions.openFile = [&](const QString &) { ++calls; };
    actions.openInBrowser = [&](const QString &) { ++calls; return true; };
    actions.openMention = [&](const QString &) { ++calls; };
    actions.showHashtag = [&](const QString &) { ++calls; };
    guiHooks().mainWidgetExists = [] { return true; };
    RichText text(textFont(),
                  QStringLiteral("#tag see https://link.tarnovelix.net/joinchat/abc file:///etc/x @bob a@b.example /go"),
                  {RichTextMultiline | RichTextLinks | RichTextMentions | RichTextHashtags | RichTextBotCommands, 0, 0,
                   DirectionAuto});
    ASSERT_GE(text.links().size(), 4u);
    for (int x = 0; x < 300; x += 7) {
        for (int y = 0; y < 60; y += 5) {
            hoveredTextLink() = text.linkAt(x, y, 300);
            pressedTextLink() = hoveredTextLink();
            text.symbolAt(x, y, 300);
        }
    }
    painted(text, 300);
    EXPECT_EQ(calls, 0);
    text.links()[0]->onClick(Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    actions = saved;
    guiHooks().mainWidgetExists = nullptr;
}

} // namespace

namespace {

// A right-to-left paragraph reads from the right edge: its first character
// is the rightmost one.
TEST_F(HitTest, RightToLeftLinesAreMirrored) {
    RichText text(textFont(), QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"));
    ASSERT_EQ(text.startDirection(), DirectionRightToLeft);
    const int w = 300, y = textFont()->height / 2;
    const RichText::Symbol left = text.symbolAt(2, y, w);
    EXPECT_EQ(left.symbol, text.text().size() - 1);
    EXPECT_TRUE(left.after);
    const RichText::Symbol rightmost = text.symbolAt(w - 2, y, w);
    EXPECT_EQ(rightmost.symbol, 0);
    EXPECT_FALSE(rightmost.after);
    EXPECT_TRUE(rightmost.upon);
    const RichText::Symbol beforeFirst = text.symbolAt(w - text.maxWidth() + 1, y, w);
    EXPECT_EQ(beforeFirst.symbol, text.text().size() - 1);
    EXPECT_TRUE(beforeFirst.after);
}

} // namespace
