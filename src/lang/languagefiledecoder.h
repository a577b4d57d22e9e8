#pragma once

#include <QByteArray>

// Turns the bytes of a language file into the UTF-8 its parser reads. The
// first bytes decide the encoding: a UTF-16 byte-order mark, or a zero second
// byte, mean UTF-16 (little-endian without a mark); a zero first byte means
// big-endian UTF-16 without a mark; anything else is UTF-8, whose mark is
// skipped.
namespace LanguageFileDecoder {

enum class Result {
    Ok,
    BadUtf16,  // a cut or invalid UTF-16 sequence
};

// raw holds at least three bytes.
Result decode(const QByteArray &raw, QByteArray *utf8);

}  // namespace LanguageFileDecoder
