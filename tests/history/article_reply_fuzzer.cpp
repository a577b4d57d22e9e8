// Arbitrary bytes as the application server's answer to the link article
// request: either an article with its address or one failure line, which
// never carries the body.
#include "history/history_message.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));
    const ArticleReply reply = parseArticleReply(body);
    if (reply.failure.isEmpty() == reply.url.isEmpty()) {
        __builtin_trap();
    }
    if (!reply.failure.isEmpty() && (!reply.title.isEmpty() || reply.failure.size() > 80)) {
        __builtin_trap();
    }
    return 0;
}
