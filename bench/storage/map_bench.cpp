// Writing and reading a map of 10 000 cached-picture entries, beside writing
// and reading a plain file of the same size; the map write also beside the
// same write without forcing the copy to the disk (the earlier form).
#include "core/crypto_random.h"
#include "core/file_sync.h"
#include "storage/localstorage.h"
#include "storage/mapfile.h"
#include "storage/settingsfile.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times writing and reading the user map, with plain file access of the same size beside it. A
// fixture fills the map once, writes it and notes the size of the file, which the rates and the
// plain file's length are taken from. The map entries go on working on that one map in the
// fixture's folder. The plain read needs the file that the plain write left there, so the write
// has to run first.
constexpr int kEntries = 10000;

struct MapFixture {
    MapFixture() {
        initOpenSsl();
        Local::readSettings(folder.path() + QLatin1Char('/'));
        Local::readMap(QByteArray());
        Local::UserMap& map = Local::userMap();
        for (int i = 0; i < kEntries; ++i) {
            // File keys run from 1 to 10000, so none is zero, and each entry has its own bucket
            // and object name.
            map.cloudImagesMap.insert({QStringLiteral("bucket-%1").arg(i), QStringLiteral("object/%1.jpg").arg(i)},
                                      {Local::FileKey(i + 1), 20000 + i});
        }
        // The entries went straight into the container, so the flag is set by hand before the
        // write.
        map.changed = true;
        Local::writeMap(Local::WriteMapNow);
        // The file may be under either name; map0 is taken when it exists, otherwise map1.
        const QString path = QFileInfo::exists(Local::userBasePath() + "map0") ? "map0" : "map1";
        mapSize = QFileInfo(Local::userBasePath() + path).size();
    }
    // Stops storage before the folder member is destroyed and its files are removed.
    ~MapFixture() { Local::stop(); }

    QTemporaryDir folder;
    qint64 mapSize = 0;
};

MapFixture& fixture() {
    static MapFixture value;
    return value;
}

void BM_MapWrite(benchmark::State& state) {
    // Builds the fixture before the loop, so the first write is not timed.
    fixture();
    for (auto _ : state) {
        // Set again in each pass, so that each write finds the map marked as changed.
        Local::userMap().changed = true;
        Local::writeMap(Local::WriteMapNow);
    }
    state.SetBytesProcessed(state.iterations() * fixture().mapSize);
}
BENCHMARK(BM_MapWrite)->Unit(benchmark::kMillisecond);

// Flushes only: what the writer did before copies were forced to the disk.
class FlushOnlyLayer : public FileSyncLayer {
public:
    // Hands Qt's buffer to the system and does not wait for the disk.
    bool syncFile(QFileDevice& file) override { return file.flush(); }
    bool syncFolder(const QString&) override { return true; }
};

void BM_MapWriteWithoutDiskSync(benchmark::State& state) {
    fixture();
    FlushOnlyLayer flushOnly;
    // The layer is a local object, so the previous one has to be put back before the function
    // returns, or the pointer would dangle.
    FileSyncLayer* previous = setFileSyncLayer(&flushOnly);
    for (auto _ : state) {
        Local::userMap().changed = true;
        Local::writeMap(Local::WriteMapNow);
    }
    setFileSyncLayer(previous);
    state.SetBytesProcessed(state.iterations() * fixture().mapSize);
}
BENCHMARK(BM_MapWriteWithoutDiskSync)->Unit(benchmark::kMillisecond);

void BM_MapRead(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Local::readMapInner(QByteArray()));
    }
    state.SetBytesProcessed(state.iterations() * fixture().mapSize);
}
BENCHMARK(BM_MapRead)->Unit(benchmark::kMillisecond);

void BM_PlainFileWriteSameSize(benchmark::State& state) {
    const QByteArray bytes(int(fixture().mapSize), 'm');
    const QString path = fixture().folder.path() + "/plain";
    for (auto _ : state) {
        // A new QFile in each pass: opening, truncating and closing are timed, but nothing forces
        // the bytes to the disk. That puts this row nearer to the flush-only map write.
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlainFileWriteSameSize)->Unit(benchmark::kMillisecond);

void BM_PlainFileReadSameSize(benchmark::State& state) {
    const QString path = fixture().folder.path() + "/plain";
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * fixture().mapSize);
}
BENCHMARK(BM_PlainFileReadSameSize)->Unit(benchmark::kMillisecond);

}  // namespace
