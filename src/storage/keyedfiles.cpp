/*
 * Finds, draws and removes keyed files under the one or two disk names their options give them.
 */
#include "storage/keyedfiles.h"

#include "core/crypto_random.h"
#include "storage/storagepaths.h"

#include <QFile>

namespace Local {

bool fileExists(const QString& name, FileOptions options) {
    if (QFile::exists(diskName(name, options, 0))) {
        return true;
    }
    return options.testFlag(FileOption::Safe) && QFile::exists(diskName(name, options, 1));
}

FileKey genKey(FileOptions options) {
    if (!isWorking(options)) {
        return 0;
    }
    FileKey key = 0;
    do {
        // Zero is redrawn because it means "no file", and a key with a copy on disk because its
        // file would be written over.
        memset_rand(&key, sizeof(key));
    } while (key == 0 || fileExists(toFilePart(key), options));
    return key;
}

void clearKey(FileKey key, FileOptions options) {
    if (!isWorking(options)) {
        return;
    }
    const QString name = toFilePart(key);
    QFile::remove(diskName(name, options, 0));
    if (options.testFlag(FileOption::Safe)) {
        QFile::remove(diskName(name, options, 1));
    }
}

}  // namespace Local
