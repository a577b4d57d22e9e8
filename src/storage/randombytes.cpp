#include "storage/randombytes.h"

#include "core/crypto_random.h"

namespace Local {

QByteArray randomBytes(int length) {
    QByteArray result(length, Qt::Uninitialized);
    if (length > 0) {
        memset_rand(result.data(), std::size_t(length));
    }
    return result;
}

}  // namespace Local
