#include "xmpp/messaging/arenatidy.h"

#include <QByteArray>

namespace Xmpp {

namespace {

// Past the allocator's per-thread caches and its lists of small blocks.
constexpr int kLargeRequest = 4096;

}  // namespace

void tidyThreadArena()
{
    const QByteArray large(kLargeRequest, Qt::Uninitialized);
    Q_UNUSED(large)
}

}  // namespace Xmpp
