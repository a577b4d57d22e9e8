#include "storage/settingsvalues.h"
#include "storage/storagehooks.h"
#include "storage/usermap.h"

namespace Local {

SettingsValues& settings() {
    static SettingsValues values;
    return values;
}

StorageHooks& hooks() {
    static StorageHooks value;
    return value;
}

UserMap& userMap() {
    static UserMap value;
    return value;
}

}  // namespace Local
