/*
 * Prepares the crypto library's generator once and then serves random bytes from it. initOpenSsl
 * sets the initialised flag that memset_rand tests, so it has to run first. A failed draw ends the
 * process through failRandom, so a caller that gets control back has a filled buffer.
 */
#include "core/crypto_random.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <atomic>
#include <cstring>

#include "core/clock_origin.h"
#include "core/logs.h"
#include "core/openssl_locks.h"

namespace {

std::atomic<bool> initialised{false};

// Fixes the byte order whatever the machine's own: 0x0102 is written as 02 01 followed by six zero
// bytes.
void appendLittleEndian(unsigned char* out, quint64 value) {
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

void seedFromClock() {
    const ClockOrigin& origin = clockOrigin();
    quint64 tickBits = 0;
    static_assert(sizeof(tickBits) == sizeof(origin.msPerTick), "double must be 64 bits");
    std::memcpy(&tickBits, &origin.msPerTick, sizeof(tickBits));
    unsigned char material[16];
    appendLittleEndian(material, static_cast<quint64>(origin.startCounter));
    appendLittleEndian(material + 8, tickBits);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(material, sizeof(material), digest);
    RAND_seed(digest, sizeof(digest));
}

[[noreturn]] void failRandom(const char* text) {
    LOG_ERROR(QString::fromLatin1(text));
    std::exit(-1);
}

}  // namespace

void initOpenSsl() {
    initOpenSslLocks();
    if (!RAND_status()) {
        seedFromClock();
        if (!RAND_status()) {
            LOG_ERROR(QStringLiteral("QNP Error: Could not init OpenSSL rand, RAND_status() is 0.."));
        }
    }
    // Set even when the status is still 0: the flag records that start-up ran, not that the
    // generator is ready, which is why memset_rand also checks the result of RAND_bytes.
    initialised.store(true);
}

void memset_rand(void* buffer, std::size_t length) {
    if (!initialised.load()) {
        failRandom("Critical Error: memset_rand() called before OpenSSL init!");
    }
    if (length > 0 && RAND_bytes(static_cast<unsigned char*>(buffer), static_cast<int>(length)) != 1) {
        failRandom("Critical Error: memset_rand() could not draw random bytes!");
    }
}
