// One million puts and gets of 200-byte values through the account database
// (serialised, enciphered, locked), beside bare leveldb puts and gets of the
// same bytes under the same keys. And the batches a catch-up writes, a run of
// 100 received messages each, beside bare leveldb batches of as many entries
// of the stored size.
#include "storage/databasebatch.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "support/raw_leveldb.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times the account database against bare leveldb, first with single puts and gets, then with
// batches. The entries depend on the order they are registered in: each put entry leaves its
// database open and filled, and the get entry after it reads that database and closes it. The two
// batch entries stand alone, each opening and closing its own database. All of them work in
// subfolders or the root of one temporary folder, and the single-key entries share their keys and
// value.
constexpr int kOperations = 1000000;
const QByteArray kHeadKey(32, '\x5a');

const QByteArray& value200() {
    static const QByteArray value = [] {
        QByteArray bytes(200, '\0');
        for (int i = 0; i < bytes.size(); ++i) {
            // 31 is odd, so i * 31 + 7 gives 200 different bytes modulo 256 (7, 38, 69 and so on)
            // and nothing repeats within the value. The value is the same under all keys, though.
            bytes[i] = char(i * 31 + 7);
        }
        return bytes;
    }();
    return value;
}

const std::vector<QString>& keys() {
    static const std::vector<QString> all = [] {
        std::vector<QString> k;
        k.reserve(kOperations);
        for (int i = 0; i < kOperations; ++i) {
            // i = 12345 gives message:345:12345. The leading remainder scatters neighbouring puts
            // over the key order, and i itself keeps the keys unique.
            k.push_back(QStringLiteral("message:%1:%2").arg(i % 1000).arg(i));
        }
        return k;
    }();
    return all;
}

// A run's messages, each with the entries a received message has: texts
// (ids, addresses, its content), numbers and flags.
constexpr int kRuns = 10;
constexpr int kRunMessages = 100;
// A multiple of four, so each kind of value comes up eight times in a message. The plain average
// below, (96 + 16 + 16 + 64) / 4 = 48, holds only while that is so.
constexpr int kEntriesPerMessage = 32;
// What the four kinds below are stored as on average: 96, 16, 16 and 64
// bytes enciphered.
constexpr int kStoredSize = 48;

// Picks the kind by property % 4: 4 gives a text ending in 04, 5 the number 5000, 6 the flag false
// and 7 an address. The sizes behind kStoredSize belong to these values, so the two change
// together.
QVariant runValue(int property) {
    switch (property % 4) {
    case 0:
        return QStringLiteral("6f1c2a9e-58d4-4b7e-9a51-0c3e2f4d8b%1").arg(property, 2, 10, QLatin1Char('0'));
    case 1:
        return property * 1000;
    case 2:
        // Only 2, 6, 10 and so on get here, so the flag alternates between true and false.
        return property % 8 == 2;
    default:
        return QStringLiteral("u10%1@tarnovelix.test").arg(property);
    }
}

// Calls put(key, property) for each entry of the run.
template <typename Put>
void eachRunEntry(int run, Put put) {
    for (int message = 0; message < kRunMessages; ++message) {
        for (int property = 0; property < kEntriesPerMessage; ++property) {
            // Run 3, message 41, property 7 gives message:3-41:p7. The run is part of the key, so
            // no batch overwrites entries of another.
            put(QStringLiteral("message:%1-%2:p%3").arg(run).arg(message).arg(property), property);
        }
    }
}

