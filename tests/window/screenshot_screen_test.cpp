// The screenshot tool of the signed-in messenger on a real X screen under a
// window manager, at 100 % and at 200 % (a device pixel ratio of 2): the
// screen shows a known picture of four coloured quadrants and a grid, set on
// the root window with ImageMagick. xdotool drags a selection over one
// quadrant, draws a rectangle and types a text; confirm puts exactly that
// quadrant's part with the stroke and the text on the clipboard and shows
// the preview box in the main window's layer. Pictures of the capture and
// of the box go to the build folder (screenshots/screenshot-*-<scale>.png).
#include "app/media_setup.h"
#include "boxes/photo_send_preview_box.h"
#include "main_widget_fixture.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/screenshot_bar.h"
#include "window/screenshot_editor.h"
#include "window/screenshot_part.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The quadrants of the screen's picture, top-left, top-right, bottom-left,
// bottom-right, and the grid's lines every 100 device pixels.
const QColor kQuadrants[] = {QColor(224, 48, 48), QColor(48, 192, 80), QColor(48, 96, 224), QColor(224, 192, 48)};
const QColor kGrid(64, 64, 64);

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

double ratio() {
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// xdotool works in the screen's own pixels.
QPoint devicePoint(QWidget* widget, const QPoint& local) {
    return QPointF(QPointF(widget->mapToGlobal(local)) * ratio()).toPoint();
}

bool moveTo(const QPoint& device) {
    return xdotool({QStringLiteral("mousemove"), QString::number(device.x()), QString::number(device.y())});
}

void clickAt(const QPoint& device) {
    moveTo(device);
    QTest::qWait(200);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(400);
}

void clickWidget(QWidget* widget) {
    clickAt(devicePoint(widget, widget->rect().center()));
}

// Presses at one screen point, moves to the other in steps and releases.
void dragOnScreen(const QPoint& from, const QPoint& to) {
    moveTo(from);
    QTest::qWait(200);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    QTest::qWait(200);
    for (int step = 1; step <= 6; ++step) {
        moveTo(from + (to - from) * step / 6);
        QTest::qWait(80);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTest::qWait(500);
}

bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor dimmed(const QColor& c) {
    // Black at alpha 120 over the colour.
    const auto over = [](int v) { return v * (255 - 120) / 255; };
    return QColor(over(c.red()), over(c.green()), over(c.blue()));
}

QImage screenImage() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QString picturePath(const QString& name) {
    const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString scale = ratio() > 1 ? QStringLiteral("200") : QStringLiteral("100");
    return QStringLiteral("%1/screenshot-%2-%3.png").arg(folder, name, scale);
}

class ScreenShotScreenTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        // The toolbar's pictures, as the program's media set-up loads them.
        App::initMedia();
    }

    // The known picture on the root window, in the screen's pixels.
    static QImage showKnownPicture(const QString& folder) {
        const QSize size = QGuiApplication::primaryScreen()->geometry().size() * ratio();
        QImage picture(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int quadrant = (x >= size.width() / 2 ? 1 : 0) + (y >= size.height() / 2 ? 2 : 0);
                const bool grid = x % 100 == 0 || y % 100 == 0;
                picture.setPixelColor(x, y, grid ? kGrid : kQuadrants[quadrant]);
            }
        }
        const QString path = folder + QStringLiteral("/screen.png");
        EXPECT_TRUE(picture.save(path));
        // display draws the root window's background and ends.
        QProcess::execute(QStringLiteral("display"), {QStringLiteral("-window"), QStringLiteral("root"), path});
        return picture;
    }
};

