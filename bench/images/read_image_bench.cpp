// Decoding a 4000x3000 camera JPEG at orientation 6 through readImage (which
// also reads the EXIF block and turns the picture upright) against a bare
// QImageReader decode of the same bytes. Target: at most 1.5 times the bare
// decode.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "images/read_image.h"
#include "images/picture_fixtures.h"

namespace {

const QByteArray& cameraJpeg() {
    static const QByteArray bytes = [] {
        QImage picture(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(picture.rect(), gradient);
        for (int i = 0; i < 200; ++i) {
            painter.fillRect((i * 197) % 3900, (i * 89) % 2900, 100, 60, QColor::fromHsv((i * 37) % 360, 200, 220));
        }
        painter.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 90);
        return PictureFixtures::withOrientation(jpeg, 6, true);
    }();
    return bytes;
}

void BM_BareReaderDecode(benchmark::State& state) {
    QByteArray bytes = cameraJpeg();
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareReaderDecode)->Unit(benchmark::kMillisecond);

void BM_ReadImageOrientation6(benchmark::State& state) {
    const QByteArray& bytes = cameraJpeg();
    for (auto _ : state) {
        QImage image = App::readImage(bytes);
        if (image.width() != 3000) {
            state.SkipWithError("the picture was not turned");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ReadImageOrientation6)->Unit(benchmark::kMillisecond);

}  // namespace
