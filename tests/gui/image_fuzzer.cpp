// Arbitrary bytes to the image cache: a local image from the bytes, then
// every getter.
#include "fuzz_app.h"
#include "gui/image.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (!fuzzPictureSizeFits(bytes)) {
        return 0;
    }
    std::unique_ptr<LocalImage> image(LocalImage::fromBytes(bytes));
    // A GIF's screen can be far larger than the size its reader reports
    // for the first frame; the getters' cost is the harness's limit, not
    // the program's.
    if (qint64(image->width()) * image->height() > 512 * 512) {
        return 0;
    }
    image->pix();
    image->pix(16, 0);
    image->pixRounded(12, 9);
    image->pixCircled(10, 10);
    image->pixBlurred(20);
    image->pixFitted(8, 6, 12, 12);
    image->forget();
    image->restore();
    image->buildPixmap(5, 5, Image::PixSmooth | Image::PixBlurred, 9, 9);
    return 0;
}
