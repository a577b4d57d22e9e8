#include "images/photo_sizes.h"

#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace Images {
namespace {

constexpr int kThumbSide = 640;
constexpr int kFullSide = 1280;
constexpr qint64 kHalvedArea = 8192000;
// Rows of the halved picture each helper thread makes at least.
constexpr int kRowsPerThread = 256;
constexpr int kMostThreads = 8;

// Each pixel the mean of its 2 x 2 source pixels, channel by channel: what
// a smooth scale to exactly half is, but in bands on several threads (a
// camera's picture holds tens of millions of pixels). Premultiplied or
// opaque 32-bit pixels only, so that the plain mean is right.
// The rows are reached through the pictures' bits taken once beforehand:
// the helpers never call into the pictures themselves.
struct Halving {
    const uchar* source;
    qsizetype sourceLine;
    uchar* target;
    qsizetype targetLine;
    int width;
};

void halveRows(const Halving& h, int from, int to) {
    const int width = h.width;
    for (int y = from; y < to; ++y) {
        const auto* upper = reinterpret_cast<const QRgb*>(h.source + 2 * y * h.sourceLine);
        const auto* lower = reinterpret_cast<const QRgb*>(h.source + (2 * y + 1) * h.sourceLine);
        auto* out = reinterpret_cast<QRgb*>(h.target + y * h.targetLine);
        for (int x = 0; x < width; ++x) {
            const QRgb a = upper[2 * x];
            const QRgb b = upper[2 * x + 1];
            const QRgb c = lower[2 * x];
            const QRgb d = lower[2 * x + 1];
            // Two channels at a time, each in 10 bits of room, rounded.
            const quint32 rb = ((a & 0xFF00FF) + (b & 0xFF00FF) + (c & 0xFF00FF) + (d & 0xFF00FF) + 0x020002) >> 2;
            const quint32 ag = (((a >> 8) & 0xFF00FF) + ((b >> 8) & 0xFF00FF) + ((c >> 8) & 0xFF00FF) +
                                ((d >> 8) & 0xFF00FF) + 0x020002) >> 2;
            out[x] = (rb & 0xFF00FF) | ((ag & 0xFF00FF) << 8);
        }
    }
}

QImage halved(const QImage& source) {
    QImage target(source.width() / 2, source.height() / 2, source.format());
    if (target.isNull()) {
        return target;
    }
    const int rows = target.height();
    const int threads = std::clamp(std::min(QThread::idealThreadCount(), kMostThreads), 1,
                                   std::max(1, rows / kRowsPerThread));
    const Halving h{source.constBits(), source.bytesPerLine(), target.bits(), target.bytesPerLine(),
                    target.width()};
    std::vector<std::thread> helpers;
    const int band = (rows + threads - 1) / threads;
    for (int i = 1; i < threads; ++i) {
        helpers.emplace_back(halveRows, std::cref(h), i * band, std::min(rows, (i + 1) * band));
    }
    halveRows(h, 0, std::min(rows, band));
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return target;
}

bool halvesExactly(const QImage& image) {
    const QImage::Format format = image.format();
    return image.width() % 2 == 0 && image.height() % 2 == 0 &&
           (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QImage photoThumbnail(const QImage& image) {
    if (image.width() > kThumbSide || image.height() > kThumbSide) {
        return image.scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QSize photoFullSize(const QSize& size) {
    const int w = size.width();
    const int h = size.height();
    if ((w <= kFullSide && h <= kFullSide) || qint64(w) * h < kHalvedArea) {
        return size;
    }
    return size.scaled(w / 2, h / 2, Qt::KeepAspectRatio);
}

QImage photoFull(const QImage& image) {
    const QSize size = photoFullSize(image.size());
    if (size == image.size()) {
        return image;
    }
    if (halvesExactly(image)) {
        return halved(image);
    }
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace Images
