/*
 * Runs a Python script in a child process and returns the encoded picture from its standard
 * output, blocking until the child ends.
 */
#include "support/pil_pictures.h"

#include <QProcess>

namespace {

// Without noise only rows 0, 7, 14 and so on are painted, the rest staying black: the pixel at
// (300, 7) gets (44, 7, 52), each value taken modulo 256.
const char kScript[] = R"(
import io, os, sys
from PIL import Image
fmt, width, height, noise, quality = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1", int(sys.argv[5])
if noise:
    picture = Image.frombytes("RGB", (width, height), os.urandom(width * height * 3))
else:
    picture = Image.new("RGB", (width, height))
    for x in range(width):
        for y in range(0, height, 7):
            picture.putpixel((x, y), (x % 256, y % 256, (x * y) % 256))
out = io.BytesIO()
picture.save(out, fmt, quality=quality) if fmt == "JPEG" else picture.save(out, fmt)
sys.stdout.buffer.write(out.getvalue())
)";

}  // namespace

QByteArray pilPicture(const QString& format, int width, int height, bool noise, int quality) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QLatin1String(kScript), format, QString::number(width),
                  QString::number(height), noise ? QStringLiteral("1") : QStringLiteral("0"),
                  QString::number(quality)});
    // waitForFinished is also false when python3 did not start; the kill matters for a child still
    // running after 60 seconds.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        python.kill();
        python.waitForFinished(5000);
        return QByteArray();
    }
    return python.readAllStandardOutput();
}
