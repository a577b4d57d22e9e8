#include "storage/encrypteddescriptor.h"

#include "core/logs.h"

#include "storage/authkey.h"
#include "storage/filereaddescriptor.h"
#include "storage/framedformat.h"
#include "storage/localkeys.h"
#include "storage/randombytes.h"

#include <QtEndian>
#include <openssl/evp.h>

namespace Local {
namespace {

constexpr int kMsgKeySize = 16;

// Through OpenSSL, whose SHA-1 uses the processor's instructions: records
// as large as a cached picture are hashed on every read.
QByteArray msgKeyOf(const QByteArray& padded) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(padded.constData(), size_t(padded.size()), digest, &size, EVP_sha1(), nullptr) != 1) {
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char*>(digest), kMsgKeySize);
}

const unsigned char* bytesOf(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

}  // namespace

EncryptedDescriptor::EncryptedDescriptor() = default;

EncryptedDescriptor::EncryptedDescriptor(qint64 sizeHint) {
    const qint64 hint = qBound(qint64(0), sizeHint, kFramedPayloadLimit);
    data.reserve(int(((4 + hint + 15) / 16) * 16));
    data.resize(4);
    data.fill('\0');
    buffer.setBuffer(&data);
    buffer.open(QIODevice::WriteOnly);
    buffer.seek(4);
    stream.setDevice(&buffer);
    stream.setVersion(kRecordStreamVersion);
}

EncryptedDescriptor::~EncryptedDescriptor() {
    finish();
}

void EncryptedDescriptor::finish() {
    stream.setDevice(nullptr);
    if (buffer.isOpen()) {
        buffer.close();
    }
    buffer.setBuffer(nullptr);
}

void EncryptedDescriptor::openForReading(const QByteArray& plaintext) {
    finish();
    data = plaintext;
    buffer.setBuffer(&data);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(4);
    stream.setDevice(&buffer);
    stream.setVersion(kRecordStreamVersion);
}

bool prepareEncrypted(EncryptedDescriptor& record, const AuthKey& key, QByteArray* stored) {
    record.finish();
    QByteArray& data = record.data;
    const int length = data.size();
    if (length % 16) {
        const int padding = 16 - length % 16;
        data.append(randomBytes(padding));
    }
    qToLittleEndian(quint32(length), data.data());
    const QByteArray msgKey = msgKeyOf(data);
    if (msgKey.size() != kMsgKeySize) {
        return false;
    }
    QByteArray result(kMsgKeySize + data.size(), Qt::Uninitialized);
    std::copy(msgKey.cbegin(), msgKey.cend(), result.begin());
    if (!aesEncryptLocal(bytesOf(data), reinterpret_cast<unsigned char*>(result.data()) + kMsgKeySize,
                         data.size(), key, bytesOf(msgKey))) {
        return false;
    }
    *stored = result;
    return true;
}

bool decryptLocal(EncryptedDescriptor& result, const QByteArray& stored, const AuthKey& key) {
    if (stored.size() <= kMsgKeySize || stored.size() % 16) {
        LOG_WARNING(QStringLiteral("App Error: bad encrypted part size: %1").arg(stored.size()));
        return false;
    }
    const int fullLength = stored.size() - kMsgKeySize;
    const QByteArray msgKey = stored.left(kMsgKeySize);
    QByteArray plain(fullLength, Qt::Uninitialized);
    if (!aesDecryptLocal(bytesOf(stored) + kMsgKeySize, reinterpret_cast<unsigned char*>(plain.data()),
                         fullLength, key, bytesOf(msgKey))) {
        return false;
    }
    if (msgKeyOf(plain) != msgKey) {
        LOG_ERROR(QStringLiteral("App Info: bad decrypt key, data not decrypted - incorrect password?"));
        return false;
    }
    const quint32 length = qFromLittleEndian<quint32>(plain.constData());
    if (length > quint32(plain.size()) || length <= quint32(fullLength - 16) || length < 4) {
        LOG_ERROR(QStringLiteral("App Error: bad decrypted part size: %1, fullLen: %2, decrypted size: %3")
                               .arg(length).arg(fullLength).arg(plain.size()));
        return false;
    }
    plain.truncate(int(length));
    result.openForReading(plain);
    return true;
}

bool readEncryptedFile(FileReadDescriptor& result, const QString& name, FileOptions options) {
    if (!readFile(result, name, options)) {
        return false;
    }
    QByteArray stored;
    result.stream >> stored;
    EncryptedDescriptor record;
    if (!checkStreamStatus(result.stream) || !decryptLocal(record, stored, localKey())) {
        result.reset();
        result.status = FileReadStatus::Damaged;
        return false;
    }
    record.finish();
    result.data = record.data;
    result.attach(4);
    return true;
}

bool readEncryptedFile(FileReadDescriptor& result, FileKey key, FileOptions options) {
    return readEncryptedFile(result, toFilePart(key), options);
}

}  // namespace Local
