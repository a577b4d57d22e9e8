// Stored and received bytes through the store's readers: the first byte
// picks the tips content reader or the stored settings reader.
#include "xmpp/store/tipscontent.h"
#include "xmpp/store/usersettings.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    if (data[0] % 2 == 0) {
        Xmpp::TipsContent content;
        content.fromJson(QString::fromUtf8(bytes));
        Xmpp::TipsContent again;
        again.fromJson(content.toJson());
        if (again.type != content.type || again.info != content.info)
            __builtin_trap();
    } else {
        const Xmpp::UserSettings settings = Xmpp::UserSettings::fromStored(bytes);
        if (Xmpp::UserSettings::fromStored(settings.toStored()).appLockPattern != settings.appLockPattern)
            __builtin_trap();
    }
    return 0;
}
