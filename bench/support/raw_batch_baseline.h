#pragma once

#include "support/raw_leveldb.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <memory>

// The baseline of a store benchmark: the entries its stored run left under
// the working folder's "kdata", written again raw in one WriteBatch to a
// bare database beside it; count is the records those entries stand for.
inline void runRawBatchBaseline(benchmark::State &state, const QString &workingFolder, int count)
{
    const RawEntries entries = rawEntriesUnder(workingFolder + QStringLiteral("/kdata"));
    const std::unique_ptr<leveldb::DB> db = openRaw(workingFolder + QStringLiteral("/bare"), true);
    if (!db || entries.empty()) {
        state.SkipWithError("no stored entries or the bare database did not open");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(writeInOneBatch(db.get(), entries));
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["entries"] = double(entries.size());
}
