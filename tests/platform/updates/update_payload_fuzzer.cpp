// The unpacked payload of an update package, the prepared tree's version
// file, and the download's "Content-Range" and file-name rules, as any
// bytes: read whole, never past their end.
#include <cstddef>
#include <cstdint>

#include "platform/updates/update_download_rules.h"
#include "platform/updates/update_payload.h"
#include "platform/updates/update_version_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    Platform::UpdatePayload payload;
    const QString error = Platform::parseUpdatePayload(bytes, qint64(size), 20214, &payload);
    if (error.isEmpty()) {
        for (const Platform::UpdatePayloadFile& file : payload.files) {
            if (!Platform::isSafeUpdateFileName(file.name) || file.data + file.size > bytes + size) {
                __builtin_trap();
            }
        }
    }
    quint32 version = 0;
    Platform::readUpdateVersionNumber(QByteArray::fromRawData(bytes, int(size)), &version);
    const QByteArray raw = QByteArray::fromRawData(bytes, int(size));
    if (Platform::contentRangeTotal(raw) < -1) {
        __builtin_trap();
    }
    const QString name = Platform::updateDownloadFileName(QString::fromUtf8(raw));
    for (const QChar c : name) {
        if (c.unicode() > 127 || (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-'))) {
            __builtin_trap();
        }
    }
    return 0;
}
