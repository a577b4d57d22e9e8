/*
 * Turns a package file into a folder of files and a manifest of their digests. The bytes go
 * through checkUpdatePackage, decodeUpdatePayload and parseUpdatePayload in that order, so
 * decoding and parsing start only after signature and hash have matched. Each of these steps
 * returns an error text, empty on success, and unpackUpdatePackage stops at the first one that is
 * not empty. No output file is written before all three have passed, and the ready marker comes
 * last, so its presence stands for a complete tree.
 */
#include "platform/updates/update_package.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <lzma.h>
#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <limits>
#include <memory>
#include <new>

#include "platform/delete_path.h"
#include "platform/updates/update_digest.h"
#include "platform/updates/update_payload.h"
#include "platform/updates/update_settings.h"
#include "platform/updates/update_version_file.h"

namespace Platform {
namespace {

// The options liblzma decodes are the caller's to release, with the
// allocator that made them.
void* lzmaAlloc(void*, size_t count, size_t size) {
    // liblzma is C code and expects null when memory runs out; an exception must not pass through
    // it.
    return ::operator new(count * size, std::nothrow);
}

// Has to match lzmaAlloc: memory from operator new goes back through operator delete.
void lzmaFree(void*, void* pointer) {
    ::operator delete(pointer);
}

const lzma_allocator kLzmaAllocator{lzmaAlloc, lzmaFree, nullptr};

// The compressed stream follows the header directly, so its offset is also the header's size.
const qint64 kPackageHeaderBytes = kUpdateStreamOffset;

// This and the next two deleters let unique_ptr release the OpenSSL objects on every return path.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct DecoderFree {
    void operator()(OSSL_DECODER_CTX* context) const { OSSL_DECODER_CTX_free(context); }
};

// "type-specific" selects the PKCS#1 form, "BEGIN RSA PUBLIC KEY", rather than the general "BEGIN
// PUBLIC KEY" one. Returns null when the text holds no such key.
std::unique_ptr<EVP_PKEY, PkeyFree> readPkcs1PublicKey(const QByteArray& pem) {
    // The decoder keeps this variable's address and stores the key through it, so it is declared
    // first and outlives the decoder.
    EVP_PKEY* key = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, DecoderFree> decoder(OSSL_DECODER_CTX_new_for_pkey(
        &key, "PEM", "type-specific", "RSA", OSSL_KEYMGMT_SELECT_PUBLIC_KEY, nullptr, nullptr));
    if (!decoder) {
        return nullptr;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(pem.constData());
    size_t length = size_t(pem.size());
    if (OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return std::unique_ptr<EVP_PKEY, PkeyFree>(key);
}

// digest is the 20-byte SHA-1 value itself, not the data it was made from. Results are compared
// with 1 because OpenSSL may also return negative error codes, which a plain truth test would take
// for success.
bool verifySignature(EVP_PKEY* key, const unsigned char* signature, const unsigned char* digest) {
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree> context(EVP_PKEY_CTX_new(key, nullptr));
    return context && EVP_PKEY_verify_init(context.get()) == 1 &&
           EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
           EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha1()) == 1 &&
           EVP_PKEY_verify(context.get(), signature, kUpdateSignatureBytes, digest, 20) == 1;
}

bool writeWhole(const QString& path, const char* data, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return file.write(data, size) == size;
}

// Writes the checked payload's files below the tree.
bool writeTree(const UpdatePayload& payload, const UpdateSettings& settings, UpdateManifest* manifest) {
    const QString tree = settings.treeFolder();
    for (const UpdatePayloadFile& file : payload.files) {
        // A name may contain folders: "a/b.txt" needs "a" made below the tree first.
        const QString target = tree + QLatin1Char('/') + file.name;
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            settings.log(QStringLiteral("Update Error: cant mkpath for file '%1'").arg(target));
            return false;
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            settings.log(QStringLiteral("Update Error: cant open file '%1' for writing").arg(target));
            return false;
        }
        // Catches a short write as well as the -1 of an error.
        if (out.write(file.data, file.size) < file.size) {
            settings.log(QStringLiteral("Update Error: cant write file '%1'").arg(target));
            return false;
        }
        out.close();
        // Taken from the bytes in memory, not read back from the disk, so a file altered after
        // writing will differ from its entry.
        manifest->sha256.insert(file.name, updateDigest(file.data, file.size));
    }
    return true;
}

}  // namespace

