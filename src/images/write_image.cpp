#include "images/write_image.h"

#include <QFileInfo>
#include <QSaveFile>

namespace App {

bool writeImageWhole(const QImage& image, const QString& path, const char* format) {
    // The writer cannot tell the format from a save file's temporary name.
    const QByteArray suffix = QFileInfo(path).suffix().toLatin1();
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && image.save(&out, format ? format : suffix.constData()) && out.commit();
}

}  // namespace App
