// Links of any text read as the program's own scheme: never crash or hang,
// and what they name stays within its pattern.
#include "window/internal_link.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    for (const QString &link : {text, QStringLiteral("qv://resolve?domain=") + text, QStringLiteral("qv://msg_url?") + text,
                                QStringLiteral("qv://join?invite=") + text}) {
        const InternalLink read = readInternalLink(link);
        if (read.kind == InternalLink::Kind::Resolve && (read.peer.isEmpty() || read.peer.contains(QLatin1Char('/')))) {
            __builtin_trap();
        }
        if (read.kind == InternalLink::Kind::Share && read.url.isEmpty()) {
            __builtin_trap();
        }
    }
    return 0;
}
