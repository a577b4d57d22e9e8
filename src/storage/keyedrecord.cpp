#include "storage/keyedrecord.h"

#include "storage/encrypteddescriptor.h"
#include "storage/filewritedescriptor.h"
#include "storage/keyedfiles.h"
#include "storage/localkeys.h"
#include "storage/mapfile.h"
#include "storage/usermap.h"

namespace Local {
namespace {

constexpr FileOptions kUserSafe = FileOption::User | FileOption::Safe;

}  // namespace

bool writeKeyedRecord(FileKey* key, int sizeHint, const std::function<void(QDataStream&)>& writeContent) {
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
    return file.writeEncrypted(record, localKey()) && file.finish();
}

void removeKeyedRecord(FileKey* key) {
    clearKey(*key, kUserSafe);
    *key = 0;
    userMap().changed = true;
    writeMap(WriteMapSoon);
}

}  // namespace Local
