/*
 * Holds bytes in a vector and wipes its buffer before giving it up. Assignment, append and the
 * destructor all go through clear, so replaced contents are overwritten before their memory is
 * released. Slices are SecretBytes too and wipe themselves in the same way.
 */
#include "crypto/secretbytes.h"

#include <openssl/crypto.h>

#include <algorithm>

SecretBytes::SecretBytes(const QByteArray &bytes) : m_bytes(bytes.cbegin(), bytes.cend()) {}

// A negative size is treated as zero.
SecretBytes::SecretBytes(const char *bytes, int size) : m_bytes(bytes, bytes + std::max(size, 0)) {}

SecretBytes SecretBytes::ofSize(int size)
{
    SecretBytes bytes;
    // The vector fills the new bytes with zeros.
    bytes.m_bytes.resize(size_t(std::max(size, 0)));
    return bytes;
}

SecretBytes::SecretBytes(SecretBytes &&other) noexcept : m_bytes(std::move(other.m_bytes))
{
    other.m_bytes.clear();
}

SecretBytes &SecretBytes::operator=(const SecretBytes &other)
{
    if (this != &other) {
        // Wiped before the assignment, which could otherwise free the old buffer with its bytes
        // intact. The self check matters because clear would destroy the source.
        clear();
        m_bytes = other.m_bytes;
    }
    return *this;
}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept
{
    if (this != &other) {
        clear();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

SecretBytes::~SecretBytes() { clear(); }

void SecretBytes::clear()
{
    // The whole capacity: a shrunk buffer may still hold earlier bytes.
    m_bytes.resize(m_bytes.capacity());
    // OPENSSL_cleanse is used because an ordinary memset just before a release may be optimised
    // away. Growing to the existing capacity above does not reallocate.
    if (!m_bytes.empty())
        OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

SecretBytes SecretBytes::left(int count) const { return mid(0, count); }

SecretBytes SecretBytes::mid(int position, int count) const
{
    // Both ends are clamped to the contents: of 10 bytes, mid(8, 5) gives the last two and mid(12,
    // 5) gives none. A negative count means up to the end, which also holds for left.
    const int start = std::clamp(position, 0, size());
    const int end = count < 0 ? size() : std::clamp(start + count, start, size());
    return SecretBytes(constData() + start, end - start);
}

SecretBytes &SecretBytes::append(const SecretBytes &more)
{
    // Grow through a fresh buffer so that no reallocation leaves a copy behind.
    std::vector<char> joined;
    joined.reserve(m_bytes.size() + more.m_bytes.size());
    joined.insert(joined.end(), m_bytes.cbegin(), m_bytes.cend());
    joined.insert(joined.end(), more.m_bytes.cbegin(), more.m_bytes.cend());
    // The old buffer is wiped only after both parts were copied, so appending an object to itself
    // works.
    clear();
    m_bytes = std::move(joined);
    return *this;
}

// The result is an ordinary QByteArray, which does not wipe its memory; the caller has to deal
// with that copy.
QByteArray SecretBytes::toByteArray() const { return QByteArray(constData(), size()); }

bool SecretBytes::operator==(const SecretBytes &other) const
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ; only a difference in length
    // returns early.
    return size() == other.size()
        && (isEmpty() || CRYPTO_memcmp(constData(), other.constData(), m_bytes.size()) == 0);
}
