// 1,000 message texts with links, mentions, hashtags, code and emoji: parsed
// into rich texts, measured at three widths and painted, beside a bare
// QTextLayout laying out and drawing the same texts at the same widths; and
// entity recognition over its worst cases beside a single pattern match; and
// search keys of many names beside lower-casing them.
#include "gui/gui_media.h"
#include "gui/text/emoji.h"
#include "gui/text/message_text.h"
#include "gui/text/rich_text.h"
#include "gui/text/text_entities.h"
#include "gui/text/text_entity_patterns.h"
#include "resources/art_resources.h"
#include "style/style_startup.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextLayout>

#include <benchmark/benchmark.h>

namespace {

constexpr int kTexts = 1000;
// kPaintWidth has to be one of these widths, because the QTextLayout baseline draws only when its
// loop reaches that width.
constexpr int kWidths[] = {200, 320, 480};
constexpr int kPaintWidth = 320;

const QStringList &messageTexts() {
    static const QStringList texts = [] {
        const QStringList words = {
            QStringLiteral("hello"), QStringLiteral("meeting"), QStringLiteral("tomorrow"), QStringLiteral("at"),
            QStringLiteral("the"), QStringLiteral("office"), QStringLiteral("please"), QStringLiteral("review"),
            QStringLiteral("https://example.com/docs/page?id=42"), QStringLiteral("@alice"), QStringLiteral("@bob"),
            QStringLiteral("ops@example.org"), QStringLiteral("#release"), QStringLiteral("`make test`"),
            QStringLiteral("\U0001F600"), QStringLiteral("\U0001F44D\U0001F3FD"), QStringLiteral("例えば"),
            QStringLiteral("中文消息"), QStringLiteral("example.org/a"), QStringLiteral("thanks!"),
        };
        // The fixed seed gives the same texts in every run, so timings can be compared between
        // runs.
        QRandomGenerator random(27);
        QStringList result;
        for (int i = 0; i < kTexts; ++i) {
            // bounded(n) yields 0 to n - 1, so most messages have 3 to 32 words and every tenth
            // has 3 to 202.
            const int count = 3 + int(random.bounded(i % 10 == 0 ? 200 : 30));
            QStringList message;
            for (int w = 0; w < count; ++w) {
                message.append(words[int(random.bounded(words.size()))]);
            }
            // Every seventh message puts each word on its own line, which brings forced line
            // breaks into the measuring.
            result.append(message.join(i % 7 == 0 ? QStringLiteral("\n") : QStringLiteral(" ")));
        }
        return result;
    }();
    return texts;
}

// Sets up styles and emoji on the first call and hands out the same font afterwards. Both layout
// benchmarks call it before their timed loops, so neither pays for the setup and both use one
// font.
const StyleFont &benchFont() {
    static const StyleFont font = [] {
        startStyles();
        // Has to precede the QPixmap below, which loads the sheet by its resource name.
        initEmojiSheetResources();
        buildEmojiTable();
        guiMedia().emoji = QPixmap(emojiSheetName);
        return StyleFont(13, QStringLiteral("DejaVu Sans"));
    }();
    return font;
}

void BM_RichTextParseMeasurePaint(benchmark::State &state) {
    const StyleFont &font = benchFont();
    const RichTextOptions options{RichTextMultiline | RichTextLinks | RichTextMentions | RichTextHashtags |
                                      RichTextMono,
                                  0, 0, DirectionAuto};
    QImage image(kPaintWidth, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        p.setPen(Qt::black);
        for (const QString &source : messageTexts()) {
            // Built anew for each text in each iteration, so parsing is part of the measured time.
            RichText text(font, source, options, 120);
            int height = 0;
            // The summed height is handed to DoNotOptimize, which keeps these measuring calls from
            // being dropped as unused.
            for (int width : kWidths) {
                height += text.heightForWidth(width);
            }
            // The last width measured above is 480, so painting at 320 follows a measurement at
            // another width, unlike the baseline, which draws right after laying out at 320.
            text.paint(p, 0, 0, kPaintWidth, Qt::AlignLeft, 0, 600);
            benchmark::DoNotOptimize(height);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_RichTextParseMeasurePaint)->Unit(benchmark::kMillisecond);

// The baseline: the same strings, as plain text, laid out by Qt at the same
// widths and drawn at the painted one.
void BM_QTextLayoutMeasurePaint(benchmark::State &state) {
    const QFont font = benchFont()->font;
    QImage image(kPaintWidth, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        p.setPen(Qt::black);
        for (const QString &source : messageTexts()) {
            QTextLayout layout(source, font);
            QTextOption option;
            // Lets a long link without spaces break inside the word instead of running past the
            // line width.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            int height = 0;
            for (int width : kWidths) {
                // Starts over for each width: a QTextLayout holds one set of lines, and this drops
                // those of the previous width.
                layout.beginLayout();
                qreal y = 0;
                while (true) {
                    QTextLine line = layout.createLine();
                    // createLine returns an invalid line once the whole text has been placed,
                    // which is the only way out of this loop.
                    if (!line.isValid()) {
                        break;
                    }
                    // The width comes before the height is read, since it decides which text falls
                    // on the line and so how tall the line is.
                    line.setLineWidth(width);
                    line.setPosition(QPointF(0, y));
                    y += line.height();
                }
                layout.endLayout();
                height += int(y);
                // Draws now, while the layout holds the lines for 320; the next round replaces
                // them with those for 480.
                if (width == kPaintWidth) {
                    layout.draw(&p, QPointF(0, 0));
                }
            }
            benchmark::DoNotOptimize(height);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_QTextLayoutMeasurePaint)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Entity recognition over the texts that make its patterns work hardest, 4096
// characters each, beside one global match of the domain pattern over the
// same texts.
const QStringList &worstTexts() {
    // Each text strains one kind of pattern: dotted names, backticks alone, at signs alone, a code
    // fence that is opened but not closed (3 + 818 * 5 = 4,093 characters), and links one after
    // another.
    static const QStringList texts = {
        QStringLiteral("a.").repeated(2048),
        QString(4096, QLatin1Char('`')),
        QString(4096, QLatin1Char('@')),
        QStringLiteral("```") + QStringLiteral("code ").repeated(818),
        QStringLiteral("https://example.com/page?id=1 ").repeated(100).left(4096),
    };
    return texts;
}

void BM_FindTextEntitiesWorstCases(benchmark::State &state) {
    const int flags = RichTextMentions | RichTextHashtags | RichTextBotCommands | RichTextMono;
    for (auto _ : state) {
        // Taken by value, so whatever the call does to its text can't reach the shared list that
        // later iterations read.
        for (QString text : worstTexts()) {
            benchmark::DoNotOptimize(findTextEntities(text, flags, false).size());
        }
    }
    state.SetItemsProcessed(state.iterations() * worstTexts().size());
}
BENCHMARK(BM_FindTextEntitiesWorstCases)->Unit(benchmark::kMillisecond);

void BM_DomainPatternGlobalMatch(benchmark::State &state) {
    for (auto _ : state) {
        for (const QString &text : worstTexts()) {
            int found = 0;
            QRegularExpressionMatchIterator it = reDomain.globalMatch(text);
            // Matches are looked for as the iterator advances, so it has to be run to its end for
            // the whole text to be searched.
            while (it.hasNext()) {
                it.next();
                ++found;
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * worstTexts().size());
}
BENCHMARK(BM_DomainPatternGlobalMatch)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Search keys of 20,000 names of 2 to 20 characters (Latin with accents,
// Cyrillic and Chinese), as a list filter folds them on each keystroke,
// beside plain lower-casing of the same names.
const QStringList &names() {
    static const QStringList list = [] {
        // Each letter must fit in one QChar, because the loop below picks single UTF-16 units; an
        // emoji here would be torn into halves.
        const QString letters = QStringLiteral("abcdeéèäöüßñçłżжклмнопрст张王李赵刘陈杨黄ABCDÄÖÜ");
        QRandomGenerator random(14);
        QStringList result;
        for (int i = 0; i < 20000; ++i) {
            QString name;
            // bounded(19) gives 0 to 18, hence lengths of 2 to 20.
            const int length = 2 + int(random.bounded(19));
            for (int k = 0; k < length; ++k) {
                name.append(letters.at(int(random.bounded(letters.size()))));
            }
            result.append(name);
        }
        return result;
    }();
    return list;
}

void BM_SearchKeysOfNames(benchmark::State &state) {
    for (auto _ : state) {
        for (const QString &name : names()) {
            benchmark::DoNotOptimize(searchKeyOf(name).size());
        }
    }
}
BENCHMARK(BM_SearchKeysOfNames)->Unit(benchmark::kMillisecond);

void BM_LowerCaseOfNames(benchmark::State &state) {
    for (auto _ : state) {
        for (const QString &name : names()) {
            // Trims and lower-cases but leaves accents in place, so it is the cheaper floor for
            // searchKeyOf.
            benchmark::DoNotOptimize(name.trimmed().toLower().size());
        }
    }
}
BENCHMARK(BM_LowerCaseOfNames)->Unit(benchmark::kMillisecond);

} // namespace
