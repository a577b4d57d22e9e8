// Feeds outside bytes to the cloud pictures' capped decode: whatever a
// store hands over decodes within the caps or not at all.
#include "xmpp/cloud/cloudimagefileloader.h"

#include "../../gui/fuzz_app.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = (startFuzzApplication(), true);
    Q_UNUSED(started)
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // Pictures that decode within the caps but slowly cost only time.
    if (!fuzzPictureSizeFits(bytes))
        return 0;
    QByteArray format;
    const QImage image = decodeCappedImage(bytes, &format);
    if (!image.isNull() && qint64(image.width()) * image.height() > kMostCloudImagePixels)
        __builtin_trap();
    if (image.isNull() && !format.isEmpty())
        __builtin_trap();
    return 0;
}