QString checkUpdatePackage(const QByteArray& package, const QByteArray& publicKeyPem) {
    // A package of exactly the header's size has no stream and is refused too. The reads at fixed
    // offsets below rely on this test.
    if (package.size() <= kPackageHeaderBytes) {
        return QStringLiteral("Update Error: bad compressed size: %1").arg(package.size());
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(package.constData());
    // The signature first: a changed digest is a bad signature, a changed
    // byte after it a bad digest.
    const auto key = readPkcs1PublicKey(publicKeyPem);
    if (!key) {
        return QStringLiteral("Update Error: cant read public rsa key!");
    }
    // The signature covers only the stored digest. Comparing that digest with a fresh hash below
    // extends it to all bytes from kUpdateHashedOffset to the end.
    if (!verifySignature(key.get(), bytes, bytes + kUpdateDigestOffset)) {
        return QStringLiteral("Update Error: bad RSA signature of update file!");
    }
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromRawData(package.constData() + kUpdateHashedOffset, package.size() - kUpdateHashedOffset),
        QCryptographicHash::Sha1);
    if (digest != QByteArray::fromRawData(package.constData() + kUpdateDigestOffset, 20)) {
        return QStringLiteral("Update Error: bad SHA1 hash of update file!");
    }
    return QString();
}

// Returns an empty string on success. If decoding itself fails, payload is cleared, so no partial
// output is handed on.
QString decodeUpdatePayload(const QByteArray& package, QByteArray* payload) {
    if (package.size() <= kPackageHeaderBytes) {
        return QStringLiteral("Update Error: bad compressed size: %1").arg(package.size());
    }
    const uchar* header = reinterpret_cast<const uchar*>(package.constData());
    // The header stores the unpacked length as 32 bits, little-endian whatever the machine.
    const quint32 unpacked = qFromLittleEndian<quint32>(header + kUpdateLengthOffset);
    lzma_options_lzma options{};
    // The EXT variant takes the unpacked size from the options, since a raw stream does not carry
    // it. The second entry ends the list.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // The properties are the LZMA SDK's five bytes: lc/lp/pb, then the
    // dictionary size.
    lzma_filter parsed{LZMA_FILTER_LZMA1, nullptr};
    // The first byte packs three values as (pb * 5 + lp) * 9 + lc: 93 means pb 2, lp 0, lc 3.
    lzma_ret result = lzma_properties_decode(&parsed, &kLzmaAllocator, header + kUpdateHashedOffset, 5);
    if (result != LZMA_OK) {
        return QStringLiteral("Update Error: could not uncompress lzma, code: %1").arg(int(result));
    }
    // Only the values of the five bytes: the rest of the decoded options is
    // not all set.
    const lzma_options_lzma* decoded = static_cast<const lzma_options_lzma*>(parsed.options);
    options.dict_size = decoded->dict_size;
    options.lc = decoded->lc;
    options.lp = decoded->lp;
    options.pb = decoded->pb;
    // Only now, as decoded points into this memory; the four values have been copied.
    kLzmaAllocator.free(nullptr, parsed.options);
    // The stream may end with an end marker or just stop at the length.
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    // liblzma takes a 64-bit size in two halves; a 32-bit length leaves the upper one zero.
    options.ext_size_low = unpacked;
    options.ext_size_high = 0;
    // Tested before the cast to int below, which would turn a length above 2147483647 negative.
    // The highest length let through is 2147483583.
    if (unpacked > quint32(std::numeric_limits<int>::max() - 64)) {
        return QStringLiteral("Update Error: could not uncompress lzma, code: %1").arg(int(LZMA_MEM_ERROR));
    }
    try {
        payload->resize(int(unpacked));
    } catch (const std::bad_alloc&) {
        // The length comes from the file, so a size that cannot be allocated is an ordinary error
        // rather than an exception for the caller.
        return QStringLiteral("Update Error: could not uncompress lzma, code: %1").arg(int(LZMA_MEM_ERROR));
    }
    lzma_stream stream = LZMA_STREAM_INIT;
    result = lzma_raw_decoder(&stream, filters);
    if (result == LZMA_OK) {
        stream.next_in = header + kPackageHeaderBytes;
        stream.avail_in = size_t(package.size() - kPackageHeaderBytes);
        stream.next_out = reinterpret_cast<uint8_t*>(payload->data());
        stream.avail_out = unpacked;
        result = lzma_code(&stream, LZMA_FINISH);
        // A full buffer is enough, as with the SDK's one-call decoder.
        if (result == LZMA_STREAM_END || (result == LZMA_OK && stream.avail_out == 0)) {
            result = LZMA_OK;
        } else if (result == LZMA_OK) {
            // The input ended early: with 1000 bytes announced and 600 decoded, 400 are still
            // free, and the short result must not pass as whole.
            result = LZMA_BUF_ERROR;
        }
    }
    // Runs after a failed setup too, which LZMA_STREAM_INIT makes harmless.
    lzma_end(&stream);
    if (result != LZMA_OK) {
        payload->clear();
        return QStringLiteral("Update Error: could not uncompress lzma, code: %1").arg(int(result));
    }
    return QString();
}

