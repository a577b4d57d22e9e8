#include "images/picture_budget.h"

#include <QByteArray>
#include <QList>

#include <climits>

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kPngSignatureLength = 8;
// Length, type and check value around every chunk's data.
constexpr qint64 kChunkFrame = 12;

quint32 bigEndian32(const char *p) {
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// A side of a picture header, big-endian, as an int.
int sideAt(const char *p) {
    return int(qMin<quint32>(bigEndian32(p), INT_MAX));
}

quint32 littleEndian32(const char *p) {
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[3]) << 24) | (quint32(u[2]) << 16) | (quint32(u[1]) << 8) | quint32(u[0]);
}

bool isPng(const QByteArray &bytes) {
    return bytes.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureLength));
}

// The part of the bytes from at, at most length long.
QByteArray slice(const QByteArray &bytes, qint64 at, qint64 length) {
    if (at < 0 || at >= bytes.size() || length <= 0) {
        return QByteArray();
    }
    return QByteArray::fromRawData(bytes.constData() + at, int(qMin<qint64>(length, bytes.size() - at)));
}

// The PNG pictures an icon file holds whole: the entries of an ICO or CUR
// directory and the elements of an Apple icon. Their readers hand each to
// the PNG decoder as it is, while they report the directory's size (at most
// 256 x 256) or none.
QList<QByteArray> containedPngs(const QByteArray &bytes) {
    QList<QByteArray> found;
    const auto *u = reinterpret_cast<const uchar *>(bytes.constData());
    constexpr int kIconHeader = 6, kIconEntry = 16;
    if (bytes.size() >= kIconHeader && u[0] == 0 && u[1] == 0 && (u[2] == 1 || u[2] == 2) && u[3] == 0) {
        const int count = u[4] | (u[5] << 8);
        for (int i = 0; i < count && kIconHeader + qint64(i + 1) * kIconEntry <= bytes.size(); ++i) {
            const char *entry = bytes.constData() + kIconHeader + i * kIconEntry;
            const QByteArray picture = slice(bytes, littleEndian32(entry + 12), littleEndian32(entry + 8));
            if (isPng(picture)) {
                found << picture;
            }
        }
    } else if (bytes.startsWith("icns")) {
        constexpr int kElementHeader = 8;
        for (qint64 at = kElementHeader; at + kElementHeader <= bytes.size();) {
            const qint64 length = bigEndian32(bytes.constData() + at + 4);
            if (length < kElementHeader) {
                break;
            }
            const QByteArray picture = slice(bytes, at + kElementHeader, length - kElementHeader);
            if (isPng(picture)) {
                found << picture;
            }
            at += length;
        }
    }
    return found;
}

bool pngChunksFit(const QByteArray &bytes) {
    qint64 at = kPngSignatureLength;
    // A file may end after any whole chunk (a missing end chunk is the
    // decoder's to judge); only a chunk longer than what is left is refused.
    while (at + 4 <= bytes.size()) {
        const qint64 length = bigEndian32(bytes.constData() + at);
        if (at + kChunkFrame + length > bytes.size()) {
            return false;
        }
        at += kChunkFrame + length;
    }
    return true;
}

// The size in a PNG's header chunk, invalid without one.
QSize pngHeaderSize(const QByteArray &bytes) {
    constexpr int kHeaderEnd = kPngSignatureLength + 16;
    if (bytes.size() < kHeaderEnd || bytes.mid(kPngSignatureLength + 4, 4) != "IHDR") {
        return QSize();
    }
    const char *header = bytes.constData() + kPngSignatureLength;
    return QSize(sideAt(header + 8), sideAt(header + 12));
}

}  // namespace

bool pictureChunksFit(const QByteArray &bytes) {
    if (isPng(bytes)) {
        return pngChunksFit(bytes);
    }
    for (const QByteArray &picture : containedPngs(bytes)) {
        if (!pngChunksFit(picture)) {
            return false;
        }
    }
    return true;
}

QSize mngPictureSize(const QByteArray &bytes) {
    static const char kMngSignature[] = "\x8aMNG\r\n\x1a\n";
    if (!bytes.startsWith(QByteArray::fromRawData(kMngSignature, kPngSignatureLength))) {
        return QSize();
    }
    QSize largest;
    constexpr int kSidesEnd = 16;  // from the chunk's start: length, type, width and height
    for (qint64 at = kPngSignatureLength; at + kSidesEnd <= bytes.size();) {
        const QByteArray type = QByteArray::fromRawData(bytes.constData() + at + 4, 4);
        if (type == "MHDR" || type == "IHDR" || type == "JHDR") {
            const char *chunk = bytes.constData() + at;
            largest = largerPictureSize(largest, QSize(sideAt(chunk + 8), sideAt(chunk + 12)));
        }
        at += kChunkFrame + bigEndian32(bytes.constData() + at);
    }
    return largest;
}

QSize containedPictureSize(const QByteArray &bytes) {
    QSize largest;
    for (const QByteArray &picture : containedPngs(bytes)) {
        largest = largerPictureSize(largest, pngHeaderSize(picture));
    }
    return largest;
}

QSize gifScreenSize(const QByteArray &bytes, const QByteArray &format) {
    constexpr int kScreenEnd = 10;
    const bool gif = bytes.startsWith("GIF8") || format.toLower() == "gif";
    if (bytes.size() < kScreenEnd || !gif) {
        return QSize();
    }
    const auto *u = reinterpret_cast<const uchar *>(bytes.constData());
    const int width = u[6] | (u[7] << 8), height = u[8] | (u[9] << 8);
    return width > 0 && height > 0 ? QSize(width, height) : QSize();
}
