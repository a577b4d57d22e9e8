#include "images/picture_budget.h"

#include <QByteArray>

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kPngSignatureLength = 8;
// Length, type and check value around every chunk's data.
constexpr qint64 kChunkFrame = 12;

quint32 bigEndian32(const char *p) {
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

}  // namespace

bool pictureChunksFit(const QByteArray &bytes) {
    if (!bytes.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureLength))) {
        return true;
    }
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

QSize gifScreenSize(const QByteArray &bytes) {
    constexpr int kScreenEnd = 10;
    if (bytes.size() < kScreenEnd || !bytes.startsWith("GIF8")) {
        return QSize();
    }
    const auto *u = reinterpret_cast<const uchar *>(bytes.constData());
    const int width = u[6] | (u[7] << 8), height = u[8] | (u[9] << 8);
    return width > 0 && height > 0 ? QSize(width, height) : QSize();
}
