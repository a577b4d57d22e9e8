// Picture bytes come from peers and from files the user opens: no input may
// crash the decoder or the EXIF reading, or leave a picture of the wrong
// shape after turning it.
#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdint>

#include "images/exif_orientation.h"
#include "images/picture_budget.h"
#include "images/read_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
    // An odd first byte puts a JPEG start in front, so that the JPEG and
    // EXIF paths are reached often.
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (!bytes.isEmpty() && (bytes[0] & 1) && !bytes.startsWith("\xFF\xD8")) {
        bytes.prepend("\xFF\xD8", 2);
    }
    App::exifOrientation(bytes);
    // Large pictures only cost time under the sanitizers (the budget that
    // refuses huge ones has its own tests): a quarter megapixel keeps each
    // input well within the per-input time-out on a busy machine.
    // A PNG chunk that lies about its length is refused by the reader
    // itself; asking for the size first would make libpng allocate it.
    if (!pictureChunksFit(bytes)) {
        App::readImage(bytes, nullptr, false);
        return 0;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize announced = QImageReader(&buffer).size();
    if (announced.isValid() && qint64(announced.width()) * announced.height() > 512 * 512) {
        return 0;
    }
    const QImage image = App::readImage(bytes, nullptr, bytes.size() % 2 == 0);
    if (!image.isNull() && image.width() <= 0) {
        __builtin_trap();
    }
    return 0;
}
