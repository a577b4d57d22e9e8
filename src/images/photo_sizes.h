#pragma once

#include <QImage>

// The two pictures a photo message carries, made from one picture.
namespace Images {

// Fitted within 640 × 640 keeping its aspect ratio; a smaller picture as it is.
QImage photoThumbnail(const QImage& image);
// Halved only when it is wider or taller than 1280 pixels and holds
// 8,192,000 pixels or more, so that a long, narrow picture keeps its size.
QImage photoFull(const QImage& image);
// The size photoFull gives a picture of that size, found without scaling.
QSize photoFullSize(const QSize& size);

}  // namespace Images
