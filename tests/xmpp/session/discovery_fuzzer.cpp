// A discovery reply as any host may send it: the record is refilled only
// from a reply that names a domain, and nothing crashes.
#include "xmpp/iq/serverdiscovery.h"
#include "xmpp/model/xmppserverinfo.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    XmppServerInfo record;
    const bool filled = Xmpp::fillServerInformation(record, QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (filled && record.xmppDomain.isEmpty())
        __builtin_trap();
    return 0;
}
