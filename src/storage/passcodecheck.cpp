/*
 * Derives a candidate pass key from the passcode and the salt in memory, then compares it with the
 * current one in time that does not depend on where they differ.
 */
#include "storage/passcodecheck.h"

#include "storage/localkeys.h"
#include "storage/usermap.h"

#include <openssl/crypto.h>

namespace Local {

bool passcodeMatches(const QByteArray& passcode) {
    const QByteArray& salt = userMap().passKeySalt;
    if (salt.isEmpty() || !passKey().created()) {
        return false;
    }
    AuthKey candidate;
    if (!createLocalKey(passcode, salt, &candidate)) {
        return false;
    }
    return CRYPTO_memcmp(candidate.data(), passKey().data(), AuthKey::kSize) == 0;
}

}  // namespace Local
