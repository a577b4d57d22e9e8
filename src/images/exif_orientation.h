#pragma once

#include <QByteArray>
#include <QImage>

namespace App {

// The EXIF Orientation (1..8) of JPEG data, 0 when it has none or the
// block cannot be read.
int exifOrientation(const QByteArray& jpegData);

// The picture turned upright for an EXIF orientation; other values leave
// it as it is.
QImage orientedImage(const QImage& image, int orientation);

}  // namespace App