// The manifest is meaningful only when this returns true; a failure midway may leave it partly
// filled. Errors are logged here or in writeTree, and clearing the folder is left to the caller.
bool unpackUpdatePackage(const QString& packagePath, const UpdateSettings& settings, UpdateManifest* manifest) {
    manifest->sha256.clear();
    QFile file(packagePath);
    if (!file.open(QIODevice::ReadOnly)) {
        settings.log(QStringLiteral("Update Error: cant read updates file!"));
        return false;
    }
    // Checked before readAll(), so an oversized file is not loaded into memory.
    if (file.size() > kMaxUpdatePackageBytes) {
        settings.log(QStringLiteral("Update Error: bad compressed size: %1").arg(file.size()));
        return false;
    }
    const QByteArray package = file.readAll();
    file.close();
    if (package.size() - kPackageHeaderBytes <= 0) {
        settings.log(QStringLiteral("Update Error: bad compressed size: %1").arg(package.size()));
        return false;
    }
    const QString tree = settings.treeFolder();
    psDeletePath(tree);
    // Whether the deletion worked is read off the disk: old files left in the tree would mix with
    // the new ones.
    if (QFileInfo::exists(tree) || QFileInfo::exists(tree + QStringLiteral("/ready"))) {
        settings.log(QStringLiteral("Update Error: cant clear kupdates/temp dir!"));
        return false;
    }
    QString error = checkUpdatePackage(package, settings.publicKeyPem);
    QByteArray payloadBytes;
    if (error.isEmpty()) {
        error = decodeUpdatePayload(package, &payloadBytes);
    }
    UpdatePayload payload;
    if (error.isEmpty()) {
        error = parseUpdatePayload(payloadBytes.constData(), payloadBytes.size(), settings.ownVersion, &payload);
    }
    if (!error.isEmpty()) {
        settings.log(error);
        return false;
    }
    // Made anew, as it was cleared before the check: whatever stands at its
    // place now (a link into the user's files) was put there since.
    if (!QDir().mkpath(settings.updatesFolder()) || !QDir().mkdir(tree)) {
        settings.log(QStringLiteral("Update Error: cant create kupdates/temp dir!"));
        return false;
    }
    if (!writeTree(payload, settings, manifest)) {
        // writeTree has logged the reason. The partial tree has no ready marker.
        return false;
    }
    const QString versionPath = tree + QStringLiteral("/kdata/version");
    // Written and entered after the payload's files, so if one of them has the same name, this
    // content wins both on disk and in the manifest.
    const QByteArray version = updateVersionFileBytes(quint32(payload.version));
    if (!QDir().mkpath(tree + QStringLiteral("/kdata")) || !writeWhole(versionPath, version.constData(), version.size())) {
        settings.log(QStringLiteral("Update Error: cant write version file '%1'").arg(versionPath));
        return false;
    }
    manifest->sha256.insert(QStringLiteral("kdata/version"), updateDigest(version.constData(), version.size()));
    const QString readyPath = tree + QStringLiteral("/ready");
    QFile ready(readyPath);
    if (!ready.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        settings.log(QStringLiteral("Update Error: cant create ready file '%1'").arg(readyPath));
        return false;
    }
    // QFile buffers the byte, so without flush() a full disk would show only on close(), which
    // returns nothing.
    if (ready.write("1", 1) != 1 || !ready.flush()) {
        settings.log(QStringLiteral("Update Error: cant write ready file '%1'").arg(readyPath));
        return false;
    }
    ready.close();
    // changedUpdateFiles walks over the marker like other files and would report it as added if it
    // had no entry.
    manifest->sha256.insert(QStringLiteral("ready"), updateDigest("1", 1));
    // The package goes only after everything has succeeded. The result is ignored, since the tree
    // is already complete.
    QFile::remove(packagePath);
    return true;
}

}  // namespace Platform
