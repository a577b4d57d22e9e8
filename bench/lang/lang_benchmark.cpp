// The hot paths of the language table, each beside a plain Qt baseline:
// reading a text, finding a key by name, filling tags and loading a file.
#include "lang/langfunctions.h"
#include "lang/langkeys.h"
#include "lang/langresources.h"
#include "lang/langtext.h"
#include "lang/languagefileloader.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QHash>
#include <QVector>

namespace {

// Each path through the language table is timed next to a plain Qt way to the same kind of result:
// a QHash for texts and keys, QString::arg for tags and counts, and a bare read and decode for
// loading. The hashes are filled from the language functions themselves before timing starts, so
// both sides answer alike. The name benchmarks share one list of names, made by walking all the
// keys, cutting the ending off tagged ones and leaving out other names with a double underscore.
QVector<QByteArray> fileNames() {
    QVector<QByteArray> names;
    for (int key = 0; key < lngkeys_cnt; ++key) {
        QByteArray name(langKeyName(key));
        if (name.endsWith("__tagged")) {
            // The ending is eight characters long, so x__tagged becomes x. This test has to come
            // first, since the one below would drop these names as well.
            name.chop(8);
        } else if (name.contains("__")) {
            continue;
        }
        names.append(name);
    }
    return names;
}

void TextOfEveryKey(benchmark::State &state) {
    for (auto _ : state) {
        for (int key = 0; key < lngkeys_cnt; ++key) {
            benchmark::DoNotOptimize(langText(key));
        }
    }
    // One iteration reads every key, so the rate is per text and not per round.
    state.SetItemsProcessed(state.iterations() * lngkeys_cnt);
}
BENCHMARK(TextOfEveryKey);

void TextOfEveryKeyFromHash(benchmark::State &state) {
    QHash<int, QString> texts;
    for (int key = 0; key < lngkeys_cnt; ++key) {
        // Filled outside the timed loop, so only the lookups are measured.
        texts.insert(key, langText(key));
    }
    for (auto _ : state) {
        for (int key = 0; key < lngkeys_cnt; ++key) {
            benchmark::DoNotOptimize(texts.value(key));
        }
    }
    state.SetItemsProcessed(state.iterations() * lngkeys_cnt);
}
BENCHMARK(TextOfEveryKeyFromHash);

void KeyByEveryName(benchmark::State &state) {
    const QVector<QByteArray> names = fileNames();
    for (auto _ : state) {
        for (const QByteArray &name : names) {
            benchmark::DoNotOptimize(langKeyByName(name));
        }
    }
    // Counted by the names and not by lngkeys_cnt, because fileNames leaves some keys out.
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(KeyByEveryName);

void KeyByEveryNameFromHash(benchmark::State &state) {
    const QVector<QByteArray> names = fileNames();
    QHash<QByteArray, int> keys;
    for (const QByteArray &name : names) {
        keys.insert(name, langKeyByName(name));
    }
    for (auto _ : state) {
        for (const QByteArray &name : names) {
            // The fallback of lngkeys_cnt lies one past the last key. It is not reached here, as
            // every name looked up was inserted above.
            benchmark::DoNotOptimize(keys.value(name, lngkeys_cnt));
        }
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(KeyByEveryNameFromHash);

void FillThreeTags(benchmark::State &state) {
    // The values are made once, which leaves only the filling in the loop. FillThreeArgs does the
    // same.
    const QString month = QStringLiteral("May"), day = QStringLiteral("1"), year = QStringLiteral("2018");
    for (auto _ : state) {
        benchmark::DoNotOptimize(lng_month_day_year(lt_month_tag, month, lt_day_tag, day, lt_year_tag, year));
    }
}
BENCHMARK(FillThreeTags);

void FillThreeArgs(benchmark::State &state) {
    const QString text = QStringLiteral("%1 %2th, %3");
    const QString month = QStringLiteral("May"), day = QStringLiteral("1"), year = QStringLiteral("2018");
    for (auto _ : state) {
        // The overload with several strings replaces all three places in one pass, where chained
        // calls would build a new string for each.
        benchmark::DoNotOptimize(text.arg(month, day, year));
    }
}
BENCHMARK(FillThreeArgs);

void CountedText(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(lng_chat_status_members(lt_count_tag, 42));
    }
}
BENCHMARK(CountedText);

void CountedTextFromArg(benchmark::State &state) {
    const QString text = QStringLiteral("%1 members");
    for (auto _ : state) {
        // Gives "42 members", with the number formatted anew on each pass.
        benchmark::DoNotOptimize(text.arg(42));
    }
}
BENCHMARK(CountedTextFromArg);

void LoadDefaultLanguageFile(benchmark::State &state) {
    langInitResources();
    const QString path = LanguageFileLoader::resourcePath(QStringLiteral("zh"));
    // Request mode reads the whole file without touching the tables.
    const LanguageFileLoader::Request request{{lng_box_ok, true}};
    for (auto _ : state) {
        // A new loader for each iteration, so every round pays for the whole load.
        LanguageFileLoader loader(path, request);
        benchmark::DoNotOptimize(loader.foundValues());
    }
}
BENCHMARK(LoadDefaultLanguageFile)->Unit(benchmark::kMillisecond);

// The floor under loading: reading the same file and decoding its bytes,
// without looking at a single entry.
void ReadDefaultLanguageFileOnly(benchmark::State &state) {
    langInitResources();
    const QString path = LanguageFileLoader::resourcePath(QStringLiteral("zh"));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the language file");
            // SkipWithError marks the run as failed but does not leave a range-based loop over the
            // state, so the break has to.
            break;
        }
        benchmark::DoNotOptimize(QString::fromUtf8(file.readAll()));
    }
}
BENCHMARK(ReadDefaultLanguageFileOnly)->Unit(benchmark::kMillisecond);

}  // namespace
