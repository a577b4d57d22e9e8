// Measuring, line breaking and painting rich texts into pictures with
// DejaVu Sans at 100 %.
#include "rich_text_compare.h"
#include "rich_text_fixture.h"

#include "gui/text/rich_text_cut.h"
#include "gui/text/text_commands.h"
#include "text_units.h"
#include "gui/text/text_style.h"
#include "style/style_constants.h"

#include <QPainter>

namespace {

using LayoutTest = RichTextTest;

int lineHeight() { return RichTextTest::textFont()->height; }

TEST_F(LayoutTest, EmptyTextHasNoSizeAndPaintsNothing) {
    RichText text;
    text.setText(textFont(), QStringLiteral("  \n "));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(text.heightForWidth(100), 0);
    EXPECT_EQ(text.maxWidth(), 0);
    const QImage image = painted(text, 50);
    EXPECT_EQ(inkColumns(image, 0, image.height()).first, -1);
}

TEST_F(LayoutTest, NaturalSizeAndHeightForWidth) {
    RichText text(textFont(), QStringLiteral("one two three four five"));
    EXPECT_EQ(text.minHeight(), lineHeight());
    EXPECT_EQ(text.heightForWidth(text.maxWidth()), text.minHeight());
    EXPECT_EQ(text.heightForWidth(10000), text.minHeight());
    const int narrow = text.heightForWidth(text.maxWidth() / 2);
    EXPECT_GT(narrow, lineHeight());
    EXPECT_LT(narrow, 5 * lineHeight());
    EXPECT_EQ(narrow % lineHeight(), 0);
    EXPECT_EQ(text.heightForWidth(1), 5 * lineHeight());

    RichText lines(textFont(), QStringLiteral("a\n\nb"));
    EXPECT_EQ(lines.minHeight(), 3 * lineHeight());
    EXPECT_EQ(lines.heightForWidth(1), 3 * lineHeight());

    // The natural width is the widest line; padding after a word only counts
    // before the next one.
    RichText wide(textFont(), QStringLiteral("ab\nabcd"));
    RichText spaced(textFont(), QStringLiteral("abcd   \nab"));
    EXPECT_EQ(wide.maxWidth(), spaced.maxWidth());
}

TEST_F(LayoutTest, LongWordsAreCutIntoGraphemePieces) {
    RichText text(30);
    text.setText(textFont(), QStringLiteral("x abcdefghijklmnopqrstuvwxyz y"));
    const auto &words = static_cast<const TextBlock &>(*text.blocks()[0]).words();
    ASSERT_GT(words.size(), 4u);
    EXPECT_FALSE(words[0].isPiece());           // x
    EXPECT_FALSE(words[1].isPiece());           // the first piece
    EXPECT_TRUE(words[2].isPiece());
    EXPECT_FALSE(words.back().isPiece());       // y
    EXPECT_LE(words[1].fullWidth(), fixedFromPixels(30));
    for (std::size_t i = 2; i + 1 < words.size(); ++i) {
        EXPECT_EQ(words[i].from, words[i - 1].from + (i == 2 ? words[2].from - words[1].from : 1));
    }
    // On a narrow line the pieces wrap one after another: every line but the
    // first starts at a piece or a word, never after an inserted space.
    const int width = 40;
    const int height = text.heightForWidth(width);
    EXPECT_GT(height, 3 * lineHeight());
    QString joined;
    for (int y = 0; y < height; y += lineHeight()) {
        const RichText::Symbol first = text.symbolAt(0, y + 1, width);
        const RichText::Symbol last = text.symbolAt(width - 1, y + 1, width);
        joined += text.text().mid(first.symbol, last.symbol - first.symbol + 1).trimmed();
    }
    EXPECT_EQ(joined, QStringLiteral("xabcdefghijklmnopqrstuvwxyz y"));
}

TEST_F(LayoutTest, AlignmentAndCentring) {
    RichText text(textFont(), QStringLiteral("abc"));
    const int width = 100;
    const QImage left = painted(text, width, Qt::AlignLeft);
    const QImage centred = painted(text, width, Qt::AlignHCenter);
    const QImage right = painted(text, width, Qt::AlignRight);
    const FixedWidth used = text.blocks()[0]->width() - text.blocks()[0]->rightBearing();
    const FixedWidth widthLeft = fixedFromPixels(width) - used;
    const int shift = pixelsFloor(widthLeft / 2 + 32);
    const int leftInk = inkColumns(left, 0, left.height()).first;
    EXPECT_EQ(inkColumns(centred, 0, centred.height()).first, leftInk + shift);
    EXPECT_NEAR(inkColumns(right, 0, right.height()).first, leftInk + widthLeft / 64., 1.);

    // A right-to-left paragraph starts at the right edge when aligned left.
    RichText hebrew(textFont(), QStringLiteral("שלום עולם"));
    EXPECT_EQ(hebrew.startDirection(), DirectionRightToLeft);
    const QImage rtl = painted(hebrew, 300);
    EXPECT_GT(inkColumns(rtl, 0, rtl.height()).first, 150);
}

TEST_F(LayoutTest, ElidedPaintingShowsTheFirstLinesEndingInDots) {
    RichText text(textFont(), QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    const int fh = lineHeight();
    QImage image(120, 6 * fh, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(Qt::black);
        text.paintElided(p, 0, 0, 120, 2);
    }
    EXPECT_EQ(inkColumns(image, 2 * fh, 6 * fh).first, -1);
    RichText two(textFont(), QStringLiteral("two"));
    RichText dotted(textFont(), QStringLiteral("two..."));
    const QImage plain = painted(two, 120), expected = painted(dotted, 120);
    const int right = inkColumns(image, fh, 2 * fh).second;
    EXPECT_GT(right, inkColumns(plain, 0, fh).second + 3);
    EXPECT_NEAR(right, inkColumns(expected, 0, fh).second, 1);

    // A line too long for the width is cut before the dots.
    RichText longLine(textFont(), QStringLiteral("abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz"));
    QImage cut(100, fh, QImage::Format_ARGB32_Premultiplied);
    cut.fill(Qt::white);
    {
        QPainter p(&cut);
        p.setPen(Qt::black);
        longLine.paintElided(p, 0, 0, 100, 1);
    }
    EXPECT_LE(inkColumns(cut, 0, fh).second, 99);
    EXPECT_GT(inkColumns(cut, 0, fh).second, 80);

    // So is a last shown line whose overflowing word ends the text.
    const int width = 120;
    QString words = QStringLiteral("alpha");
    while (RichText(textFont(), words).heightForWidth(width) <= 2 * fh) {
        words += QStringLiteral(" beta");
    }
    RichText three(textFont(), words);
    QImage last(3 * width, 2 * fh, QImage::Format_ARGB32_Premultiplied);
    last.fill(Qt::white);
    {
        QPainter p(&last);
        p.setPen(Qt::black);
        three.paintElided(p, 0, 0, width, 2);
    }
    EXPECT_LT(inkColumns(last, fh, 2 * fh).second, width);
}

TEST_F(LayoutTest, SelectionFillsWholeMiddleLines) {
    RichText text(textFont(), QStringLiteral("first line\nsecond\nthird line"));
    const int fh = lineHeight();
    const QImage image = painted(text, 200, Qt::AlignLeft, 5, 22);
    const QRgb selection = currentTextStyle().selectionColor.color().rgb();
    // Probed in the top row of each line, above every glyph.
    EXPECT_EQ(image.pixel(0, fh + 1), selection);
    EXPECT_EQ(image.pixel(199, fh + 1), selection);
    // Line 1 from its middle to the edge, line 3 from its start only.
    EXPECT_NE(image.pixel(0, 1), selection);
    EXPECT_EQ(image.pixel(199, 1), selection);
    EXPECT_EQ(image.pixel(0, 2 * fh + 1), selection);
    EXPECT_NE(image.pixel(199, 2 * fh + 1), selection);
}

TEST_F(LayoutTest, LinkColours) {
    RichText text(textFont(), QStringLiteral("#topic see example.com"),
                  {RichTextLinks | RichTextHashtags, 0, 0, DirectionAuto});
    ASSERT_EQ(text.links().size(), 2u);
    auto count = [](const QImage &image, QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour.rgb();
        return n;
    };
    const QColor hashtag(104, 199, 122);
    const QColor link = currentTextStyle().linkColor.color();
    const QColor down = currentTextStyle().linkDownColor.color();
    const QImage normal = painted(text, 300);
    EXPECT_GT(count(normal, hashtag), 5);
    EXPECT_GT(count(normal, link), 5);
    hoveredTextLink() = pressedTextLink() = text.links()[0];
    const QImage hashtagPressed = painted(text, 300);
    EXPECT_GT(count(hashtagPressed, hashtag), 5);
    EXPECT_EQ(count(hashtagPressed, down), 0);
    hoveredTextLink() = pressedTextLink() = text.links()[1];
    const QImage linkPressed = painted(text, 300);
    EXPECT_GT(count(linkPressed, down), 5);
}

TEST_F(LayoutTest, TrailingSpaceIsReservedOnTheLastLine) {
    RichText text(textFont(), QStringLiteral("hello"));
    const int natural = text.maxWidth();
    text.setTrailingSpace(40, 10);
    EXPECT_EQ(text.text(), "hello_");
    EXPECT_GE(text.maxWidth(), natural + 40);
    text.setTrailingSpace(40, 10);
    EXPECT_EQ(text.text(), "hello_");
    // The reserved room wraps to a line of its own height.
    EXPECT_EQ(text.heightForWidth(natural + 10), lineHeight() + 10);
    text.removeTrailingSpace();
    EXPECT_EQ(text.text(), "hello");
    EXPECT_EQ(text.maxWidth(), natural);
}

TEST_F(LayoutTest, DeepEmbeddingsAndMixedScriptsPaint) {
    QString deep;
    for (int i = 0; i < 200; ++i) {
        deep += QChar(i % 2 ? 0x202B : 0x202A);
        deep += QStringLiteral("a\u05D0");
    }
    deep += QStringLiteral(" \u0627\u0644\u0639\u0631\u0628\u064A\u0629 123 (x) 中文 ");
    RichText text(textFont(), deep);
    const QImage image = painted(text, 200);
    EXPECT_NE(inkColumns(image, 0, image.height()).first, -1);
}

} // namespace

namespace {

// A few message texts as the chat shows them, painted into the build folder
// for a person to look at.
TEST_F(LayoutTest, PaintsASampleOfMessages) {
    const RichTextOptions message{RichTextMultiline | RichTextLinks | RichTextMentions | RichTextHashtags |
                                      RichTextBotCommands | RichTextMono,
                                  0, 0, DirectionAuto};
    const QString texts[] = {
        QStringLiteral("#release notes for today \U0001F600 are at https://example.com/notes?id=42 — thanks @alice!"),
        QStringLiteral("Send the logs to ops@example.org or run /collect@LogsBot now 👍🏽"),
        QStringLiteral("Inline `code` and a block:\n```\nint main() { return 0; }\n```\nafter the block"),
        QStringLiteral("A very long address: https://example.com/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/b"),
        QStringLiteral("שלום עולם, this is mixed (עברית) text 123"),
        QStringLiteral("العربية: مرحبا بالعالم ١٢٣"),
        QStringLiteral("中文消息和 English 混排，还有表情 🇩🇪 🎉 and keycap 1️⃣"),
    };
    const int width = 320;
    std::vector<RichText> shown;
    int height = 8;
    for (const QString &source : texts) {
        shown.emplace_back(textFont(), source, message, 120);
        height += shown.back().heightForWidth(width) + 8;
    }
    QImage image(width + 16, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF0, 0xF4, 0xF7));
    QPainter p(&image);
    int y = 8;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int h = shown[i].heightForWidth(width);
        p.fillRect(QRect(4, y - 2, width + 8, h + 4), Qt::white);
        p.setPen(Qt::black);
        shown[i].paint(p, 8, y, width, Qt::AlignLeft, 0, -1, i == 1 ? 10 : 0, i == 1 ? 30 : 0);
        y += h + 8;
    }
    p.end();
    const QString path = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/rich-text-sample.png");
    EXPECT_TRUE(image.save(path));
    EXPECT_GT(height, 7 * lineHeight());
}

} // namespace

namespace {

// Letters that join keep their joined forms where a run of another style
// begins inside the word: each run is shaped with its neighbours as context,
// so the split word shows no more gaps between letters than the whole one.
TEST_F(LayoutTest, JoiningLettersKeepTheirFormsAcrossRuns) {
    const QString word = QStringLiteral("\u0645\u0631\u062D\u0628\u0627\u0628\u0643");
    const QString colour = units({TextCommand, CmdColor, 10, 20, 30, 255, TextCommand});
    RichText whole(textFont(), word, {RichTextCommands, 0, 0, DirectionAuto});
    RichText split(textFont(), word.left(3) + colour + word.mid(3), {RichTextCommands, 0, 0, DirectionAuto});
    ASSERT_EQ(split.blocks().size(), 2u);
    auto gaps = [](const QImage &image) {
        int count = 0;
        bool inked = false;
        for (int x = 0; x < image.width(); ++x) {
            bool column = false;
            for (int y = 0; y < image.height() && !column; ++y) {
                column = qGray(image.pixel(x, y)) < 160;
            }
            count += inked && !column;
            inked = column;
        }
        return count;
    };
    const int expected = gaps(painted(whole, 120));
    EXPECT_GE(expected, 2);
    EXPECT_EQ(gaps(painted(split, 120)), expected);
}

} // namespace

