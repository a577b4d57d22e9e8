/*
 * Inflates qCompress output piece by piece into a sink, counting what comes out so that it never
 * hands over more than the limit. The in-memory overload runs the same loop with a sink that
 * appends to a byte array.
 */
#include "xmpp/e2e/boundedinflate.h"

#include <zlib.h>

#include <algorithm>

namespace {

constexpr int kSizePrefix = 4;
constexpr qint64 kStep = 64 * 1024;

}  // namespace

bool boundedInflate(const QByteArray &compressed, qint64 limit, const InflateSink &sink)
{
    if (limit < 0)
        return false;
    // qCompress writes nothing but a zero size prefix for empty input.
    if (compressed == QByteArray(kSizePrefix, '\0'))
        return true;
    // Four bytes or fewer leave no room for a zlib stream after the prefix.
    if (compressed.size() <= kSizePrefix)
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + kSizePrefix));
    stream.avail_in = uInt(compressed.size() - kSizePrefix);
    char buffer[kStep];
    qint64 total = 0;
    int status = Z_OK;
    bool taken = true;
    while (status == Z_OK && taken) {
        // One byte past the limit shows an output that is too big.
        const qint64 room = std::min<qint64>(kStep, limit + 1 - total);
        // Reached once total is limit + 1. With a limit of 100 the first room is 101; if all 101
        // bytes are filled, the sink is not called and the next round stops here.
        if (room <= 0)
            break;
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        const qint64 produced = room - qint64(stream.avail_out);
        total += produced;
        if (produced > 0 && total <= limit)
            taken = sink(buffer, produced);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;  // the stream ends before its end mark
    }
    // Trailing input fails even when the stream itself ended well.
    const bool complete = taken && status == Z_STREAM_END && stream.avail_in == 0 && total <= limit;
    inflateEnd(&stream);
    return complete;
}

bool boundedInflate(const QByteArray &compressed, qint64 limit, QByteArray *out)
{
    // Empty but not null, so a successful empty result can be told from an unset array.
    QByteArray result("", 0);
    const bool read = boundedInflate(compressed, limit, [&result](const char *data, qint64 size) {
        result.append(data, int(size));
        return true;
    });
    if (read)
        *out = result;
    return read;
}
