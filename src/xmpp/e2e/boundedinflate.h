#pragma once

#include <QByteArray>

#include <functional>

// Takes each step of inflated output; false stops the inflation (a write
// that failed).
using InflateSink = std::function<bool(const char *data, qint64 size)>;

// Reads qCompress's form (a 4-byte big-endian size, then a zlib stream)
// inflating in steps of 64 KiB into sink, and gives up as soon as the
// output would pass limit: a small authenticated input may still be made to
// expand without bound. False on a damaged stream, trailing bytes, too much
// output or a sink that refused; what the sink took is then to be dropped.
bool boundedInflate(const QByteArray &compressed, qint64 limit, const InflateSink &sink);
// The same into memory; out is set only on success.
bool boundedInflate(const QByteArray &compressed, qint64 limit, QByteArray *out);
