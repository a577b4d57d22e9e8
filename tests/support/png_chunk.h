#pragma once

#include <QByteArray>
#include <QtEndian>

// One PNG chunk as the format lays it out: length, type, data and the
// CRC-32 of type and data, for pictures written by hand.
inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray covered = type + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : covered) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    QByteArray length(4, '\0'), check(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    qToBigEndian<quint32>(~crc, check.data());
    return length + covered + check;
}
