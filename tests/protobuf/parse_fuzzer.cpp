// Parses bytes as one of the large server replies and notices (the first byte
// picks which). Whatever parses must serialise to bytes that parse again to
// the same message.
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<google::protobuf::MessageLite> replyOfKind(uint8_t kind)
{
    switch (kind % 6) {
    case 0:
        return std::make_unique<AllSyncResponse>();
    case 1:
        return std::make_unique<ChatSessionMessageGetResponse>();
    case 2:
        return std::make_unique<ChangedMessageSyncResponse>();
    case 3:
        return std::make_unique<UserPrivateSyncResponse>();
    case 4:
        return std::make_unique<FriendE2EKeyBundleQueryResponse>();
    default:
        return std::make_unique<E2EMessage>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto message = replyOfKind(data[0]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (!Protobuf::isWholeMessage(Protobuf::parseFromBytes(bytes, message.get())))
        return 0;
    const QByteArray once = Protobuf::serializeToBytes(*message);
    const auto again = replyOfKind(data[0]);
    if (!Protobuf::isWholeMessage(Protobuf::parseFromBytes(once, again.get())))
        __builtin_trap();
    if (Protobuf::serializeToBytes(*again) != once)
        __builtin_trap();
    return 0;
}
