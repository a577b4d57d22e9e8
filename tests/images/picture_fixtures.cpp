/*
 * Makes and inspects test pictures by running ImageMagick's programs, and moves whole files in and
 * out of byte arrays. convert and identify share one blocking process runner and report failure
 * through their result, so callers have to check it. withOrientation works in memory and builds
 * its EXIF block field by field.
 */
#include "picture_fixtures.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>

namespace PictureFixtures {
namespace {

QByteArray run(const QString& program, const QStringList& arguments, bool* ok) {
    QProcess process;
    // A program that cannot be started makes waitForFinished answer false, so ok ends up false
    // there too.
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

}  // namespace

bool convert(const QStringList& arguments) {
    bool ok = false;
    run(QStringLiteral("convert"), arguments, &ok);
    return ok;
}

QString identify(const QString& path, const QString& format) {
    bool ok = false;
    const QByteArray out = run(QStringLiteral("identify"), {QStringLiteral("-format"), format, path}, &ok);
    return ok ? QString::fromLatin1(out).trimmed() : QString();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray withOrientation(const QByteArray& jpeg, int orientation, bool bigEndian) {
    QByteArray tiff;
    QDataStream out(&tiff, QIODevice::WriteOnly);
    out.setByteOrder(bigEndian ? QDataStream::BigEndian : QDataStream::LittleEndian);
    out.writeRawData(bigEndian ? "MM" : "II", 2);
    out << quint16(42) << quint32(8);               // header, IFD0 right after it
    out << quint16(1);                              // one entry
    out << quint16(274) << quint16(3) << quint32(1);  // Orientation, SHORT, one value
    out << quint16(orientation) << quint16(0);      // the value, left-justified
    out << quint32(0);                              // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written 00 22, high
    // byte first whatever byte order the TIFF part uses.
    const int length = payload.size() + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

}  // namespace PictureFixtures
