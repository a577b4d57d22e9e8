// Entity recognition (links, mentions, hashtags, bot commands, code spans)
// of one received message as long as the server passes, about 200,000
// characters: an ordinary one, and ones made of spans that each send a
// pattern searching to the end of the text. Beside it, one bare pass of a
// single pattern over the same text, the least any recognition costs.
#include "gui/text/rich_text_options.h"
#include "gui/text/text_entities.h"

#include <QRegularExpression>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLength = 200000;
constexpr int kKinds = RichTextMentions | RichTextHashtags | RichTextBotCommands | RichTextMono;

QString messageOf(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("see you at example.com/plans, @ada; #launch at 10 ").repeated(kLength / 50);
    case 1:
        return QStringLiteral("```a").repeated(kLength / 4);
    case 2:
        return QStringLiteral("x.zz/").repeated(kLength / 5);
    case 3:
        return QStringLiteral("@a ").repeated(kLength / 3);
    case 4:
        return QStringLiteral(" /a@").repeated(kLength / 4);
    case 5:
        return QStringLiteral("@@x.zz").repeated(kLength / 6);
    default:
        return QStringLiteral("a.com#").repeated(kLength / 6);
    }
}

const char *const kKindNames[] = {"ordinary",     "unclosed fences",          "unknown domains",
                                  "mentions",     "bot commands",             "domains after an at sign",
                                  "known domains glued to the next"};

void FindTextEntities(benchmark::State &state) {
    const QString message = messageOf(int(state.range(0)));
    state.SetLabel(kKindNames[state.range(0)]);
    for (auto _ : state) {
        QString text = message;
        benchmark::DoNotOptimize(findTextEntities(text, kKinds, false).size());
    }
}
BENCHMARK(FindTextEntities)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BarePatternPassBaseline(benchmark::State &state) {
    const QString message = messageOf(int(state.range(0)));
    state.SetLabel(kKindNames[state.range(0)]);
    const QRegularExpression words(QStringLiteral("\\S+"));
    for (auto _ : state) {
        int found = 0;
        for (auto it = words.globalMatch(message); it.hasNext(); it.next()) {
            ++found;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BarePatternPassBaseline)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace
