#pragma once

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <climits>

// Pictures from outside (files, bytes, downloads) are measured before they
// are decoded: one larger than 100 MiB of 32-bit pixels is refused, so a
// header announcing a huge size never allocates it.
constexpr qint64 kMaxPictureBytes = 100LL * 1024 * 1024;

// True when width × height × 4 fits the budget (and both are positive).
inline bool pictureSizeAllowed(const QSize &size) {
    // Both sides may be near the largest int: the pixel count alone fits.
    return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= kMaxPictureBytes / 4;
}

// False for a PNG whose chunk announces more bytes than follow it: the
// decoder would allocate the announced length before finding the data cut,
// so a few hundred bytes could ask for gigabytes. The PNG pictures inside
// an icon file (ICO, CUR or Apple icon) are walked the same way. Other
// formats pass.
bool pictureChunksFit(const QByteArray &bytes);

// The canvas a GIF is drawn on (its logical screen), which decoding
// allocates whole although the format's reader reports only the first
// frame's size. Invalid for other formats and for an empty screen. `format`
// is the reader's: told the data is a GIF (by a hint or a file's suffix),
// the reader decodes it whatever its signature says.
QSize gifScreenSize(const QByteArray &bytes, const QByteArray &format = QByteArray());

// The largest PNG picture inside an icon file (ICO, CUR or Apple icon),
// which decoding allocates whole although the icon's reader reports only
// its directory's size, or no size at all. Invalid when it holds none.
QSize containedPictureSize(const QByteArray &bytes);

// The largest of an MNG's frame (its MHDR) and the pictures in it, which
// decoding allocates while the format's reader reports no size. Invalid for
// other formats.
QSize mngPictureSize(const QByteArray &bytes);

// Each side the larger of the two; an invalid size counts for nothing.
inline QSize largerPictureSize(const QSize &a, const QSize &b) {
    return !b.isValid() ? a : a.isValid() ? a.expandedTo(b) : b;
}

// The size a reader reports, a side below zero beside a positive one
// counted by its length: the BMP reader reports a top-down picture's height
// negated, as its header holds it, yet decodes the picture whole. A
// reader's "no size" (-1 x -1) stays none.
inline QSize reportedPictureSize(const QSize &size) {
    const auto length = [](int side) { return int(qMin<qint64>(qAbs(qint64(side)), INT_MAX)); };
    const bool oneNegated = (size.width() < 0) != (size.height() < 0) && size.width() != 0 && size.height() != 0;
    return oneNegated ? QSize(length(size.width()), length(size.height())) : size;
}

// The size decoding allocates: the reader's, or a GIF's screen, a picture
// inside an icon or an MNG's frame or pictures when larger. `format` is the
// reader's, as for gifScreenSize.
inline QSize decodedPictureSize(const QByteArray &bytes, const QSize &readerSize,
                                const QByteArray &format = QByteArray()) {
    QSize size = reportedPictureSize(readerSize);
    for (const QSize &inner : {gifScreenSize(bytes, format), containedPictureSize(bytes), mngPictureSize(bytes)}) {
        size = largerPictureSize(size, inner);
    }
    return size;
}
