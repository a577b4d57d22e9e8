#pragma once

#include <QByteArray>
#include <QtGlobal>

// The kind of a cache answer that holds no picture: a loader told this kind
// fetches the picture from the cloud instead.
constexpr qint32 unknownFileKind = qint32(0xAA963B05);

// A picture as the cloud image loader keeps it: its kind (0 for a download)
// and its encoded bytes.
struct StoredImage {
    qint32 kind = 0;
    QByteArray bytes;
};
