/*
 * Checks how a second start finds the running copy's window and brings it forward: first the title
 * rule alone, then the activation against real windows. The window tests need the xcb platform and
 * a window manager, and skip themselves elsewhere. They put up windows owned by this very process,
 * so passing its own id or a different one decides whether a match may be found.
 */
#include "platform/running_instance.h"

#include "foreign_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <unistd.h>

namespace {

TEST(RunningInstance, TheTitleIsTheAppTitleAloneOrWithItsCount) {
    // A count is digits in brackets, with or without a space before it, so "(12)" and "(3)" pass
    // while "()" and "(x)" don't. Were the app title used as a pattern, "Tx" would match "T.".
    const struct {
        const char* window;
        const char* app;
        bool matches;
    } cases[] = {
        {"Tarnovelix", "Tarnovelix", true},
        {"Tarnovelix (12)", "Tarnovelix", true},
        {"Tarnovelix(3)", "Tarnovelix", true},
        {"Tarnovelix ()", "Tarnovelix", false},
        {"Tarnovelix (x)", "Tarnovelix", false},
        {"Tarnovelix Web", "Tarnovelix", false},
        {"A Tarnovelix", "Tarnovelix", false},
        {"Tarnovelix\n", "Tarnovelix", false},
        {"", "", false},
        // A language file's title is plain text, not a pattern.
        {"T+ (beta)? (5)", "T+ (beta)?", true},
        {"TT (beta)", "T+ (beta)?", false},
        {"T+ (beta)?", "T+ (beta)?", true},
        {"Tx", "T.", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isRunningInstanceTitle(QString::fromUtf8(c.window), QString::fromUtf8(c.app)), c.matches)
            << c.window << " / " << c.app;
    }
    // Equal titles still fail at 1024 characters and pass at 1023, which pins the longest title
    // accepted.
    EXPECT_FALSE(isRunningInstanceTitle(QString(1024, QLatin1Char('a')), QString(1024, QLatin1Char('a'))));
    EXPECT_TRUE(isRunningInstanceTitle(QString(1023, QLatin1Char('a')), QString(1023, QLatin1Char('a'))));
}

// Activation goes through the window manager and comes back as an event, so qWait has to keep the
// event loop turning between looks. Gives up after 10 seconds and reports the state at that
// moment.
bool waitForActive(QWidget* widget) {
    QElapsedTimer timer;
    timer.start();
    while (QApplication::activeWindow() != widget && timer.elapsed() < 10000) {
        QTest::qWait(20);
    }
    return QApplication::activeWindow() == widget;
}

// Under a virtual X screen with a window manager: the running copy's window
// comes to the front, another process's id finds nothing.
TEST(RunningInstance, TheWindowManagerBringsTheRunningCopysWindowToTheFront) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        // Without X the call has to report failure even though the id is right.
        EXPECT_FALSE(psActivateRunningInstance(quint64(::getpid()), QStringLiteral("Tarnovelix")));
        GTEST_SKIP() << "needs an X display with a window manager";
    }
    QWidget messenger;
    messenger.setWindowTitle(QStringLiteral("Tarnovelix (3)"));
    messenger.resize(300, 200);
    messenger.show();
    // Takes the focus first, so that a later activation of messenger is a visible change. It
    // belongs to the same process, which leaves the title as the one thing telling the two apart.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Tarnovelix Web"));
    other.resize(300, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    ASSERT_TRUE(waitForActive(&other));

    EXPECT_FALSE(psActivateRunningInstance(quint64(::getpid()) + 100000, QStringLiteral("Tarnovelix")));
    // Leaves a wrong activation time to arrive; checking at once could pass before the window
    // manager had acted.
    QTest::qWait(300);
    EXPECT_EQ(QApplication::activeWindow(), &other);

    EXPECT_TRUE(psActivateRunningInstance(quint64(::getpid()), QStringLiteral("Tarnovelix")));
    EXPECT_TRUE(waitForActive(&messenger));
}

// Any client of the display sets its own windows' properties: a window whose
// process id is not the 32-bit item the conventions ask for is passed over.
TEST(RunningInstance, AWindowWithAMalformedProcessIdIsPassedOver) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "needs an X display with a window manager";
    }
    // Bears the same title as messenger, so the title can't rule it out and the process id has to.
    ForeignWindow foreign(QStringLiteral("Tarnovelix"));
    ASSERT_TRUE(foreign.waitUntilManaged());
    QWidget messenger;
    messenger.setWindowTitle(QStringLiteral("Tarnovelix"));
    messenger.resize(300, 200);
    messenger.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&messenger));

    EXPECT_FALSE(psActivateRunningInstance(quint64(::getpid()) + 100000, QStringLiteral("Tarnovelix")));
    EXPECT_TRUE(psActivateRunningInstance(quint64(::getpid()), QStringLiteral("Tarnovelix")));
    EXPECT_TRUE(waitForActive(&messenger));
}

}  // namespace
