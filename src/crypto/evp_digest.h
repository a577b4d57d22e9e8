#pragma once

#include <QByteArray>

#include <openssl/evp.h>

// One digest of the bytes with OpenSSL's algorithm; empty when it fails or
// gives another length than the one expected.
inline QByteArray evpDigestOf(const EVP_MD *algorithm, int expected, const char *data, int size)
{
    QByteArray digest(expected, Qt::Uninitialized);
    unsigned int written = 0;
    if (EVP_Digest(data, size_t(size), reinterpret_cast<unsigned char *>(digest.data()), &written, algorithm,
                   nullptr)
            != 1
        || written != unsigned(expected))
        return QByteArray();
    return digest;
}