// Made at the first call and removed with its contents when the program ends.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void BM_AccountDbPut(benchmark::State& state) {
    Local::setWorkingDir(folder().path() + "/");
    if (!Local::openDb(QStringLiteral("bench@example.org"), kHeadKey)) {
        state.SkipWithError("the account database did not open");
        return;
    }
    // Wrapped once, so the loop does not time the making of the QVariant.
    const QVariant value(value200());
    for (auto _ : state) {
        for (const QString& key : keys()) {
            benchmark::DoNotOptimize(Local::messageDbPut(key, value));
        }
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}
// One pass is already a million puts. Fixing the count also keeps the library from calling the
// function again to find one, which would open the database again and write over the same keys.
BENCHMARK(BM_AccountDbPut)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AccountDbGet(benchmark::State& state) {
    // Opens nothing itself and relies on what the put entry left. Run alone through a filter, it
    // finds no value for the first key and reports an error instead of timing misses.
    if (!Local::messageDbGet(keys().front()).isValid()) {
        state.SkipWithError("nothing was stored");
        return;
    }
    for (auto _ : state) {
        for (const QString& key : keys()) {
            benchmark::DoNotOptimize(Local::messageDbGet(key));
        }
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
    Local::closeDb();
}
BENCHMARK(BM_AccountDbGet)->Unit(benchmark::kMillisecond)->Iterations(1);

// Holds the bare database between its put and get entries; a reference to the pointer, so that one
// can fill it and the other reset it.
std::unique_ptr<leveldb::DB>& bareDb() {
    static std::unique_ptr<leveldb::DB> db;
    return db;
}

void BM_BareLeveldbPut(benchmark::State& state) {
    bareDb() = openRaw(folder().path() + "/bare", true);
    leveldb::DB* db = bareDb().get();
    if (!db) {
        state.SkipWithError("the bare database did not open");
        return;
    }
    const leveldb::Slice value(value200().constData(), size_t(value200().size()));
    for (auto _ : state) {
        for (const QString& key : keys()) {
            // The conversion to UTF-8 is timed along with the put. The slice only points into k,
            // which therefore has to live until the call returns.
            const QByteArray k = key.toUtf8();
            // Default write options do not wait for the disk, so this measures leveldb's log and
            // memory table, with whatever compaction the writes set off.
            benchmark::DoNotOptimize(db->Put(leveldb::WriteOptions(), leveldb::Slice(k.constData(), size_t(k.size())), value));
        }
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_BareLeveldbPut)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareLeveldbGet(benchmark::State& state) {
    if (!bareDb()) {
        state.SkipWithError("the bare database did not open");
        return;
    }
    // One string for all gets, so its buffer is reused.
    std::string value;
    for (auto _ : state) {
        for (const QString& key : keys()) {
            const QByteArray k = key.toUtf8();
            benchmark::DoNotOptimize(
                bareDb()->Get(leveldb::ReadOptions(), leveldb::Slice(k.constData(), size_t(k.size())), &value));
        }
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
    // Closes the database, which also releases leveldb's lock on its folder.
    bareDb().reset();
}
BENCHMARK(BM_BareLeveldbGet)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AccountDbRunBatches(benchmark::State& state) {
    Local::setWorkingDir(folder().path() + "/runs/");
    if (!Local::openDb(QStringLiteral("runs@example.org"), kHeadKey)) {
        state.SkipWithError("the account database did not open");
        return;
    }
    std::vector<Local::DbBatch> batches(kRuns);
    for (int run = 0; run < kRuns; ++run) {
        // Keys and values are made and put into the batches before the loop, which leaves only
        // messageDbWrite in the timing.
        eachRunEntry(run, [&](const QString& key, int property) { batches[size_t(run)].put(key, runValue(property)); });
    }
    for (auto _ : state) {
        for (const Local::DbBatch& batch : batches) {
            if (!Local::messageDbWrite(batch)) {
                state.SkipWithError("a batch was not written");
                return;
            }
        }
    }
    // Counts entries, not messages: 10 * 100 * 32 = 32,000 for the pass.
    state.SetItemsProcessed(state.iterations() * kRuns * kRunMessages * kEntriesPerMessage);
    Local::closeDb();
}
BENCHMARK(BM_AccountDbRunBatches)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareLeveldbRunBatches(benchmark::State& state) {
    // Local to this entry, so the database closes on each way out.
    const std::unique_ptr<leveldb::DB> db = openRaw(folder().path() + "/bareruns", true);
    if (!db) {
        state.SkipWithError("the bare database did not open");
        return;
    }
    const std::string stored(kStoredSize, '\x3c');
    std::vector<leveldb::WriteBatch> batches(kRuns);
    for (int run = 0; run < kRuns; ++run) {
        // The keys are those of the account batches; the property is ignored, since each value is
        // the same 48 bytes.
        eachRunEntry(run, [&](const QString& key, int) { batches[size_t(run)].Put(key.toStdString(), stored); });
    }
    for (auto _ : state) {
        // Not const, because leveldb's Write takes a pointer to a batch it may change.
        for (leveldb::WriteBatch& batch : batches) {
            if (!db->Write(leveldb::WriteOptions(), &batch).ok()) {
                state.SkipWithError("a batch was not written");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRuns * kRunMessages * kEntriesPerMessage);
}
BENCHMARK(BM_BareLeveldbRunBatches)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
