/*
 * Computes a table-driven CRC-32 in one call and an MD5 digest either piecewise or in one call.
 * The hashMd5Hex functions run a temporary HashMd5 through feed and result and return lowercase
 * hex, while result itself returns the raw bytes. HashMd5 accepts data until the first result,
 * which fixes the digest.
 */
#include "core/hashing.h"

#include <openssl/evp.h>

#include <array>

namespace {

std::array<quint32, 256> makeCrcTable() {
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 value = i;
        for (int bit = 0; bit < 8; ++bit) {
            // Works from the lowest bit, with the polynomial bit-reversed to match. Entry 128
            // shifts down to 1 in seven passes, and the eighth turns it into 0xEDB88320.
            value = (value & 1) ? (0xEDB88320u ^ (value >> 1)) : (value >> 1);
        }
        table[i] = value;
    }
    return table;
}

}  // namespace

quint32 hashCrc32(const void* data, std::size_t length) {
    static const std::array<quint32, 256> table = makeCrcTable();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    quint32 crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    // Undoes the starting value for empty input, whose checksum is therefore 0.
    return crc ^ 0xFFFFFFFFu;
}

struct HashMd5::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool finished = false;
    QByteArray digest;
};

HashMd5::HashMd5() : state_(new State) {
    EVP_DigestInit_ex(state_->context, EVP_md5(), nullptr);
}

HashMd5::~HashMd5() {
    EVP_MD_CTX_free(state_->context);
}

void HashMd5::feed(const void* data, std::size_t length) {
    // Finalising ends the context's use, so data fed after result is ignored rather than passed to
    // it.
    if (!state_->finished && length > 0) {
        EVP_DigestUpdate(state_->context, data, length);
    }
}

QByteArray HashMd5::result() {
    // Finalises once and keeps the digest, so repeated calls return the same bytes.
    if (!state_->finished) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(state_->context, digest, &size);
        state_->digest = QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(size));
        state_->finished = true;
    }
    return state_->digest;
}

QByteArray hashMd5Hex(const void* data, std::size_t length) {
    HashMd5 md5;
    md5.feed(data, length);
    return md5.result().toHex();
}

QByteArray hashMd5Hex(const QByteArray& data) {
    return hashMd5Hex(data.constData(), static_cast<std::size_t>(data.size()));
}
