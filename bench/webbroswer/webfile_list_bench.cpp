// "getFileList" over 1000 stored entries: a cold store (opened and read
// from the database) and a warm one (served from memory), beside leveldb
// opening the same database and reading the list and the 1000 entries.
#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <leveldb/db.h>

#include <memory>

#include "support/raw_leveldb.h"
#include "webbroswer/webfile_manager.h"

namespace {

constexpr int kEntries = 1000;

// Fills the store on the first call and returns the same folder afterwards, so any benchmark can
// run first or alone. The static QTemporaryDir keeps the folder on disk until the program exits.
QString& workingFolder() {
    static QTemporaryDir dir;
    static QString folder = [] {
        const QString path = dir.path() + QLatin1Char('/');
        // This manager is destroyed before the path is returned, as leveldb lets only one opener
        // hold a database at a time.
        WebFileManager files(path);
        QStringList keys;
        for (int i = 0; i < kEntries; ++i) {
            // The index as 32 hex digits padded with zeros: 255 becomes thirty zeros and "ff".
            // BM_LeveldbReadsCold builds its keys the same way, so the two formats must change
            // together.
            const QString key = QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
            WebFileItem item(key);
            item.name = QStringLiteral("quarterly report %1.pdf").arg(i);
            item.url = QStringLiteral("https://app.tarno.test/files/%1").arg(i);
            item.savedPath = QStringLiteral("/nonexistent/downloads/report %1.pdf").arg(i);
            item.fileSize = 123456 + i;
            item.status = 2;
            files.putValue(QStringLiteral("webfile:item:") + key, item.toStoredJson());
            // Prepending puts the last entry, 999, at the head of the stored list.
            keys.prepend(key);
        }
        files.putValue(QStringLiteral("webfile:list"), keys);
        return path;
    }();
    return folder;
}

QString databasePath() {
    return workingFolder() + QStringLiteral("kdata/") +
           QString::fromLatin1(QCryptographicHash::hash("webfiledb", QCryptographicHash::Md5).toHex());
}

void BM_FileListCold(benchmark::State& state) {
    const QString folder = workingFolder();
    for (auto _ : state) {
        // A new manager for each iteration, so nothing read earlier is kept in memory. Its
        // destruction at the end of the iteration is timed as well.
        WebFileManager files(folder);
        benchmark::DoNotOptimize(files.fileListJson());
    }
    state.SetLabel("against BM_LeveldbReadsCold");
}

void BM_FileListWarm(benchmark::State& state) {
    WebFileManager files(workingFolder());
    // This untimed call loads the entries, so the loop measures only the answers from memory.
    files.fileListJson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(files.fileListJson());
    }
}

void BM_LeveldbReadsCold(benchmark::State& state) {
    // Asking for the path also fills the store if no other benchmark has done so.
    const QString path = databasePath();
    std::vector<std::string> keys;
    for (int i = 0; i < kEntries; ++i) {
        keys.push_back("webfile:item:" + QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')).toStdString());
    }
    for (auto _ : state) {
        // Opened and closed within each iteration, to match the cold store.
        std::unique_ptr<leveldb::DB> db = openRaw(path);
        std::string value;
        db->Get(leveldb::ReadOptions(), "webfile:list", &value);
        for (const std::string& key : keys) {
            db->Get(leveldb::ReadOptions(), key, &value);
            benchmark::DoNotOptimize(value);
        }
    }
}

}  // namespace

BENCHMARK(BM_LeveldbReadsCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListWarm)->Unit(benchmark::kMillisecond);
