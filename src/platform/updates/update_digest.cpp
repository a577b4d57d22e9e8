#include "platform/updates/update_digest.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace Platform {
namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

QByteArray finish(EVP_MD_CTX* context) {
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char*>(digest.data()), &length) != 1) {
        return QByteArray();
    }
    digest.resize(int(length));
    return digest;
}

}  // namespace

QByteArray updateDigest(const char* data, qint64 size) {
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data, size_t(size)) != 1) {
        return QByteArray();
    }
    return finish(context.get());
}

QByteArray updateFileDigest(const QString& path) {
    QFile file(path);
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!file.open(QIODevice::ReadOnly) || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return QByteArray();
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0) {
            return QByteArray();
        }
        if (got == 0) {
            break;
        }
        if (EVP_DigestUpdate(context.get(), buffer.constData(), size_t(got)) != 1) {
            return QByteArray();
        }
    }
    return finish(context.get());
}

}  // namespace Platform
