#include "storage/randombytes.h"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace Local {

void fillRandom(void* buffer, std::size_t length) {
    if (length == 0) {
        return;
    }
    if (RAND_bytes(static_cast<unsigned char*>(buffer), static_cast<int>(length)) != 1) {
        std::fputs("Critical Error: random generator failed\n", stderr);
        std::abort();
    }
}

QByteArray randomBytes(int length) {
    QByteArray result(length, Qt::Uninitialized);
    fillRandom(result.data(), static_cast<std::size_t>(length));
    return result;
}

}  // namespace Local
