#include "protobuf/base64.h"

#include <array>
#include <cstdint>

namespace Protobuf {
namespace {

constexpr std::uint8_t notInAlphabet = 0x80;

// Each character's six bits, or notInAlphabet; one look-up a character keeps
// the loop free of the range tests that dominate a per-character decoder.
constexpr std::array<std::uint8_t, 256> sextets = [] {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table)
        entry = notInAlphabet;
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t value = 0; value < 64; ++value)
        table[std::uint8_t(alphabet[value])] = value;
    return table;
}();

// The white space QByteArray::trimmed() drops.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::uint32_t sextetAt(const char* text)
{
    return sextets[std::uint8_t(*text)];
}

}  // namespace

std::optional<QByteArray> decodeBase64(const QByteArray& text)
{
    const char* begin = text.constData();
    const char* end = begin + text.size();
    while (begin < end && isSpace(*begin))
        ++begin;
    while (end > begin && isSpace(end[-1]))
        --end;

    const std::ptrdiff_t length = end - begin;
    if (length % 4 == 1)
        return std::nullopt;
    // Padding may only close text of whole groups; a "=" left in the rest is
    // refused below as outside the alphabet.
    int padding = 0;
    while (padding < 2 && end > begin && end[-1] == '=') {
        --end;
        ++padding;
    }
    if (padding > 0 && length % 4 != 0)
        return std::nullopt;

    const std::ptrdiff_t digits = end - begin;
    QByteArray bytes(int(digits * 3 / 4), Qt::Uninitialized);
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());

    const char* const wholeGroupsEnd = begin + digits / 4 * 4;
    for (const char* in = begin; in < wholeGroupsEnd; in += 4, out += 3) {
        const std::uint32_t a = sextetAt(in), b = sextetAt(in + 1), c = sextetAt(in + 2), d = sextetAt(in + 3);
        if ((a | b | c | d) & notInAlphabet)
            return std::nullopt;
        const std::uint32_t group = a << 18 | b << 12 | c << 6 | d;
        out[0] = std::uint8_t(group >> 16);
        out[1] = std::uint8_t(group >> 8);
        out[2] = std::uint8_t(group);
    }

    // A last group of two or three characters gives one or two bytes; the
    // leftover low bits are dropped unchecked, as every decoder here does.
    const std::ptrdiff_t rest = end - wholeGroupsEnd;
    if (rest > 0) {
        std::uint32_t group = 0;
        for (std::ptrdiff_t i = 0; i < rest; ++i) {
            const std::uint32_t sextet = sextetAt(wholeGroupsEnd + i);
            if (sextet & notInAlphabet)
                return std::nullopt;
            group |= sextet << (18 - 6 * i);
        }
        out[0] = std::uint8_t(group >> 16);
        if (rest == 3)
            out[1] = std::uint8_t(group >> 8);
    }
    return bytes;
}

}  // namespace Protobuf
