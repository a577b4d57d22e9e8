/*
 * Keeps one-record user files in step with the keys that lead to them. Writing draws a missing key
 * and asks for a map write before the file is made; removal deletes the file before the key is
 * dropped.
 */
#include "storage/keyedrecord.h"

#include "storage/encrypteddescriptor.h"
#include "storage/filewritedescriptor.h"
#include "storage/keyedfiles.h"
#include "storage/localkeys.h"
#include "storage/mapfile.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"

namespace Local {
namespace {

constexpr FileOptions kUserSafe = FileOption::User | FileOption::Safe;

}  // namespace

bool writeKeyedRecord(FileKey* key, qint64 sizeHint, const std::function<void(QDataStream&)>& writeContent) {
    if (!*key) {
        *key = genKey(kUserSafe);
        if (!*key) {
            return false;
        }
        userMap().changed = true;
        writeMap(WriteMapFast);
    }
    EncryptedDescriptor record(sizeHint);
    writeContent(record.stream);
    FileWriteDescriptor file(*key, kUserSafe);
    // If writeEncrypted fails, finish is left to the destructor, which then discards the new copy.
    return file.writeEncrypted(record, localKey()) && file.finish();
}

bool removeKeyedRecord(FileKey* key) {
    for (int copy = 0; copy < 2; ++copy) {
        // Both copies are checked before either is removed, so a refusal leaves files, key and map
        // untouched.
        if (isLaterVersionCopy(diskName(toFilePart(*key), kUserSafe, copy))) {
            return false;  // a later version's file stays where that version finds it
        }
    }
    clearKey(*key, kUserSafe);
    *key = 0;
    userMap().changed = true;
    writeMap(WriteMapSoon);
    return true;
}

bool releaseUnreadKey(FileKey key, FileReadStatus status) {
    switch (status) {
    case FileReadStatus::Absent:
        return true;
    case FileReadStatus::Damaged:
        return setAsideDamaged(toFilePart(key), kUserSafe);
    // Unreadable and Newer come here, and so does Done: the key is kept.
    default:
        return false;
    }
}

}  // namespace Local
