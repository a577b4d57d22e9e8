/*
 * Gives the screenshot tests capture windows without the usual capture flow: it builds them
 * directly, appends them to the shared list of running captures and drives them with synthetic
 * pointer and key events. Because that list and the active screen number are global, start() and
 * TearDown() both reset them, so no window leaks into the next test or scale.
 */
#include "screenshot_fixture.h"

#include "app/media_setup.h"
#include "style/style_constants.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

void ScreenShotTest::start(int scale) {
    // A test may call start() again for another scale; windows built at the old one must go first.
    TearDown();
    // The toolbar's pictures come from the media set-up, at the scale.
    App::deinitMedia(true);
    startGuiAt(scale);
    App::initMedia();
}

void ScreenShotTest::TearDown() {
    // Deleting leaves dangling pointers in the list, hence the clear right after.
    qDeleteAll(ScreenShot::captureWindows);
    ScreenShot::captureWindows.clear();
    ScreenShot::activeCaptureScreen = -1;
    settle();
}

ScreenShotPart* ScreenShotTest::open(int screen, bool hideApp) {
    auto* part = new ScreenShotPart(nullptr, hideApp, screen);
    ScreenShot::captureWindows.append(part);
    part->show();
    return part;
}

ScreenShotPart* ScreenShotTest::openSelected(QPoint from, QPoint to) {
    ScreenShotPart* part = open(0);
    select(part, from, to);
    return part;
}

void ScreenShotTest::select(QWidget* w, QPoint from, QPoint to) {
    Pointer::press(w, from);
    Pointer::move(w, to, Qt::LeftButton);
    Pointer::release(w, to);
}

void ScreenShotTest::key(QWidget* w, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

void ScreenShotTest::settle() {
    // Deferred deletions normally wait for an event loop, so they are sent explicitly; the null
    // receiver covers all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int ScreenShotTest::gap() {
    return int(screenshotBarSkip);
}

int ScreenShotTest::whitePixels(const QPixmap& picture) {
    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == qRgb(255, 255, 255);
        }
    }
    return count;
}
