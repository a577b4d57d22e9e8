// Sending a 6000 x 4000 picture as a photo: the message made, stored and
// shown at once, the full picture (halved to 3000 x 2000) and its 640 px
// thumbnail scaled, encoded as JPEG on a worker and written to the cache,
// until the message holds its files; beside QImage::save of the same two
// pictures to files. While the photo is sent a timer ticks every
// millisecond on the interface's thread (and sees when the files are made);
// the counter gui_stall_ms is the longest gap seen between two ticks (or
// before the first), over all runs.
#include "../support/bench_session.h"
#include "../support/history_styles.h"
#include "historyUI/media_sending.h"
#include "images/photo_sizes.h"
#include "storage/settingsvalues.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// The quality the messenger encodes photos with.
constexpr int kJpegQuality = 87;
const QString kContact = QStringLiteral("u1002");

// A camera-like picture: smooth light with fine grain, so that the JPEG
// encoder does real work (a flat fill would cost next to nothing).
QImage cameraPicture() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            line[x] = qRgb(qBound(0, x * 255 / kWidth + grain, 255), qBound(0, y * 255 / kHeight + grain, 255),
                           qBound(0, ((x + y) / 16) % 256 + grain, 255));
        }
    }
    return image;
}

struct Setup {
    QTemporaryDir dir;
    BenchSession session{false};
    bool ready = false;
    QImage picture = cameraPicture();

    Setup() {
        startHistoryStyles();
        Local::settings().securityMode = false;
        ready = openBenchSessionAccount(dir.path(), &session);
        if (ready) {
            addBenchContact(kContact, QStringLiteral("Bruno"));
        }
    }
};

Setup& setup() {
    static Setup* s = new Setup;
    return *s;
}

void BM_SendPhoto(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("the account databases did not open");
        return;
    }
    // No uploader is set: once its files are made the message fails to
    // start its upload, which ends the measured work.
    MediaSending sending;
    qint64 longestStall = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QString id;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longestStall = qMax(longestStall, sinceTick.restart());
            if (!id.isEmpty() && !sending.uploading(id)) {
                loop.quit();
            }
        });
        QTimer::singleShot(0, [&] {
            id = sending.sendPhotoImage(s.picture, kContact, QString(), false);
            if (id.isEmpty()) {
                loop.quit();
            }
        });
        sinceTick.start();
        ticks.start();
        loop.exec();
        if (id.isEmpty()) {
            state.SkipWithError("the photo message was not made");
            return;
        }
    }
    state.counters["gui_stall_ms"] = double(longestStall);
}
BENCHMARK(BM_SendPhoto)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_QImageSaveBaseline(benchmark::State& state) {
    Setup& s = setup();
    const QImage full = Images::photoFull(s.picture);
    const QImage thumb = Images::photoThumbnail(full);
    const QString fullPath = s.dir.filePath(QStringLiteral("baseline.jpg"));
    const QString thumbPath = s.dir.filePath(QStringLiteral("baseline_thumb.jpg"));
    for (auto _ : state) {
        const bool saved = full.save(fullPath, "JPG", kJpegQuality) && thumb.save(thumbPath, "JPG", kJpegQuality);
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(BM_QImageSaveBaseline)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
