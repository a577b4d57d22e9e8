#pragma once

#include <QSize>
#include <QtGlobal>

// Pictures from outside (files, bytes, downloads) are measured before they
// are decoded: one larger than 100 MiB of 32-bit pixels is refused, so a
// header announcing a huge size never allocates it.
constexpr qint64 kMaxPictureBytes = 100LL * 1024 * 1024;

// True when width × height × 4 fits the budget (and both are positive).
inline bool pictureSizeAllowed(const QSize &size) {
    return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() * 4 <= kMaxPictureBytes;
}

class QByteArray;

// False for a PNG whose chunk announces more bytes than follow it: the
// decoder would allocate the announced length before finding the data cut,
// so a few hundred bytes could ask for gigabytes. Other formats pass.
bool pictureChunksFit(const QByteArray &bytes);

// The canvas a GIF is drawn on (its logical screen), which decoding
// allocates whole although the format's reader reports only the first
// frame's size. Invalid for other formats and for an empty screen.
QSize gifScreenSize(const QByteArray &bytes);

// The size decoding allocates: the reader's, or a GIF's screen when larger.
inline QSize decodedPictureSize(const QByteArray &bytes, const QSize &readerSize) {
    const QSize screen = gifScreenSize(bytes);
    return screen.isValid() ? screen.expandedTo(readerSize) : readerSize;
}
