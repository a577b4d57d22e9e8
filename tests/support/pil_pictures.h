#pragma once

#include <QByteArray>
#include <QString>

// Pictures encoded by python3-pil, an encoder independent of Qt's readers.
// format is a PIL format name ("PNG", "JPEG"); noise fills the picture with
// random pixels, which JPEG hardly compresses (about 1 MB at 1000 x 700 and
// quality 95). Empty when python3 or PIL is missing.
QByteArray pilPicture(const QString& format, int width, int height, bool noise = false, int quality = 90);
