#include "gui/image_reading.h"

#include "core/logs.h"

#include <QBuffer>
#include <QImageReader>

QImage readPicture(const QByteArray &bytes, QByteArray &format, const QString &what) {
    if (bytes.isEmpty()) {
        return QImage();
    }
    if (!pictureChunksFit(bytes)) {
        LOG_WARNING(QStringLiteral("picture refused, a chunk runs past the end of the data: %1").arg(what));
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (format.isEmpty()) {
        format = QImageReader::imageFormat(&buffer);
    }
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    const QSize size = decodedPictureSize(bytes, reader.size(), reader.format());
    if (size.isValid() && !pictureSizeAllowed(size)) {
        LOG_WARNING(QStringLiteral("picture refused, %1 x %2 is above the size limit: %3")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(what));
        return QImage();
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        LOG_WARNING(QStringLiteral("picture not readable (%1): %2").arg(reader.errorString(), what));
        return QImage();
    }
    if (!pictureSizeAllowed(image.size())) {
        LOG_WARNING(QStringLiteral("picture refused, decoded size above the limit: %1").arg(what));
        return QImage();
    }
    return image;
}
