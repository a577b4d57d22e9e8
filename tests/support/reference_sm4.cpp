/*
 * Runs the whole input through one EVP context and returns exactly the bytes it produced, in
 * either direction.
 */
#include "support/reference_sm4.h"

#include <openssl/evp.h>

QByteArray referenceSm4Cbc(bool encrypt, const QByteArray& in, const QByteArray& key, const QByteArray& iv) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Padding adds 1 to 16 bytes when enciphering, so 16 bytes in give 32 out and need this extra
    // block.
    QByteArray out(in.size() + 16, '\0');
    int n = 0;
    int tail = 0;
    const bool done =
        EVP_CipherInit_ex(ctx, EVP_sm4_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                          reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0) == 1
        && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                            reinterpret_cast<const unsigned char*>(in.constData()), in.size()) == 1
        && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!done) {
        return QByteArray();
    }
    // Update wrote n bytes and Final tail more.
    out.truncate(n + tail);
    return out;
}
