/*
 * Applies AES-256-CBC under one process-wide key and IV, to data cut into fixed chunks and to
 * single base64 message bodies. setDataBlockKey stores the pair, and the other calls read it
 * through aesCbc while holding the same mutex. Chunked data does not record its own length, so
 * whoever encrypts must keep the plain length for decryption.
 */
#include "xmpp/e2e/datablockcipher.h"

#include "crypto/cbccipher.h"
#include "xmpp/e2e/e2elog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTextCodec>

#include <openssl/evp.h>

namespace {

// Key and IV sit beside the mutex that guards them, so they are changed and read as a pair.
struct DataBlockKey {
    QMutex mutex;
    QByteArray key;
    QByteArray iv;
};

// A function-local static is built on first use, and C++ makes that safe across threads.
DataBlockKey &dataBlockKey()
{
    static DataBlockKey setting;
    return setting;
}

// Caller holds the lock.
bool aesCbc(CbcDirection direction, const QByteArray &in, QByteArray *out)
{
    const DataBlockKey &setting = dataBlockKey();
    return runCbcCipher(EVP_aes_256_cbc(), direction, setting.key, setting.iv, in, *out);
}

}  // namespace

bool setDataBlockKey(const QByteArray &key, const QByteArray &iv)
{
    const bool cleared = key.isEmpty() && iv.isEmpty();
    // Giving just one of the two is refused as well, since it is neither a clearing nor a full
    // setting.
    if (!cleared && (key.size() != kDataBlockKeySize || iv.size() != kDataBlockIvSize))
        return false;
    DataBlockKey &setting = dataBlockKey();
    QMutexLocker lock(&setting.mutex);
    setting.key = key;
    setting.iv = iv;
    return true;
}

// The lock is held for all chunks, so a key change can't fall between two of them. For example,
// 600 bytes make two chunks, the second with 88 bytes of data and 424 zeros, and 1056 bytes come
// out. Empty input gives empty output and true without using the key.
bool dataBlockEncrypt(const QByteArray &plain, QByteArray &out)
{
    QMutexLocker lock(&dataBlockKey().mutex);
    out.clear();
    for (int offset = 0; offset < plain.size(); offset += kDataBlockPlainChunk) {
        QByteArray chunk = plain.mid(offset, kDataBlockPlainChunk);
        chunk.append(QByteArray(kDataBlockPlainChunk - chunk.size(), '\0'));
        QByteArray cipher;
        if (!aesCbc(CbcDirection::Encrypt, chunk, &cipher)) {
            E2E_ERROR(QStringLiteral("data block encryption failed."));
            return false;
        }
        out.append(cipher);
    }
    E2E_INFO(QStringLiteral("encrypt success: plain len %1, cipher len %2").arg(plain.size()).arg(out.size()));
    return true;
}

bool dataBlockDecrypt(const QByteArray &cipher, QByteArray &out, int plainLength)
{
    QMutexLocker lock(&dataBlockKey().mutex);
    const int chunks = cipher.size() / kDataBlockCipherChunk;
    if (plainLength < 0) {
        E2E_WARNING(QStringLiteral("invalid data size. (encrypted data size %1, origin data size %2)")
                        .arg(cipher.size())
                        .arg(plainLength));
        return false;
    }
    // The number of zeros added to the last chunk: 1056 cipher bytes are 2 chunks, so with a plain
    // length of 600 the fill is 1024 - 600 = 424.
    int fill = chunks * kDataBlockPlainChunk - plainLength;
    if (fill >= kDataBlockPlainChunk || fill < 0) {
        E2E_WARNING(QStringLiteral("invalid data size. (encrypted data size %1, origin data size %2)")
                        .arg(cipher.size())
                        .arg(plainLength));
        // More than the chunks hold cannot be delivered.
        if (fill < 0)
            return false;
        // The length ends before the last chunk begins, so nothing is cut and all chunks are
        // returned whole, with the warning above as the only sign.
        fill = 0;
    }
    QByteArray result;
    for (int i = 0; i < chunks; ++i) {
        QByteArray plain;
        if (!aesCbc(CbcDirection::Decrypt, cipher.mid(i * kDataBlockCipherChunk, kDataBlockCipherChunk), &plain)
            || plain.size() != kDataBlockPlainChunk) {
            E2E_ERROR(QStringLiteral("data block decryption failed."));
            return false;
        }
        // Only the last chunk was filled up; the earlier ones are full.
        if (i == chunks - 1)
            plain.chop(fill);
        result.append(plain);
    }
    // Unlike dataBlockEncrypt, out is touched only when every chunk succeeded.
    out = result;
    E2E_INFO(QStringLiteral("decrypt success: cipher len %1, plain len %2").arg(cipher.size()).arg(out.size()));
    return true;
}

QString messageBlockDecrypt(const QString &text, bool *decipheredText)
{
    // Strict decoding makes ordinary text with spaces or punctuation fail here, instead of having
    // those characters skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QByteArray plain;
    bool deciphered = false;
    if (decoded && !(*decoded).isEmpty()) {
        QMutexLocker lock(&dataBlockKey().mutex);
        deciphered = aesCbc(CbcDirection::Decrypt, *decoded, &plain);
    }
    // Counts the bytes that are not valid UTF-8. It stays at zero when nothing was deciphered,
    // which is why the tests below check deciphered too.
    QTextCodec::ConverterState state;
    const QString result = deciphered
        ? QTextCodec::codecForName("UTF-8")->toUnicode(plain.constData(), plain.size(), &state)
        : QString();
    if (decipheredText)
        *decipheredText = deciphered && state.invalidChars == 0;
    if (!deciphered || state.invalidChars > 0) {
        E2E_INFO(QStringLiteral("message body not block enciphered, shown as it came. length:%1")
                     .arg(text.size()));
        return text;
    }
    E2E_INFO(QStringLiteral("message body block deciphered: not end-to-end encrypted. length:%1")
                 .arg(text.size()));
    return result;
}
