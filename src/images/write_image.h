#pragma once

#include <QImage>
#include <QString>

namespace App {

// Writes the picture to path in format (named by the path's suffix when
// null) through a save file, so that a file the user chose to replace stays
// as it was unless the picture is written whole (a full disk, a power cut).
// False when it was not written.
bool writeImageWhole(const QImage& image, const QString& path, const char* format = nullptr);

}  // namespace App
