// 1,000 pictures loaded and drawn at a display size through the image cache,
// against a bare QImageReader reading and scaling the same files; and the
// same pictures drawn again from the cache.
#include "gui/image.h"
#include "resources/art_resources.h"

#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPictures = 1000;
constexpr int kDisplayWidth = 64, kDisplayHeight = 48;

// The first call writes the JPEG files and later calls return the same list. The static folder
// lives until the program ends, so the paths stay valid for each benchmark, and the callers ask
// for them outside their timed loops.
const QStringList &pictures() {
    static QTemporaryDir dir;
    static QStringList paths;
    if (paths.isEmpty()) {
        initArtResources();
        for (int i = 0; i < kPictures; ++i) {
            QImage image(320, 240, QImage::Format_RGB32);
            // 37 shares no factor with 360, so a hue comes back only after 360 pictures: picture
            // 10 gets 370 % 360 = 10.
            image.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
            // The temporary painter is gone at the end of this statement, so nothing is still
            // painting on the image when it is saved.
            QPainter(&image).fillRect(20 + i % 100, 30, 80, 60, Qt::white);
            const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            image.save(path, "JPG", 85);
            paths << path;
        }
    }
    return paths;
}

// Shared by the three benchmarks; an image takes one active painter at a time.
QImage &canvas() {
    static QImage image(kDisplayWidth, kDisplayHeight, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void BM_CacheLoadAndDraw(benchmark::State &state) {
    const QStringList &paths = pictures();
    for (auto _ : state) {
        QPainter p(&canvas());
        for (const QString &path : paths) {
            p.drawPixmap(0, 0, imageFromFile(path)->pix(kDisplayWidth, kDisplayHeight));
        }
        p.end();
        state.PauseTiming();
        // Cleared with the timer stopped, so that the next iteration loads its files again and the
        // clearing isn't counted.
        clearLocalImages();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_CacheLoadAndDraw)->Unit(benchmark::kMillisecond);

void BM_ReaderDecodeScaleAndDraw(benchmark::State &state) {
    const QStringList &paths = pictures();
    for (auto _ : state) {
        QPainter p(&canvas());
        for (const QString &path : paths) {
            QImageReader reader(path);
            const QImage image = reader.read().scaled(kDisplayWidth, kDisplayHeight, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
            p.drawImage(0, 0, image);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ReaderDecodeScaleAndDraw)->Unit(benchmark::kMillisecond);

// Owners keep their Image; painting again reuses its cached pixmap.
void BM_CachedDraw(benchmark::State &state) {
    std::vector<Image *> images;
    for (const QString &path : pictures()) {
        // The pixmaps are asked for once at the display size here, so the timed loop repeats a
        // request already served.
        images.push_back(imageFromFile(path));
        images.back()->pix(kDisplayWidth, kDisplayHeight);
    }
    for (auto _ : state) {
        QPainter p(&canvas());
        for (Image *image : images) {
            p.drawPixmap(0, 0, image->pix(kDisplayWidth, kDisplayHeight));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
    // The vector holds plain pointers, so this comes after their last use.
    clearLocalImages();
}
BENCHMARK(BM_CachedDraw)->Unit(benchmark::kMillisecond);

} // namespace
