#include "protobuf/wholefields.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstdint>
#include <memory>

namespace Protobuf {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::MessageLite;
using google::protobuf::internal::WireFormatLite;

// The library's own nesting limit; the schema nests far less deeply.
constexpr int kDepthLimit = 100;

// Where one field of the bytes lies, and how far it came.
struct FieldExtent {
    int number = 0;
    int end = 0;          // one past the field, when whole
    int payload = -1;     // start of a length-delimited field's contents
    int payloadEnd = -1;  // end of those contents as far as they arrived
    bool whole = false;
};

FieldExtent nextField(google::protobuf::io::CodedInputStream& in, int size)
{
    FieldExtent field;
    const std::uint32_t tag = in.ReadTag();
    if (tag == 0)
        return field;
    field.number = WireFormatLite::GetTagFieldNumber(tag);
    switch (WireFormatLite::GetTagWireType(tag)) {
    case WireFormatLite::WIRETYPE_VARINT: {
        std::uint64_t value;
        field.whole = in.ReadVarint64(&value);
        break;
    }
    case WireFormatLite::WIRETYPE_FIXED64:
        field.whole = in.Skip(8);
        break;
    case WireFormatLite::WIRETYPE_FIXED32:
        field.whole = in.Skip(4);
        break;
    case WireFormatLite::WIRETYPE_LENGTH_DELIMITED: {
        std::uint32_t length;
        if (!in.ReadVarint32(&length))
            break;
        field.payload = in.CurrentPosition();
        const std::int64_t declaredEnd = std::int64_t(field.payload) + length;
        field.whole = declaredEnd <= size;
        field.payloadEnd = field.whole ? int(declaredEnd) : size;
        if (field.whole)
            in.Skip(int(length));
        break;
    }
    default:
        // The schema has no groups: any other wire type is a fault.
        break;
    }
    field.end = in.CurrentPosition();
    return field;
}

// The message field of that number, when the message has reflection.
const FieldDescriptor* messageField(const MessageLite& message, int number)
{
    const auto* full = dynamic_cast<const google::protobuf::Message*>(&message);
    const FieldDescriptor* field = full ? full->GetDescriptor()->FindFieldByNumber(number) : nullptr;
    return field && field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE ? field : nullptr;
}

void mergeWholeFields(const char* data, int size, MessageLite* message, int depth)
{
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const std::uint8_t*>(data), size);
    for (int start = 0; start < size; start = in.CurrentPosition()) {
        const FieldExtent field = nextField(in, size);
        if (field.whole) {
            // Parsed apart, so that a fault inside leaves the message as it was.
            std::unique_ptr<MessageLite> one(message->New());
            if (one->ParsePartialFromArray(data + start, field.end - start)) {
                message->CheckTypeAndMergeFrom(*one);
                continue;
            }
        }
        const FieldDescriptor* sub = field.payload >= 0 ? messageField(*message, field.number) : nullptr;
        if (sub && depth < kDepthLimit) {
            auto* full = static_cast<google::protobuf::Message*>(message);
            const auto* reflection = full->GetReflection();
            MessageLite* part = sub->is_repeated() ? reflection->AddMessage(full, sub)
                                                   : reflection->MutableMessage(full, sub);
            mergeWholeFields(data + field.payload, field.payloadEnd - field.payload, part, depth + 1);
        }
        return;
    }
}

}  // namespace

void readWholeFields(const QByteArray& bytes, MessageLite* message)
{
    message->Clear();
    mergeWholeFields(bytes.constData(), bytes.size(), message, 0);
}

}  // namespace Protobuf
