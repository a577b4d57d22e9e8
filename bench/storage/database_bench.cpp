// One million puts and gets of 200-byte values through the account database
// (serialised, enciphered, locked), beside bare leveldb puts and gets of the
// same bytes under the same keys.
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "support/raw_leveldb.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <leveldb/db.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOperations = 1000000;
const QByteArray kHeadKey(32, '\x5a');

const QByteArray& value200() {
    static const QByteArray value = [] {
        QByteArray bytes(200, '\0');
        for (int i = 0; i < bytes.size(); ++i) {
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
            k.push_back(QStringLiteral("message:%1:%2").arg(i % 1000).arg(i));
        }
        return k;
    }();
    return all;
}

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
    const QVariant value(value200());
    for (auto _ : state) {
        for (const QString& key : keys()) {
            benchmark::DoNotOptimize(Local::messageDbPut(key, value));
        }
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_AccountDbPut)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AccountDbGet(benchmark::State& state) {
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
            const QByteArray k = key.toUtf8();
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
    std::string value;
    for (auto _ : state) {
        for (const QString& key : keys()) {
            const QByteArray k = key.toUtf8();
            benchmark::DoNotOptimize(
                bareDb()->Get(leveldb::ReadOptions(), leveldb::Slice(k.constData(), size_t(k.size())), &value));
        }
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
    bareDb().reset();
}
BENCHMARK(BM_BareLeveldbGet)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
