// Any text decodes by the project's base64 decoder exactly as Qt's strict
// decoder read it behind the trimming and the cut-short check, or is refused
// by both.
#include "protobuf/base64.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    const QByteArray trimmed = text.trimmed();
    const auto byQt = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    const bool qtAccepts = trimmed.size() % 4 != 1 && byQt;
    const auto decoded = Protobuf::decodeBase64(text);
    if (decoded.has_value() != qtAccepts || (decoded && *decoded != byQt.decoded))
        __builtin_trap();
    return 0;
}
