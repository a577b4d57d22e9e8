// The server's application records as any bytes: no crash, and every kept
// record has ids of the forms that may address a request.
#include "core/text_checks.h"
#include "xmpp/iq/applicationrecords.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), int(size));
    const Xmpp::ApplicationRecords records =
        Xmpp::readApplicationRecords(json, [](const QString &group) { return !group.endsWith(QLatin1Char('7')); });
    for (auto it = records.received.constBegin(); it != records.received.constEnd(); ++it) {
        if (!App::isUserIdPairString(it.key()) || records.receivedCounts.value(it.key()) < it.value().size())
            __builtin_trap();
        for (const QString &requester : it.value().keys()) {
            if (!App::isUserIdString(requester))
                __builtin_trap();
        }
    }
    return 0;
}
