#include "images/exif_orientation.h"

#include <QTransform>

#include <thread>
#include <vector>

#include <libexif/exif-data.h>

namespace App {

int exifOrientation(const QByteArray& jpegData) {
    ExifData* exif = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(jpegData.constData()),
                                             static_cast<unsigned int>(jpegData.size()));
    if (!exif) {
        return 0;
    }
    int orientation = 0;
    const ExifIfd order[] = {EXIF_IFD_0, EXIF_IFD_1, EXIF_IFD_EXIF, EXIF_IFD_GPS, EXIF_IFD_INTEROPERABILITY};
    for (ExifIfd ifd : order) {
        ExifEntry* entry = exif_content_get_entry(exif->ifd[ifd], EXIF_TAG_ORIENTATION);
        // A damaged entry shorter than its value is left alone.
        if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data &&
            entry->size >= 2) {
            orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
            break;
        }
    }
    exif_data_unref(exif);
    return orientation;
}

namespace {

// Turns and transposes move every pixel of a camera picture: a tiled copy
// keeps both pictures' rows in the cache, where a generic transform walks
// the source column by column. 32-bit pixels only.
// Copies result rows [firstRow, endRow) of a quarter turn or transpose.
void turnRows(const QImage& image, QImage& result, int orientation, int firstRow, int endRow) {
    const int w = image.width(), h = image.height();
    // Result row r, column c shows source pixel (x, y): r runs along x, c
    // along y, each forwards or backwards by the orientation.
    const bool xForward = orientation == 5 || orientation == 6;
    const bool yForward = orientation == 5 || orientation == 8;
    const qsizetype sourceStride = image.bytesPerLine() / 4;
    const auto* source = reinterpret_cast<const quint32*>(image.constBits());
    const qsizetype resultStride = result.bytesPerLine() / 4;
    auto* target = reinterpret_cast<quint32*>(result.bits());
    const int kTile = 64;
    for (int tr = firstRow; tr < endRow; tr += kTile) {
        for (int tc = 0; tc < h; tc += kTile) {
            const int rowEnd = qMin(tr + kTile, endRow), columnEnd = qMin(tc + kTile, h);
            for (int r = tr; r < rowEnd; ++r) {
                quint32* line = target + r * resultStride;
                const quint32* from = source + (xForward ? r : w - 1 - r);
                for (int c = tc; c < columnEnd; ++c) {
                    line[c] = from[(yForward ? c : h - 1 - c) * sourceStride];
                }
            }
        }
    }
}

// Turns and transposes move every pixel of a camera picture into a new one
// whose pages the system has to supply first: large pictures are split over
// a few threads, which also share that cost. 32-bit pixels only.
QImage quarterTurned(const QImage& image, int orientation) {
    QImage result(image.height(), image.width(), image.format());
    if (result.isNull()) {
        return result;
    }
    result.setDevicePixelRatio(image.devicePixelRatio());
    result.bits();  // detached before the threads write into it
    const int rows = result.height();
    const int kPixelsPerThread = 1 << 21;
    const int threads = qBound(1, int(qint64(rows) * result.width() / kPixelsPerThread), 8);
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back(turnRows, std::cref(image), std::ref(result), orientation, rows * t / threads,
                             rows * (t + 1) / threads);
    }
    turnRows(image, result, orientation, 0, rows / threads);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return result;
}

}  // namespace

QImage orientedImage(const QImage& image, int orientation) {
    if (orientation < 2 || orientation > 8) {
        return image;
    }
    // 2 mirrors left to right, 3 turns by 180 degrees, 4 mirrors top to bottom.
    if (orientation <= 4) {
        return image.mirrored(orientation != 4, orientation != 2);
    }
    if (image.depth() == 32) {
        return quarterTurned(image, orientation);
    }
    // (m11, m12, m21, m22) for orientations 5..8, as the EXIF standard defines them.
    static const qreal matrices[4][4] = {{0, 1, 1, 0}, {0, 1, -1, 0}, {0, -1, -1, 0}, {0, -1, 1, 0}};
    const qreal* m = matrices[orientation - 5];
    return image.transformed(QTransform(m[0], m[1], m[2], m[3], 0, 0), Qt::FastTransformation);
}

}  // namespace App
