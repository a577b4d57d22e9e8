#pragma once

#include <QByteArray>

// Reads qCompress's form (a 4-byte big-endian size, then a zlib stream)
// inflating in steps, and gives up as soon as the output would pass limit:
// a small authenticated input may still be made to expand without bound.
// False on a damaged stream, trailing bytes or too much output.
bool boundedInflate(const QByteArray &compressed, qint64 limit, QByteArray *out);
