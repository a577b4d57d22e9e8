/*
 * Formats text into caller-supplied buffers, writes it to descriptors and parses the counter,
 * using stack storage and plain system calls. Number formatting goes through append, so a single
 * bounds check covers all text and the buffer stays terminated.
 */
#include "crashReport/signal_safe_io.h"

#include <unistd.h>

#include <cerrno>

namespace CrashReport {

void SignalSafeText::append(const char* text, std::size_t size) {
    // One byte is kept for the terminator: a capacity of 32 takes at most 31 characters.
    for (std::size_t i = 0; i < size && length + 1 < capacity; ++i) {
        data[length++] = text[i];
    }
    if (capacity > 0) {
        data[length] = '\0';
    }
}

void SignalSafeText::append(const char* text) {
    std::size_t size = 0;
    while (text[size] != '\0') {
        ++size;
    }
    append(text, size);
}

void SignalSafeText::appendDecimal(std::uint64_t value, int minimumDigits) {
    char digits[24];
    int count = 0;
    // Digits come out lowest first and are reversed below. The do-while makes zero give "0"; 5
    // with three minimum digits is collected as "5", "0", "0" and appended as "005". A 64-bit
    // value needs at most 20 digits, so 24 are enough.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 24);
    while (count < minimumDigits && count < 24) {
        digits[count++] = '0';
    }
    char reversed[24];
    for (int i = 0; i < count; ++i) {
        reversed[i] = digits[count - 1 - i];
    }
    append(reversed, static_cast<std::size_t>(count));
}

void SignalSafeText::appendHex(std::uint64_t value) {
    static const char kDigits[] = "0123456789abcdef";
    char digits[16];
    int count = 0;
    // Four bits per digit, so 16 digits hold any value; 0x1f is collected as "f", "1" and appended
    // backwards.
    do {
        digits[count++] = kDigits[value & 0xf];
        value >>= 4;
    } while (value != 0 && count < 16);
    append("0x", 2);
    for (int i = count - 1; i >= 0; --i) {
        append(&digits[i], 1);
    }
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A short write continues with the remaining bytes.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::uint64_t parseCounter(const char* text, std::size_t size) {
    while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r' || text[size - 1] == ' ')) {
        --size;
    }
    // Empty or blank content skips the loop and gives 0, "4\n" gives 4 and "12a" gives 0.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
        // Up to this limit, value * 10 + 9 still fits in 64 bits; above it the result is pinned to
        // the maximum instead of wrapping round to a small count.
        if (value > (UINT64_MAX - 9) / 10) {
            return UINT64_MAX;
        }
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    return value;
}

}  // namespace CrashReport
