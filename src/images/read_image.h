#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes every picture the user picks, pastes or drops, and every picture
// file loaded for display or upload: the real format whatever the name
// says, whether it is animated, JPEGs turned upright by their EXIF
// orientation, transparent pictures optionally flattened onto white. Pure
// functions of their input; any thread.
namespace App {

// format: in, a hint for the reader (may be empty); out, the format the
// reader recognised ("png", "jpeg", "gif", "webp", ...), untouched on
// failure. opaque flattens a picture with alpha onto white (not JPEGs).
// A null picture when the data is no picture.
QImage readImage(const QByteArray& data, QByteArray* format = nullptr, bool opaque = false,
                 bool* animated = nullptr);

// The same for a file; content receives the file's bytes when it is a
// picture, so that callers can send them without encoding again.
QImage readImageFile(const QString& path, QByteArray* format = nullptr, bool opaque = false,
                     bool* animated = nullptr, QByteArray* content = nullptr);

}  // namespace App
