#pragma once

#include "storage/cloudfilekey.h"
#include "storage/storedimage.h"
#include "storage/task.h"

class CloudFileCallBack;
class QDataStream;

// Downloaded pictures kept in enciphered per-user files, indexed by the map's
// cloudImagesMap. File names come from the drawn file keys, never from the
// cloud key texts. GUI thread, where the map lives.
namespace Local {

// Keeps the picture under its cloud key; an existing entry keeps its file,
// which is written over. Nothing happens while storage does not work.
void writeCloudImage(const CloudFileKey& key, const StoredImage& image);

// Queues the load of a cached picture for the loader and returns the task's
// id; null when the key is not cached or no loader is given. The answer
// reaches the localLoaded hook on this thread, unless the loader was
// destroyed before.
TaskId startCloudImageLoad(const CloudFileKey& key, CloudFileCallBack* loader);

// What an entry counts towards cloudImagesSize: the enciphered record's
// padded length plus the file's framing.
qint32 cloudImageSizeEstimate(const CloudFileKey& key, const QByteArray& bytes);

// The record inside a cache file: first, second, kind, bytes. The reader is
// false for a record that is truncated or malformed.
void writeCloudImageRecord(QDataStream& stream, const CloudFileKey& key, const StoredImage& image);
bool readCloudImageRecord(QDataStream& stream, CloudFileKey* key, StoredImage* image);

}  // namespace Local
