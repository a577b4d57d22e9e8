#pragma once

#include <QByteArray>

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace Protobuf {

// Reads into *message, cleared first, the fields of bytes that break off or
// are malformed, as far as they came whole: each field that lies whole in the
// bytes, up to the first fault; of a sub-message the fault falls in, what lies
// whole in it, in the same way. The library's own parser would instead take a
// field that runs past the end with the bytes beyond it (padding or the next
// field), so a cut answer could name a number or an id that was never sent.
void readWholeFields(const QByteArray& bytes, google::protobuf::MessageLite* message);

}  // namespace Protobuf
