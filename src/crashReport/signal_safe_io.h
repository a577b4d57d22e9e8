#pragma once

#include <cstddef>
#include <cstdint>

// Small text and file helpers made of async-signal-safe calls only, for the
// code that runs while the process is crashing. No allocation, no locale,
// no stdio.
namespace CrashReport {

// A fixed buffer that text is appended to; what does not fit is cut off.
struct SignalSafeText {
    char* data;
    std::size_t capacity;
    std::size_t length = 0;

    void append(const char* text);
    void append(const char* text, std::size_t size);
    void appendDecimal(std::uint64_t value, int minimumDigits = 1);
    void appendHex(std::uint64_t value);  // "0x" and lower-case digits
};

// Writes everything, retrying short writes and interruptions.
bool writeAll(int fd, const char* data, std::size_t size);

// The crash counter's content: decimal digits, a line end allowed after
// them; anything else counts as 0, a number too large as the largest.
std::uint64_t parseCounter(const char* text, std::size_t size);

}  // namespace CrashReport
