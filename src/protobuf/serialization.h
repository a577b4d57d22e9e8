#pragma once

#include <QByteArray>

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

// Moving schema messages to and from the bytes and the base64 text that the
// server exchanges. The base64 form is the standard alphabet with "=" padding
// and no line breaks.
namespace Protobuf {

// How a received payload read. In every case but MalformedBase64 the message
// holds what was read, so a reader that has to tolerate missing required
// fields can still tell a reply that broke off on the wire from one that did not.
enum class ParseStatus {
    Complete,               // all bytes consumed and every required field present
    MissingRequiredFields,  // the bytes are a whole message, some required field never arrived
    MalformedBytes,         // the bytes stop inside a field or are not a message; the fields that came whole before the failure are kept
    MalformedBase64,        // the text is not base64; the message is left empty
};

// True when the bytes were a whole message (Complete or MissingRequiredFields).
bool isWholeMessage(ParseStatus status);

// The message's wire bytes, serialised in one pass into an exactly sized
// buffer. Required fields that were never set are left out, not refused. A
// message too large for one QByteArray gives an empty array and a warning.
QByteArray serializeToBytes(const google::protobuf::MessageLite& message);

// The base64 text of serializeToBytes(); a message with no field set gives
// empty text.
QByteArray serializeToByteArray(const google::protobuf::MessageLite& message);

// Clears *message and parses bytes into it.
ParseStatus parseFromBytes(const QByteArray& bytes, google::protobuf::MessageLite* message);

// Decodes base64 text (surrounding whitespace allowed, nothing else that is
// not base64), then parses like parseFromBytes(). Empty text is a message with
// no field set.
ParseStatus parseFromBase64(const QByteArray& text, google::protobuf::MessageLite* message);

}  // namespace Protobuf
