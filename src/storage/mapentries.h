#pragma once

#include <QDataStream>

// The entries of the map record: a 32-bit type, then the entry's values.
namespace Local {

struct UserMap;

// Reads entries until the record ends into map; false, with a log line, on an
// unknown type that carries no length, or a stream failure. Unknown types
// with the high bit set are followed by their length and skipped.
bool readMapEntries(QDataStream& stream, UserMap* map);

// Writes every entry that holds something, in type order.
void writeMapEntries(QDataStream& stream, const UserMap& map);

}  // namespace Local
