#include "images/exif_orientation.h"

#include <QTransform>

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

QImage orientedImage(const QImage& image, int orientation) {
    // (m11, m12, m21, m22) for orientations 2..8, as the EXIF standard defines them.
    static const qreal matrices[7][4] = {
        {-1, 0, 0, 1}, {-1, 0, 0, -1}, {1, 0, 0, -1}, {0, 1, 1, 0}, {0, 1, -1, 0}, {0, -1, -1, 0}, {0, -1, 1, 0},
    };
    if (orientation < 2 || orientation > 8) {
        return image;
    }
    const qreal* m = matrices[orientation - 2];
    return image.transformed(QTransform(m[0], m[1], m[2], m[3], 0, 0), Qt::FastTransformation);
}

}  // namespace App
