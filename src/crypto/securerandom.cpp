/*
 * Fills an uninitialised array through RAND_bytes; a failed or non-positive request gives an empty
 * array, never partial bytes.
 */
#include "crypto/securerandom.h"

#include <openssl/rand.h>

QByteArray secureRandomBytes(int count)
{
    if (count <= 0)
        return QByteArray();
    QByteArray result(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(result.data()), count) != 1)
        return QByteArray();
    return result;
}
