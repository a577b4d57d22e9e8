// Quitting stays set for the rest of the process, and the toolkit keeps
// every later event loop from starting: this runs in a program of its own.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "app/app_registry.h"
#include "app/quitting.h"
#include "running_application.h"

using namespace App;

// Before any Application exists.
TEST(LogOut, WithoutApplicationOrServicesEveryStepThatNeedsThemSkips) {
    ASSERT_EQ(app(), nullptr);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(mainWidget(), nullptr);
    EXPECT_EQ(uploader(), nullptr);
    RecordingServices services;
    services.install();
    services.mainWidgetShown = false;
    EXPECT_TRUE(finishLogOut());
    EXPECT_FALSE(services.calls.contains(QStringLiteral("cloudFiles.createUploader")));
    EXPECT_FALSE(services.calls.join(QLatin1Char(' ')).contains(QStringLiteral("window.")));
}

TEST(Quit, RunsTheWindowsQuitStepOnceAndEndsTheLoopWithZero) {
    RunningApplication& running = sharedApplication();
    running.services.calls.clear();
    QEventLoop loop;
    int code = -1;
    QTimer::singleShot(0, [] {
        quit();
        quit();
    });
    code = loop.exec();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(quitting());
    EXPECT_EQ(running.services.calls, QStringList({QStringLiteral("window.quit")}));
}
