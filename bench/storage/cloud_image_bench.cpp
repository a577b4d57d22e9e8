// Loading a cached 1 MB JPEG through the storage queue (read, decipher,
// check, decode, and the pixmap on the GUI thread), beside a plain QImage
// decode of the same bytes from a file, in the same run.
#include "core/crypto_random.h"
#include "storage/cloudfilecallback.h"
#include "storage/cloudimagecache.h"
#include "storage/localstorage.h"
#include "storage/mapfile.h"
#include "storage/settingsfile.h"
#include "storage/storagehooks.h"
#include "support/pil_pictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times one cached picture on its way through the storage queue, and a plain decode of the same
// JPEG bytes. A shared fixture writes the picture to both places and sets a hook that stores the
// arriving pixmap and raises a flag. The queue entry starts a load, runs the event loop until the
// flag is up and only then starts the next, so one load is under way at a time.
const CloudFileKey kKey{QStringLiteral("m1"), QStringLiteral("objects/photo.jpg")};

// Adds nothing to its base; the hook below ignores the pointer, so one object serves all loads.
class Loader : public CloudFileCallBack {};

struct CacheFixture {
    CacheFixture() {
        initOpenSsl();
        Local::readSettings(folder.path() + QLatin1Char('/'));
        Local::readMap(QByteArray());
        jpeg = pilPicture(QStringLiteral("JPEG"), 1100, 800, true, 95);
        Local::writeCloudImage(kKey, {0, jpeg});
        plainPath = folder.path() + QStringLiteral("/photo.jpg");
        QFile plain(plainPath);
        if (plain.open(QIODevice::WriteOnly)) {
            plain.write(jpeg);
        }
        // The hook captures this, so the fixture must stay at its address while loads can still
        // answer; the static in fixture() sees to that.
        Local::hooks().localLoaded = [this](CloudFileCallBack*, const StoredImage&, const QByteArray&,
                                            const QPixmap& pixmap) {
            loaded = pixmap;
            answered = true;
        };
    }
    // Runs before the members are destroyed, so storage stops while its temporary folder still
    // exists.
    ~CacheFixture() { Local::stop(); }

    QTemporaryDir folder;
    QByteArray jpeg;
    QString plainPath;
    QPixmap loaded;
    bool answered = false;
};

CacheFixture& fixture() {
    static CacheFixture value;
    return value;
}

void BM_CachedJpegThroughTheQueue(benchmark::State& state) {
    CacheFixture& f = fixture();
    if (f.jpeg.isEmpty()) {
        state.SkipWithError("python3-pil made no picture");
        return;
    }
    Loader loader;
    for (auto _ : state) {
        // Cleared before the load starts; a flag left over from the last pass would end the wait
        // at once.
        f.answered = false;
        if (!Local::startCloudImageLoad(kKey, &loader)) {
            state.SkipWithError("the picture is not cached");
            return;
        }
        while (!f.answered) {
            // Sleeps until an event comes instead of spinning, then looks at the flag again, since
            // an event need not be the answer.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (f.loaded.isNull()) {
            state.SkipWithError("the cached picture did not decode");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * f.jpeg.size());
    state.counters["bytes"] = double(f.jpeg.size());
}
// Real time, because this thread sleeps while it waits and its CPU time would leave that part out.
BENCHMARK(BM_CachedJpegThroughTheQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainDecodeFromFile(benchmark::State& state) {
    CacheFixture& f = fixture();
    for (auto _ : state) {
        // The constructor opens, reads and decodes the file, so file access counts on this side
        // too.
        const QImage image(f.plainPath);
        if (image.isNull()) {
            state.SkipWithError("the file did not decode");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(state.iterations() * f.jpeg.size());
}
BENCHMARK(BM_PlainDecodeFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
