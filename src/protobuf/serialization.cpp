#include "protobuf/serialization.h"

#include "protobuf/base64.h"
#include "protobuf/wholefields.h"

#include <QtGlobal>
#include <google/protobuf/message_lite.h>

#include <limits>

namespace Protobuf {

bool isWholeMessage(ParseStatus status)
{
    return status == ParseStatus::Complete || status == ParseStatus::MissingRequiredFields;
}

QByteArray serializeToBytes(const google::protobuf::MessageLite& message)
{
    // ByteSizeLong also caches the sizes of nested messages, which the flat
    // serialiser below relies on, so the two must stay back to back.
    const size_t size = message.ByteSizeLong();
    // Base64 grows the text by a third; keep room for it in one QByteArray.
    if (size > size_t(std::numeric_limits<int>::max() / 4 * 3)) {
        qWarning("protobuf: %s of %zu bytes is too large to serialise",
                 message.GetTypeName().c_str(), size);
        return QByteArray();
    }
    QByteArray bytes(int(size), Qt::Uninitialized);
    auto* begin = reinterpret_cast<google::protobuf::uint8*>(bytes.data());
    message.SerializeWithCachedSizesToArray(begin);
    return bytes;
}

QByteArray serializeToByteArray(const google::protobuf::MessageLite& message)
{
    return serializeToBytes(message).toBase64();
}

ParseStatus parseFromBytes(const QByteArray& bytes, google::protobuf::MessageLite* message)
{
    if (!message->ParsePartialFromArray(bytes.constData(), bytes.size())) {
        readWholeFields(bytes, message);
        return ParseStatus::MalformedBytes;
    }
    return message->IsInitialized() ? ParseStatus::Complete : ParseStatus::MissingRequiredFields;
}

ParseStatus parseFromBase64(const QByteArray& text, google::protobuf::MessageLite* message)
{
    const auto decoded = decodeBase64(text);
    if (!decoded) {
        message->Clear();
        return ParseStatus::MalformedBase64;
    }
    return parseFromBytes(*decoded, message);
}

}  // namespace Protobuf
