// gui-gallery [--scale 1..4] [--screenshot FILE]
// Shows every widget kind of the toolkit in its states. With --screenshot it
// takes a picture of the whole screen once everything is painted, saves it
// and exits; it fails only when the picture is blank.
#include "gallery_inputs.h"
#include "gallery_window.h"

#include "gui/animation.h"
#include "gui/gui_media.h"
#include "resources/art_resources.h"
#include "style/style_screen.h"
#include "style/style_startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// Compares every third pixel in both directions with the top-left one, so a lone differing pixel
// at (1, 1) goes unseen while one at (3, 3) counts. The null test comes first because pixel(0, 0)
// needs a pixel to read.
bool blank(const QImage &image) {
    if (image.isNull()) {
        return true;
    }
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Interface scale: 1 100 %, 2 125 %, 3 150 %, 4 200 %."),
                      QStringLiteral("1..4"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Save a picture of the screen and exit."),
                      QStringLiteral("file")});
    parser.process(app);
    bool ok = false;
    const int scale = parser.value(QStringLiteral("scale")).toInt(&ok);
    // Text that is not a number clears ok, and a number such as 5 parses but falls outside the
    // range. Both end with code 2, apart from the 1 of a failed screenshot.
    if (!ok || scale < 1 || scale > 4) {
        std::fprintf(stderr, "gui-gallery: --scale takes 1, 2, 3 or 4\n");
        return 2;
    }

    initArtResources();
    screenScale = scale;
    configuredScale = scale;
    startStyles();
    // Declared before the windows and so destroyed after them: an IconedButton still calls
    // animationStop() from its destructor.
    AnimationManager manager;
    // Reads the style's sprite path and round radius, so it runs after startStyles() and before a
    // window can paint.
    loadGuiMediaFromResources();

    GalleryWindow window;
    window.show();
    InputsGalleryWindow inputs;
    inputs.move(window.frameGeometry().topRight() + QPoint(10, 0));
    inputs.show();
    window.activateWindow();
    window.showMenu();

    const QString screenshot = parser.value(QStringLiteral("screenshot"));
    int result = 0;
    if (!screenshot.isEmpty()) {
        // The references stay valid because these locals live until exec() returns. The picture is
        // saved before the blank test, so a blank one is still on disk to look at.
        QTimer::singleShot(1500, &app, [&] {
            const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            if (!picture.save(screenshot)) {
                std::fprintf(stderr, "gui-gallery: cannot write %s\n", qPrintable(screenshot));
                result = 1;
            } else if (blank(picture)) {
                std::fprintf(stderr, "gui-gallery: the screen picture is blank\n");
                result = 1;
            }
            app.quit();
        });
    }
    const int code = app.exec();
    // quit() ends the event loop with 0, so a failure noted by the timer has to take precedence
    // over that code.
    return result ? result : code;
}
