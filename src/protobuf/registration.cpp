#include "protobuf/registration.h"

#include "protobuf/velkchat.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace Protobuf {

const char* const schemaFileName = "velkchat.proto";

namespace {

// Runs before main with the generated registration: the headers the schema
// was compiled against must match the library the process loaded.
struct VersionCheck {
    VersionCheck() { GOOGLE_PROTOBUF_VERIFY_VERSION; }
};
const VersionCheck versionCheck;

}  // namespace

// A program that only uses the generated classes and the helpers would not
// link this file, and with it the check above; the library's link options
// name this symbol so that every program using the schema carries it.
extern "C" const int tvxProtobufVersionCheckAnchor = 0;

bool isSchemaRegistered()
{
    const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(schemaFileName);
    if (!file || file->message_type_count() == 0)
        return false;
    auto* factory = google::protobuf::MessageFactory::generated_factory();
    for (int i = 0; i < file->message_type_count(); ++i) {
        if (!factory->GetPrototype(file->message_type(i)))
            return false;
    }
    // The schema's first message, reached through its class: the same object
    // the factory hands out when the generated code is the one registered.
    return factory->GetPrototype(OpBaseResult::descriptor()) == &OpBaseResult::default_instance();
}

}  // namespace Protobuf
