// The application server's answer to a share's application lookup and the
// pending share record, both of any bytes (split at the first zero byte):
// never crash, and a completed record is a compact JSON object of exactly
// the eight share keys, each a text; a failure always has its log line.
#include "window/share_app_lookup.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int split = bytes.indexOf('\0');
    const QByteArray body = split < 0 ? bytes : bytes.left(split);
    const QString record = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));
    const ShareAppLookup::Result result = ShareAppLookup::readReply(true, body, record);
    if (result.outcome != ShareAppLookup::Outcome::Completed) {
        if (ShareAppLookup::failureLine(result, record).isEmpty() || !result.record.isEmpty()) {
            __builtin_trap();
        }
        return 0;
    }
    const QJsonObject completed = QJsonDocument::fromJson(result.record.toUtf8()).object();
    if (completed.size() != 8 || result.record.contains(QLatin1Char('\n'))) {
        __builtin_trap();
    }
    for (auto it = completed.begin(); it != completed.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("vk_share_")) || !it.value().isString()) {
            __builtin_trap();
        }
    }
    return 0;
}
