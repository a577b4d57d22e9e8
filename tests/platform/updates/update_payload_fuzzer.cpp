// The unpacked payload of an update package and the prepared tree's version
// file, as any bytes: read whole, never past their end.
#include <cstddef>
#include <cstdint>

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
    return 0;
}
