#pragma once

#include "gui_test_support.h"
#include "window/screenshot_part.h"

#include <gtest/gtest.h>

#include <QPixmap>

// Capture windows offscreen (their grab of the offscreen screen is blank),
// at the interface scale the test asks for; whatever a test leaves open is
// closed after it.
class ScreenShotTest : public ::testing::Test {
protected:
    void SetUp() override { start(1); }
    void TearDown() override;

    void start(int scale);
    // A shown capture window of that screen number, in the running capture.
    ScreenShotPart* open(int screen, bool hideApp = false);
    // A window of screen 0 with the selection drawn from one corner to the
    // other.
    ScreenShotPart* openSelected(QPoint from, QPoint to);
    // A press at from, a move with the button held and the release at to.
    static void select(QWidget* w, QPoint from, QPoint to);
    static void key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Runs the deletions the capture scheduled.
    static void settle();
    static int gap();
    static int whitePixels(const QPixmap& picture);
};