namespace {

// A text cut anywhere and followed by "..." is laid out from the whole
// text's words as the cut text is when read whole: words kerned against
// their neighbours, numbers and addresses, after emoji, line feeds, tabs
// and tildes, beside right-to-left and joining scripts, CJK, combining
// marks, soft hyphens and runs of spaces.
TEST_F(LayoutTest, ACutTextIsLaidOutAsItsWholeReading) {
    const QString texts[] = {
        QStringLiteral("AV To Ty Wa Yo LT P. F, r. y, AVATAR WAVY Tuesday T.V. rr.ff.yy.ww.vv."),
        QStringLiteral("budget-review of the year's figures (2026) - see page 3.14, \"quoted\" and done"),
        QString::fromUtf8("\xF0\x9F\x98\x80 go team \xE2\x9D\xA4\xEF\xB8\x8F lunch at noon \xF0\x9F\x8D\x95 today"),
        QStringLiteral("First line\nsecond  line   with\tthe tab\n third"),
        QString::fromUtf8("\xD7\xA1\xD7\xA7\xD7\x99\xD7\xA8\xD7\xAA budget review \xD7\xAA\xD7\xA7\xD7\xA6\xD7\x99\xD7\x91"),
        QString::fromUtf8("review \xD9\x85\xD8\xB1\xD8\xA7\xD8\xAC\xD8\xB9\xD8\xA9 of the year"),
        QString::fromUtf8("\xE5\xAD\xA3\xE5\xBA\xA6\xE9\xA2\x84\xE7\xAE\x97\xE5\xAE\xA1\xE6\xA0\xB8 "
                          "\xE4\xBC\x9A\xE8\xAE\xAE\xEF\xBC\x8C\xE3\x80\x82" "budget"),
        QString::fromUtf8("cafe\xCC\x81 re\xCC\x81sume\xCC\x81 na\xC3\xAFve co\xC2\xADop\xC2\xAD" "er\xC2\xAD"
                          "ation \xE2\x80\x94 \xE2\x80\x9C" "fine\xE2\x80\x9D"),
        QStringLiteral("   leading spaces and trailing ones   "),
        // Read to begin with a space, once the bad character is dropped.
        QString(QChar(0xDC00)) + QStringLiteral(" after a stray half of a pair"),
        QStringLiteral("12 3.14 5,000.50 $20 (30%) 1-2-3 v2.0.1 https://news.tarno.test/a/1?x=2 ~tilde~ a~~b"),
    };
    const StyleFont fonts[] = {textFont(13), textFont(15)};
    for (const StyleFont &font : fonts) {
        for (const QString &text : texts) {
            const RichText whole(font, text, plainRichTextOptions);
            // Cut as it was read: tabs became spaces, the spaces at the ends
            // and bad characters were dropped.
            const QString &read = whole.text();
            for (int cut = 1; cut <= read.size(); ++cut) {
                EXPECT_TRUE(sameLayout(cutRichText(whole, cut, QStringLiteral("...")),
                                       RichText(font, read.left(cut) + QStringLiteral("..."), plainRichTextOptions),
                                       120))
                    << font->size << " px, cut " << cut << ": " << read.toStdString();
            }
        }
    }
}

} // namespace
