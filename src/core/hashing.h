#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

// CRC-32 as in IEEE 802.3 and zlib (reflected 0x04C11DB7, initial and final
// complement). Any thread.
quint32 hashCrc32(const void* data, std::size_t length);

// Incremental MD5 (RFC 1321). result() finishes the digest; later calls to
// result() return the same bytes and feed() after it is ignored.
class HashMd5 {
public:
    HashMd5();
    ~HashMd5();
    HashMd5(const HashMd5&) = delete;
    HashMd5& operator=(const HashMd5&) = delete;

    void feed(const void* data, std::size_t length);
    // The 16 digest bytes.
    QByteArray result();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// MD5 of the bytes as 32 lowercase hexadecimal digits. Any thread.
QByteArray hashMd5Hex(const void* data, std::size_t length);
QByteArray hashMd5Hex(const QByteArray& data);
