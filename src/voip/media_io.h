#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// What FFmpeg's custom I/O callbacks share, over bytes in memory or a file.

// The position a seek from the start (SEEK_SET), the current position
// (SEEK_CUR) or the end (SEEK_END) reaches; -1 for any other mode.
qint64 seekTarget(qint64 offset, int whence, qint64 current, qint64 size);

// Copies what is left of `data` from `position` on, at most `size` bytes,
// and advances; FFmpeg's end-of-file code when nothing is left.
int readFromMemory(const QByteArray& data, int& position, uint8_t* buffer, int size);

// FFmpeg's text for an error code.
QString ffmpegErrorText(int error);
