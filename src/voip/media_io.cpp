/*
 * Turns a seek request into an absolute position and serves reads from a byte array, as FFmpeg's
 * custom I/O expects, and puts FFmpeg's error codes into words.
 */
#include "voip/media_io.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cstdio>
#include <cstring>

qint64 seekTarget(qint64 offset, int whence, qint64 current, qint64 size) {
    switch (whence) {
    case SEEK_SET:
        return offset;
    case SEEK_CUR:
        return current + offset;
    case SEEK_END:
        return size + offset;
    default:
        return -1;
    }
}

int readFromMemory(const QByteArray& data, int& position, uint8_t* buffer, int size) {
    const int count = qMin(size, data.size() - position);
    // With 10 bytes, position 8 and size 4, two bytes are copied; the next call counts 0 and
    // reports the end.
    if (count <= 0) {
        return AVERROR_EOF;
    }
    std::memcpy(buffer, data.constData() + position, size_t(count));
    position += count;
    return count;
}

QString ffmpegErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_make_error_string(text, sizeof(text), error);
    return QString::fromUtf8(text);
}
