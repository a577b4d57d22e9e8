#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Pictures made at test time with ImageMagick.
namespace PictureFixtures {

// Runs convert with the arguments; the output file is the last one.
bool convert(const QStringList& arguments);
// What identify prints for one format expression (e.g. "%[orientation]").
QString identify(const QString& path, const QString& format);
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// The JPEG with an EXIF block holding only the Orientation tag, inserted
// as the first segment, in big- or little-endian byte order.
QByteArray withOrientation(const QByteArray& jpeg, int orientation, bool bigEndian);

}  // namespace PictureFixtures
