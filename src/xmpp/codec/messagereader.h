#pragma once

#include "protobuf/serialization.h"

#include <QByteArray>

// Reading an answer or a pushed message of the schema. The message always
// holds what could be read; the status says whether the bytes were a whole
// message, so a result slot can count an answer cut short or corrupted on the
// way as failed instead of applying the part that parsed. Missing required
// fields are tolerated: the server leaves some of them out.
namespace Xmpp {

template <typename Message>
struct ReadMessage {
    Message message;
    Protobuf::ParseStatus status = Protobuf::ParseStatus::Complete;

    // The bytes were a whole message (required fields may still be missing).
    bool isWhole() const { return Protobuf::isWholeMessage(status); }
};

// From the base64 text of an IQ's "result" element or a presence's payload.
template <typename Message>
ReadMessage<Message> readMessage(const QByteArray &base64)
{
    ReadMessage<Message> read;
    read.status = Protobuf::parseFromBase64(base64, &read.message);
    return read;
}

// From raw bytes, for the one message that never travels as text: the
// decrypted head of an encrypted chat message.
template <typename Message>
ReadMessage<Message> readRawMessage(const QByteArray &bytes)
{
    ReadMessage<Message> read;
    read.status = Protobuf::parseFromBytes(bytes, &read.message);
    return read;
}

}  // namespace Xmpp
