// The body of a log collection request, as any JSON or none.
#include "xmpp/messaging/xmppmessagemanager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const Xmpp::LogCollectionRequest request = Xmpp::LogCollectionRequest::fromBody(body);
    if (request.collectId.size() > int(size))
        __builtin_trap();
    return 0;
}
