#include "images/photo_sizes.h"

namespace Images {
namespace {

constexpr int kThumbSide = 640;
constexpr int kFullSide = 1280;
constexpr qint64 kHalvedArea = 8192000;

}  // namespace

QImage photoThumbnail(const QImage& image) {
    if (image.width() > kThumbSide || image.height() > kThumbSide) {
        return image.scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage photoFull(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    if ((w <= kFullSide && h <= kFullSide) || qint64(w) * h < kHalvedArea) {
        return image;
    }
    return image.scaled(w / 2, h / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace Images
