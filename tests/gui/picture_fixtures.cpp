/*
 * Produces picture files and raw picture bytes for tests. Ordinary pictures come from running
 * convert: gif() only builds an argument list, and make() runs it and checks the result. Byte
 * arrays assembled by hand need no process, and write() can put them in the same scratch folder.
 * That folder lives as long as the fixture object, so returned paths must not be used after it.
 */
#include "picture_fixtures.h"

#include "support/png_chunk.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Most significant byte first, the order PNG uses for its numbers: 60000 is 0xEA60 and gives 00 00
// EA 60.
QByteArray bigEndian(quint32 value) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = char((value >> (24 - 8 * i)) & 0xFF);
    }
    return out;
}

} // namespace

PictureFixtures::PictureFixtures() {
    // An ASSERT macro cannot be used in a constructor, so a missing folder is recorded as a
    // failure and the test goes on.
    EXPECT_TRUE(dir_.isValid());
}

QString PictureFixtures::make(const QString &name, const QStringList &args) {
    const QString out = path(name);
    QProcess convert;
    // The output path goes last, and convert takes the format from its extension.
    convert.start(QStringLiteral("convert"), args + QStringList{out});
    const bool finished = convert.waitForFinished(120000);
    EXPECT_TRUE(finished && convert.exitCode() == 0 && QFile::exists(out))
        << "convert " << args.join(' ').toStdString() << ": " << convert.readAllStandardError().toStdString();
    if (!finished) {
        // Reached after two minutes without an end, or when convert did not start. The second wait
        // lets the killed process finish before the QProcess object is destroyed.
        convert.kill();
        convert.waitForFinished();
    }
    return QFile::exists(out) ? out : QString();
}

QString PictureFixtures::write(const QString &name, const QByteArray &bytes) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file is flushed and closed as it goes out of scope on return, so the caller can open the
    // path at once.
    return file.fileName();
}

QString PictureFixtures::gif(const QString &name, int w, int h, int frames, int delayCentiseconds) {
    // The delay and the size have to come before the colours, because convert applies them to the
    // images it reads afterwards.
    QStringList args{QStringLiteral("-delay"), QString::number(delayCentiseconds), QStringLiteral("-size"),
                     QStringLiteral("%1x%2").arg(w).arg(h)};
    static const char *colors[] = {"xc:red", "xc:blue", "xc:green", "xc:yellow"};
    for (int i = 0; i < qMin(frames, 4); ++i) {
        args << QString::fromLatin1(colors[i]);
    }
    if (frames > 4) {
        // Repeats the four frames until there are enough.
        const int copies = (frames - 4 + 3) / 4;
        args << QStringLiteral("-duplicate") << QStringLiteral("%1,0-3").arg(copies);
        if (4 + 4 * copies > frames) {
            args << QStringLiteral("-delete") << QStringLiteral("%1--1").arg(frames);
        }
    }
    return make(name, args);
}

QByteArray PictureFixtures::read(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray PictureFixtures::hugeGifHeader() {
    QByteArray gif("GIF89a");
    // At one byte a pixel this size would need 4,294,836,225 bytes, while the array itself stays
    // tiny.
    gif += QByteArray::fromHex("ffffffff"); // screen 65535 x 65535
    gif += QByteArray::fromHex("800000");   // a global table of two colours
    gif += QByteArray::fromHex("000000ffffff");
    gif += QByteArray::fromHex("21f904000a0000" "00");                // graphics control: 100 ms
    gif += QByteArray::fromHex("2c00000000ffffffff00");                // image 65535 x 65535
    gif += QByteArray::fromHex("02024c01003b");                        // a little data, then the end
    return gif;
}

QByteArray PictureFixtures::pixelFramesGif(int w, int h, int frames) {
    // GIF stores sizes in two bytes, low byte first: 300 becomes 2C 01. Anything above 65535 would
    // lose its high bits.
    const auto little = [](int value) {
        return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char((value >> 8) & 0xFF));
    };
    QByteArray gif("GIF89a");
    gif += little(w) + little(h);
    gif += QByteArray::fromHex("800000" "000000ffffff"); // two colours
    const QByteArray frame = QByteArray::fromHex("21f90400020000" "00")  // graphics control: 20 ms
                             + QByteArray::fromHex("2c000000000100010000") // image 1 x 1 at the corner
                             + QByteArray::fromHex("020244" "0100");       // clear, colour 0, end
    // Each frame takes 23 bytes and the header 19, so 1000 frames make 23,020 bytes with the
    // closing byte. Reserving once avoids growing the array again and again.
    gif.reserve(gif.size() + frames * frame.size() + 1);
    for (int i = 0; i < frames; ++i) {
        gif += frame;
    }
    return gif + QByteArray(1, ';');
}

QByteArray PictureFixtures::hugePngHeader() {
    // Decoded at 4 bytes a pixel, this would take 14.4 billion bytes.
    QByteArray ihdr = bigEndian(60000) + bigEndian(60000);
    ihdr += QByteArray::fromHex("0806000000"); // 8-bit RGBA, no interlace
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", ihdr) + pngChunk("IDAT", QByteArray::fromHex("789c030000000001")) +
           pngChunk("IEND", QByteArray());
}
