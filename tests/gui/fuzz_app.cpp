#include "fuzz_app.h"

#include "gui/gui_media.h"
#include "images/picture_budget.h"
#include "resources/art_resources.h"
#include "style/style_startup.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

void startFuzzApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
    initArtResources();
    startStyles();
    loadGuiMediaFromResources();
}

bool fuzzPictureSizeFits(const QByteArray &bytes) {
    // The program refuses a PNG whose chunk lies about its length before
    // any reader looks at it; asking the reader for the size here would
    // make libpng allocate what the chunk announces.
    if (!pictureChunksFit(bytes)) {
        return true;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = decodedPictureSize(bytes, QImageReader(&buffer).size());
    // A quarter of a megapixel: every getter of the image fuzzer (scaled,
    // rounded, circled, blurred) runs over it well within the per-input
    // time-out under the sanitizers, also on a busy machine.
    return !size.isValid() || qint64(size.width()) * size.height() <= 512 * 512 || !pictureSizeAllowed(size);
}
