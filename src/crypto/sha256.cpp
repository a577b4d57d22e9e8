/*
 * Passes OpenSSL's SHA-256 and its 32-byte digest size to evpDigestOf.
 */
#include "crypto/sha256.h"

#include "crypto/evp_digest.h"

#include <openssl/evp.h>

QByteArray sha256Hash(const QByteArray &data)
{
    return evpDigestOf(EVP_sha256(), kSha256DigestSize, data.constData(), data.size());
}
