// Finding the emoji of 1,000 message texts (plain words, Chinese, single
// emoji, tones, flags, keycaps and family sequences) with emojiAtText, as
// layout and typing do for every character, beside Qt's grapheme walk over
// the same texts, the least a text engine of its own would do.
#include "gui/text/emoji.h"

#include <QTextBoundaryFinder>
#include <QVector>

#include <benchmark/benchmark.h>

namespace {

QVector<QString> messageTexts() {
    const QString pieces[] = {
        QStringLiteral("see you at the meeting "),
        QStringLiteral("\u4eca\u5929\u7684\u4f1a\u8bae\u6539\u5230\u4e0b\u5348 "),
        QString::fromUtf8("\xF0\x9F\x98\x80 "),
        QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD "),
        QString::fromUtf8("\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3 "),
        QString::fromUtf8("#\xEF\xB8\x8F\xE2\x83\xA3 "),
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "),
        QString::fromUtf8("\xE2\x9D\xA4\xEF\xB8\x8F "),
        QStringLiteral("http://example.com/path?x=1 "),
    };
    QVector<QString> texts;
    for (int i = 0; i < 1000; ++i) {
        QString text;
        for (int j = 0; j < 6 + i % 9; ++j) {
            text += pieces[(i * 7 + j * 3) % 9];
        }
        texts.append(text);
    }
    return texts;
}

void EmojiAtText(benchmark::State &state) {
    buildEmojiTable();
    const QVector<QString> texts = messageTexts();
    for (auto _ : state) {
        int found = 0;
        for (const QString &text : texts) {
            const QChar *end = text.constData() + text.size();
            for (const QChar *at = text.constData(); at < end;) {
                int length = 1;
                found += emojiAtText(at, end, &length) != nullptr;
                at += length;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(EmojiAtText);

void GraphemeWalkBaseline(benchmark::State &state) {
    const QVector<QString> texts = messageTexts();
    for (auto _ : state) {
        int clusters = 0;
        for (const QString &text : texts) {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
            while (finder.toNextBoundary() >= 0) {
                ++clusters;
            }
        }
        benchmark::DoNotOptimize(clusters);
    }
}
BENCHMARK(GraphemeWalkBaseline);

} // namespace
