/*
 * Turns a base64 payload into readable text with protobuf's text printer. The type is looked up by
 * name in the generated pool, a message of it is made and parsed, and the parse outcome becomes
 * the heading above the fields. Before printing, secret fields get a value printer that writes
 * their length in place of their contents.
 */
#include "protobuf/messagedump.h"

#include "protobuf/registration.h"
#include "protobuf/serialization.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <memory>

namespace Protobuf {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::TextFormat;

// String and bytes fields with these names hold secrets in this schema.
bool isSecretField(const FieldDescriptor* field)
{
    // Numbers, enums and submessages print normally whatever their name; the fields inside a
    // submessage are judged by their own names.
    if (field->type() != FieldDescriptor::TYPE_STRING && field->type() != FieldDescriptor::TYPE_BYTES)
        return false;
    // Matched as a lower-case substring, so "authToken" is caught by "token". A new secret field
    // whose name contains none of these parts prints in full until one is added.
    const QByteArray name = QByteArray::fromStdString(field->name()).toLower();
    static const char* const secretParts[] = {"passcode", "token", "privatekey", "keydata", "pattern"};
    for (const char* part : secretParts) {
        if (name.contains(part))
            return true;
    }
    return false;
}

// Replaces a field's value in the output: a 12-byte string prints as "<hidden, 12 bytes>". Both
// overrides are needed, as the printer calls a different one for string and for bytes fields.
class HiddenValuePrinter : public TextFormat::FastFieldValuePrinter {
public:
    void PrintString(const std::string& value, TextFormat::BaseTextGenerator* generator) const override
    {
        generator->PrintString("<hidden, " + std::to_string(value.size()) + " bytes>");
    }
    void PrintBytes(const std::string& value, TextFormat::BaseTextGenerator* generator) const override
    {
        PrintString(value, generator);
    }
};

// Registers for the file's message types, not just the dumped one, because submessages print
// through the same printer. The printer takes ownership of each registered HiddenValuePrinter.
void hideSecrets(const google::protobuf::FileDescriptor* file, TextFormat::Printer* printer)
{
    for (int m = 0; m < file->message_type_count(); ++m) {
        const Descriptor* type = file->message_type(m);
        for (int f = 0; f < type->field_count(); ++f) {
            if (isSecretField(type->field(f)))
                printer->RegisterFieldValuePrinter(type->field(f), new HiddenValuePrinter);
        }
    }
}

const char* statusText(ParseStatus status)
{
    // No default case, so the compiler can warn when a ParseStatus value is added without its
    // text.
    switch (status) {
    case ParseStatus::Complete:
        return "complete";
    case ParseStatus::MissingRequiredFields:
        return "required fields missing";
    case ParseStatus::MalformedBytes:
        return "malformed bytes, fields read before the failure follow";
    case ParseStatus::MalformedBase64:
        return "not base64";
    }
    return "";
}

}  // namespace

bool dumpMessage(const QByteArray& typeName, const QByteArray& base64Text, QString* text)
{
    const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(schemaFileName);
    const Descriptor* type = file ? file->FindMessageTypeByName(typeName.toStdString()) : nullptr;
    if (!type) {
        *text = QStringLiteral("no message named %1 in %2").arg(QString::fromUtf8(typeName), QLatin1String(schemaFileName));
        return false;
    }
    // The prototype belongs to the factory; New() makes an empty message that the caller owns.
    std::unique_ptr<google::protobuf::Message> message(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
    // The status doesn't stop the dump. After malformed bytes the message holds the fields that
    // could be kept; after bad base64 it is empty and just the heading appears.
    const ParseStatus status = parseFromBase64(base64Text, message.get());

    TextFormat::Printer printer;
    printer.SetUseUtf8StringEscaping(true);
    // Must come before PrintToString(), or secrets would be printed in full.
    hideSecrets(file, &printer);
    std::string fields;
    printer.PrintToString(*message, &fields);

    *text = QStringLiteral("%1: %2\n").arg(QString::fromUtf8(typeName), QLatin1String(statusText(status)));
    if (status == ParseStatus::MissingRequiredFields)
        *text += QStringLiteral("missing: %1\n").arg(QString::fromStdString(message->InitializationErrorString()));
    *text += QString::fromStdString(fields);
    return true;
}

}  // namespace Protobuf
