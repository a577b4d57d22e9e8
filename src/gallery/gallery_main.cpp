// gui-gallery [--scale 100|125|150|200] [--page widgets|rich-text|history|media] [--screenshot FILE]
//             [--output FOLDER]
// Shows every widget kind of the toolkit in its states. With --screenshot it
// takes a picture of the whole screen once everything is painted, the popup
// menu open, saves it and exits; it fails only when the picture is blank.
// The history page paints the history's items offscreen into pictures in
// the --output folder (the current one by default) and exits.
#include "gallery_inputs.h"
#include "gallery_window.h"
#include "history_page.h"
#include "media_page.h"
#include "rich_text_page.h"

#include "app/interface_startup.h"
#include "app/media_setup.h"
#include "gui/animation.h"
#include "resources/art_resources.h"
#include "style/style_screen.h"
#include "style/style_startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Compares every third pixel of every third row with the top left one and stops at the first
// difference, so a normal screen is settled quickly. Only a picture of one colour is read to the
// end.
bool blank(const QImage &image) {
    // Comes first because a null image has no pixel at (0, 0) to compare with. It counts as blank.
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

// Returns 2 for a wrong option value and 1 when a screenshot fails. The set-up runs in a fixed
// order: font aliases before the application object, then resources, scale, styles and media, and
// only then the pages that use them.
int main(int argc, char **argv) {
    // The messenger's font aliases, found beside the program as it finds them.
    useShippedFontAliases(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + QLatin1Char('/'));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("scale"),
                      QStringLiteral("Interface scale in percent, as the settings name it: 100, 125, 150 or 200."),
                      QStringLiteral("percent"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("page"), QStringLiteral("The page to show: widgets, rich-text, history or media."),
                      QStringLiteral("page"), QStringLiteral("widgets")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Save a picture of the screen and exit."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("output"), QStringLiteral("The folder the history page writes its pictures to."),
                      QStringLiteral("folder"), QStringLiteral(".")});
    parser.process(app);
    // Turns the percentage into a number from 1 to 4: "150" is at index 2 and gives 3. A value not
    // in the list has index -1 and gives 0, which the check below refuses.
    const int scale = QStringList{QStringLiteral("100"), QStringLiteral("125"), QStringLiteral("150"),
                                  QStringLiteral("200")}
                          .indexOf(parser.value(QStringLiteral("scale"))) + 1;
    if (scale < 1) {
        std::fprintf(stderr, "gui-gallery: --scale takes 100, 125, 150 or 200\n");
        return 2;
    }

    initArtResources();
    initEmojiSheetResources();
    // Both take the number from 1 to 4, not the percentage, and are set before startStyles() runs.
    screenScale = scale;
    configuredScale = scale;
    startStyles();
    // Declared before the windows, so it is destroyed after them.
    AnimationManager manager;
    // The application's own media set-up: pictures, corners, emoji sheets.
    App::initMedia();

    const QString page = parser.value(QStringLiteral("page"));
    if (page == QStringLiteral("history")) {
        // The offscreen pages return here without entering the event loop. They get the percentage
        // itself, not the number from 1 to 4.
        return writeHistoryPages(parser.value(QStringLiteral("output")), parser.value(QStringLiteral("scale")).toInt());
    }
    if (page == QStringLiteral("media")) {
        return writeMediaPage(parser.value(QStringLiteral("output")), parser.value(QStringLiteral("scale")).toInt());
    }
    if (page != QStringLiteral("widgets") && page != QStringLiteral("rich-text")) {
        std::fprintf(stderr, "gui-gallery: --page takes widgets, rich-text, history or media\n");
        return 2;
    }
    // Declared outside the branches so that the windows live until exec() has returned. Those of
    // the page not chosen stay null.
    std::unique_ptr<GalleryWindow> window;
    std::unique_ptr<InputsGalleryWindow> inputs;
    std::unique_ptr<InputBoxesGalleryWindow> boxes;
    std::unique_ptr<RichTextPage> richText;
    if (page == QStringLiteral("widgets")) {
        window = std::make_unique<GalleryWindow>();
        window->show();
        inputs = std::make_unique<InputsGalleryWindow>();
        // The frame's geometry is read after show(), as the window system adds the frame only
        // then.
        inputs->move(window->frameGeometry().topRight() + QPoint(10, 0));
        inputs->show();
        boxes = std::make_unique<InputBoxesGalleryWindow>();
        boxes->move(0, window->frameGeometry().bottom() + 10);
        boxes->show();
        // The two windows shown later may have become active, so the main one is activated last.
        window->activateWindow();
        if (parser.isSet(QStringLiteral("screenshot"))) {
            window->showMenu();
        }
    } else {
        richText = std::make_unique<RichTextPage>();
        richText->show();
    }

    const QString screenshot = parser.value(QStringLiteral("screenshot"));
    int result = 0;
    if (!screenshot.isEmpty()) {
        // The time runs from here, but the shot is taken inside exec(). The captured references
        // stay valid because main() doesn't leave before exec() returns.
        QTimer::singleShot(1500, &app, [&] {
            const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            if (!picture.save(screenshot)) {
                std::fprintf(stderr, "gui-gallery: cannot write %s\n", qPrintable(screenshot));
                // Saving comes before the blank check, so a blank picture is still on disk to look
                // at, though the run counts as failed.
                result = 1;
            } else if (blank(picture)) {
                std::fprintf(stderr, "gui-gallery: the screen picture is blank\n");
                result = 1;
            }
            app.quit();
        });
    }
    const int code = app.exec();
    // quit() makes exec() return 0, so a failed screenshot is passed on through result, which goes
    // first.
    return result ? result : code;
}
