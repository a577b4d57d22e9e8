// A session's newest message as the changed-session answer carries it: any
// text, read for its id and sequence number without a crash.
#include "xmpp/session/reportedmessage.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Xmpp::ReportedMessage reported =
        Xmpp::readReportedMessage(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    // A number is only ever read from well-formed text.
    if (!reported.valid && (reported.seqNo != 0 || !reported.id.isEmpty()))
        __builtin_trap();
    return 0;
}
