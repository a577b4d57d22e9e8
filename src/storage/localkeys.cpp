#include "storage/localkeys.h"

namespace Local {

AuthKey& settingsKey() {
    static AuthKey key;
    return key;
}

AuthKey& passKey() {
    static AuthKey key;
    return key;
}

AuthKey& localKey() {
    static AuthKey key;
    return key;
}

}  // namespace Local
