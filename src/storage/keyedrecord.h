#pragma once

#include "storage/filekey.h"
#include "storage/filereaddescriptor.h"

#include <functional>

class QDataStream;

namespace Local {

// Writes a per-user keyed file holding one record under the local key. When
// *key is 0 a fresh key is drawn first and the map is written soon after, so
// the file is reachable before anything else happens. False when storage is
// not working or the write failed.
bool writeKeyedRecord(FileKey* key, qint64 sizeHint, const std::function<void(QDataStream&)>& writeContent);

// Removes both copies of the keyed file, forgets *key and asks for a map
// write. A later version's file stays, with its key: false then.
bool removeKeyedRecord(FileKey* key);

// After a per-user keyed file did not read: true when its key is to be
// forgotten, because the file is absent, or damaged and now set aside under
// another name. A file of a later version or one unreadable for now keeps
// its key and stays as it is.
bool releaseUnreadKey(FileKey key, FileReadStatus status);

}  // namespace Local
