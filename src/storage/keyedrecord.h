#pragma once

#include "storage/filekey.h"

#include <functional>

class QDataStream;

namespace Local {

// Writes a per-user keyed file holding one record under the local key. When
// *key is 0 a fresh key is drawn first and the map is written soon after, so
// the file is reachable before anything else happens. False when storage is
// not working or the write failed.
bool writeKeyedRecord(FileKey* key, int sizeHint, const std::function<void(QDataStream&)>& writeContent);

// Removes both copies of the keyed file, forgets *key and asks for a map write.
void removeKeyedRecord(FileKey* key);

}  // namespace Local
