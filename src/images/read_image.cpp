/*
 * Decodes picture bytes with Qt's reader, but only once the chunk check and the size budget have
 * let them through. The file variant loads the whole file and sends its bytes down the same path,
 * so both judge a picture alike. The animation flag is settled before those checks; the format and
 * the file's content are handed out only after a picture has been decoded.
 */
#include "images/read_image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include "core/logs.h"
#include "images/exif_orientation.h"
#include "images/picture_budget.h"

namespace App {
namespace {

// The result keeps a format with an alpha channel, though each pixel in it is opaque: black at
// alpha 128 comes out as grey 127.
QImage onWhite(const QImage& image) {
    QImage flat(image.size(), QImage::Format_ARGB32_Premultiplied);
    flat.fill(QColor(255, 255, 255, 255));
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

}  // namespace

QImage readImage(const QByteArray& data, QByteArray* format, bool opaque, bool* animated) {
    QByteArray bytes = data;  // the buffer needs a non-const array; this shares
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format ? *format : QByteArray());
    if (animated) {
        *animated = reader.supportsAnimation() && reader.imageCount() > 1;
    }
    // From the content, asked before reading: a reader at the end of its
    // data names no format, and one given a hint names the hint.
    QByteArray recognised = QImageReader::imageFormat(&buffer);
    // Content that names no format falls back on the reader's own answer, which may be the
    // caller's hint.
    if (recognised.isEmpty()) {
        recognised = reader.format();
    }
    if (!pictureChunksFit(data)) {
        LOG_WARNING(QStringLiteral("image refused: a chunk runs past the end of the data"));
        return QImage();
    }
    // A header may announce any size; decoding would allocate it whole.
    const QSize announced = decodedPictureSize(data, reader.size(), reader.format());
    // The budget is 26214400 pixels: 5120 x 5120 just fits, 5121 x 5120 is refused. QSize counts a
    // zero side as valid, so such a picture is refused here too.
    if (announced.isValid() && !pictureSizeAllowed(announced)) {
        LOG_WARNING(QStringLiteral("image refused: %1 x %2 is over the picture budget")
                        .arg(announced.width())
                        .arg(announced.height()));
        return QImage();
    }
    QImage image;
    if (!reader.read(&image)) {
        return QImage();
    }
    // Stored only after a successful read, because the same argument brought the hint in.
    if (format) {
        *format = recognised;
    }
    const QString kind = QString::fromLatin1(recognised).toLower();
    LOG_INFO(QStringLiteral("image read real format %1, data %2, image fmt %3, w %4, h %5")
                 .arg(kind)
                 .arg(data.size())
                 .arg(int(image.format()))
                 .arg(image.width())
                 .arg(image.height()));
    // Qt's reader does not apply the EXIF orientation unless told to, so the picture is turned
    // once, here. JPEG carries no alpha, so flattening is skipped.
    if (kind == QLatin1String("jpg") || kind == QLatin1String("jpeg")) {
        return orientedImage(image, exifOrientation(data));
    }
    if (opaque && image.hasAlphaChannel()) {
        return onWhite(image);
    }
    return image;
}

QImage readImageFile(const QString& path, QByteArray* format, bool opaque, bool* animated, QByteArray* content) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (animated) {
            *animated = false;
        }
        return QImage();
    }
    const QByteArray data = file.readAll();
    QImage image = readImage(data, format, opaque, animated);
    if (content && !image.isNull()) {
        *content = data;
    }
    return image;
}

}  // namespace App
