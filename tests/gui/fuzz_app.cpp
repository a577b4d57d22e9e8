#include "fuzz_app.h"

#include "gui/gui_media.h"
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
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    return !size.isValid() || qint64(size.width()) * size.height() <= 1024 * 1024 ||
           qint64(size.width()) * size.height() * 4 > 100LL * 1024 * 1024;
}
