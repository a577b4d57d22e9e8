// An account-sync reply from the wire applied to the stores held in memory
// (no database open): nothing may crash, whatever the bytes.
#include "ignored_sync_events.h"
#include "protobuf/serialization.h"
#include "xmpp/session/accountsync.h"
#include "xmpp/store/peerstore.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // The first byte picks the versions asked for and held, so both the
    // complete-list and the change-list paths run.
    Xmpp::SyncVersions held{};
    if (size > 0 && (data[0] & 1))
        held.fill(5);
    IgnoredSyncEvents events;
    Xmpp::applyAllSyncReply(bytes.toBase64(), held, held, events);
    Xmpp::XmppPeerStorage::instance()->clear();
    return 0;
}