TEST_F(ScreenShotScreenTest, ASelectionOverOneQuadrantIsAnnotatedAndConfirmedOntoTheClipboard) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QImage known = showKnownPicture(folder.path());

    // The variant that keeps the messenger out of the picture.
    window()->hide();
    QTest::qWait(500);
    mainWidget()->showScreenShot(true);
    ASSERT_EQ(ScreenShot::captureWindows.size(), 1);
    ScreenShotPart* part = ScreenShot::captureWindows.first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(part));
    QTest::qWait(500);

    // The grab is the screen's picture, pixel by pixel.
    const QImage grab = part->screenGrab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grab.size(), known.size());
    int differing = 0;
    for (int y = 0; y < known.height(); y += 7) {
        for (int x = 0; x < known.width(); x += 7) {
            differing += grab.pixel(x, y) != known.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);

    // A selection inside the top-right quadrant, in device pixels.
    const QPoint from(known.width() / 2 + 150, 130);
    const QPoint to(known.width() - 150, known.height() / 2 - 60);
    dragOnScreen(from, to);
    ASSERT_TRUE(part->regionChosen());
    const QRect selected = part->selection();
    EXPECT_NEAR(selected.left() * ratio(), from.x(), 2 * ratio());
    EXPECT_NEAR(selected.bottom() * ratio(), to.y(), 2 * ratio());

    QImage screen = screenImage();
    const QPoint inside = (QPointF(selected.center()) * ratio()).toPoint() + QPoint(3, 3);
    EXPECT_TRUE(near(screen.pixelColor(inside), kQuadrants[1])) << "inside is untouched";
    EXPECT_TRUE(near(screen.pixelColor(250, 250), dimmed(kQuadrants[0]))) << "outside is dimmed";
    EXPECT_TRUE(near(screen.pixelColor(250, known.height() - 250), dimmed(kQuadrants[2])));

    // A rectangle, then a text typed into a box.
    clickWidget(part->bar()->rectButton());
    ASSERT_TRUE(part->isDrawing());
    const QPoint shapeFrom = from + QPoint(60, 60);
    dragOnScreen(shapeFrom, shapeFrom + QPoint(200, 120));
    EXPECT_TRUE(QTest::qWaitFor([part] { return part->undoSteps() == 1; }, 20000)) << part->undoSteps();
    clickWidget(part->bar()->textButton());
    clickAt(shapeFrom + QPoint(260, 40));
    ASSERT_NE(part->currentText(), nullptr);
    xdotool({QStringLiteral("type"), QStringLiteral("Shot")});
    // The keys come through the X server, each in its own time.
    EXPECT_TRUE(QTest::qWaitFor([part] { return part->currentText()->toPlainText() == QStringLiteral("Shot"); }, 20000))
        << part->currentText()->toPlainText().toStdString();
    EXPECT_TRUE(screenImage().save(picturePath(QStringLiteral("capture"))));

    QApplication::clipboard()->clear();
    clickWidget(part->bar()->confirmButton());
    ASSERT_TRUE(QTest::qWaitFor([] { return ScreenShot::captureWindows.isEmpty(); }, 5000));

    const QImage shot = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    EXPECT_NEAR(shot.width(), selected.width() * ratio(), 1);
    EXPECT_NEAR(shot.height(), selected.height() * ratio(), 1);
    int strokes = 0;
    int framePixels = 0;
    int wrong = 0;
    const QPoint origin = (QPointF(selected.topLeft()) * ratio()).toPoint();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const QColor under = known.pixelColor(origin + QPoint(x, y));
            if (near(c, under, 2)) {
                continue;
            }
            if (c.red() > 150 && c.green() < 120 && c.blue() < 120) {
                ++strokes;
            } else if ((c.red() > 245 && c.green() > 245 && c.blue() > 245) ||
                       (c.red() < 10 && c.green() < 10 && c.blue() < 10)) {
                ++framePixels;
            } else {
                ++wrong;
            }
        }
    }
    // The red rectangle and text are there; no white or black frame, handle,
    // bar or panel, and nothing of the dimming.
    EXPECT_GT(strokes, 200);
    EXPECT_EQ(framePixels, 0);
    EXPECT_LT(wrong, shot.width() * shot.height() / 50) << "only the strokes' edges differ from the screen";
    // The rectangle was drawn once, from its start: nothing of the sizes it
    // passed through is left inside it.
    const QRect shape(shapeFrom - origin, QSize(200, 120));
    int trails = 0;
    for (int y = shape.top() + 6; y < shape.bottom() - 6; ++y) {
        for (int x = shape.left() + 6; x < shape.right() - 6; ++x) {
            trails += !near(shot.pixelColor(x, y), known.pixelColor(origin + QPoint(x, y)), 2);
        }
    }
    EXPECT_EQ(trails, 0);
    for (const QPoint& corner : {QPoint(1, 1), QPoint(shot.width() - 2, 1), QPoint(1, shot.height() - 2),
                                 QPoint(shot.width() - 2, shot.height() - 2)}) {
        EXPECT_TRUE(near(shot.pixelColor(corner), known.pixelColor(origin + corner), 2)) << "no handle in a corner";
    }

    // The messenger is back, with the preview box in its layer.
    ASSERT_TRUE(QTest::qWaitFor([] { return window()->isVisible(); }, 5000));
    ASSERT_NE(window()->layer(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<PhotoSendPreviewBox*>(window()->layer()->box()); }, 5000));
    settle(600);
    EXPECT_TRUE(window()->grab().save(picturePath(QStringLiteral("preview"))));
    window()->hideLayer(true);
    settle(300);
}

}  // namespace
