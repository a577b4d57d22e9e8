#include "xmpp/e2e/boundedinflate.h"

#include <zlib.h>

#include <algorithm>

namespace {

constexpr int kSizePrefix = 4;
constexpr qint64 kStep = 64 * 1024;

}  // namespace

bool boundedInflate(const QByteArray &compressed, qint64 limit, QByteArray *out)
{
    if (limit < 0)
        return false;
    // qCompress writes nothing but a zero size prefix for empty input.
    if (compressed == QByteArray(kSizePrefix, '\0')) {
        *out = QByteArray("", 0);
        return true;
    }
    if (compressed.size() <= kSizePrefix)
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + kSizePrefix));
    stream.avail_in = uInt(compressed.size() - kSizePrefix);
    QByteArray result;
    int status = Z_OK;
    while (status == Z_OK) {
        // One byte past the limit shows an output that is too big.
        const qint64 room = std::min<qint64>(kStep, limit + 1 - result.size());
        if (room <= 0)
            break;
        const int start = result.size();
        result.resize(start + int(room));
        stream.next_out = reinterpret_cast<Bytef *>(result.data() + start);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        result.resize(start + int(room) - int(stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;  // the stream ends before its end mark
    }
    const bool complete = status == Z_STREAM_END && stream.avail_in == 0 && result.size() <= limit;
    inflateEnd(&stream);
    if (!complete)
        return false;
    *out = result;
    return true;
}
