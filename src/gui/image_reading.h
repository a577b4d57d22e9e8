#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures from outside (files, bytes, downloads) are measured before they
// are decoded: one larger than 100 MiB of 32-bit pixels is refused, so a
// header announcing a huge size never allocates it.
constexpr qint64 kMaxPictureBytes = 100LL * 1024 * 1024;

// Decodes `bytes` in `format` (empty: detect). On success `format` becomes
// the format found. A refused or broken picture gives a null image and a log
// line naming `what` (a path or a kind, never the content).
QImage readPicture(const QByteArray &bytes, QByteArray &format, const QString &what);

// True when width × height × 4 fits the budget (and both are positive).
bool pictureSizeAllowed(const QSize &size);
