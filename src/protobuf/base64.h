#pragma once

#include <QByteArray>

#include <optional>

namespace Protobuf {

// The bytes of the server's base64 text: the standard alphabet, "=" padding
// that may also be left out, and white space only around the text. Nothing
// else is read: a character outside the alphabet, a "=" anywhere but the last
// one or two places of text whose length is a multiple of four, or text one
// character past a whole group (cut short) gives no bytes.
std::optional<QByteArray> decodeBase64(const QByteArray& text);

}  // namespace Protobuf
