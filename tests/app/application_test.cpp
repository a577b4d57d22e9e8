/*
 * Runs the whole Application inside the test program and compares the calls its services record,
 * as lines of text in order, with the lists expected at start, login, mode switch and shutdown.
 * RunningApplication keeps the application together with its recording services, so the list can
 * still be read after the application is destroyed. The start options, the screen scale and
 * App::app() are shared by the process, so a test that changes one has to leave it as it found it.
 * Starting runs through the event loop, which is why the tests wait before they look at the calls.
 */
#include <gtest/gtest.h>

#include <QScreen>
#include <QSignalSpy>

#include "app/app_registry.h"
#include "core/instance_guard.h"
#include "core/start_options.h"
#include "running_application.h"
#include "style/style_screen.h"
#include "support/log_capture.h"

TEST(ApplicationScale, DpiAndPixelRatioChooseTheScreenScale) {
    const struct {
        double dpi;
        int scale;
    } dpis[] = {{96, 1}, {108, 1}, {108.5, 2}, {132, 2}, {132.01, 3}, {168, 3}, {168.5, 4}, {200, 4}};
    // The upper bound belongs to the lower step: 108 still gives 1 and 108.5 gives 2, 132 gives 2
    // and 132.01 gives 3.
    for (const auto& c : dpis) {
        EXPECT_EQ(screenScaleForDpi(c.dpi), c.scale) << c.dpi;
    }
    // A retina screen: the scale follows the DPI, the interface runs at 100 %.
    const int savedScreen = screenScale, savedConfigured = configuredScale;
    // 144 lies above 132 and not above 168, so the screen scale becomes 3. The call writes its
    // results to globals, which the next lines read.
    ASSERT_TRUE(applyScreenFacts(144, 2.0));
    EXPECT_EQ(screenScale, 3);
    EXPECT_EQ(intRetinaFactor, 2);
    EXPECT_EQ(acceptedConfiguredScale(3, configuredScale, true), 1);
    EXPECT_FALSE(applyScreenFacts(144, 1.0));
    // The scales are process-wide, and later tests would otherwise run with the ones set here.
    screenScale = savedScreen;
    configuredScale = savedConfigured;
}

TEST(Application, StartsItsServicesInOrderAndStopsThemInOrder) {
    LogCapture log;
    // Kept so that the last line can put it back: the options outlive this application and would
    // steer the next one's login.
    const QString token = startOptions().startToken;
    startOptions().startToken = QStringLiteral("tok");  // a launcher's token and no saved account
    {
        RunningApplication running;
        ASSERT_TRUE(running.waitForStart());
        EXPECT_EQ(App::app(), running.app.get());
        // The whole list is compared, so a missing, extra or moved call fails. The three bars
        // after openStartTargets separate link, user, group and path, all empty here.
        EXPECT_EQ(running.services.calls,
                  QStringList({"cloudFiles.init", "crashReport.check", "animations.recreate", "history.initStyleValues",
                               "media.initMedia", "window.created", "session.start", "window.hookWindowSignals",
                               "window.setupMain 0", "window.setupTrayMenu", "window.startActivityCheck 1000",
                               "window.openStartTargets |||"}));
        EXPECT_TRUE(log.contains(QStringLiteral("Application auto login.")));
        const QScreen* screen = QGuiApplication::primaryScreen();
        EXPECT_TRUE(log.contains(QStringLiteral("primary screen DPI %1").arg(screen->logicalDotsPerInch())));
        // Computed from the same screen, so the check holds on whatever display the tests run.
        EXPECT_EQ(screenScale, screenScaleForDpi(screen->logicalDotsPerInch()));
        EXPECT_TRUE(log.contains(QStringLiteral("language 1")));
        running.services.calls.clear();
        // The uploader is made on request: the start list has no cloudFiles.createUploader, and
        // the list below begins with it.
        ASSERT_NE(App::uploader(), nullptr);
        // Destroys the application alone. The services stay alive in running and go on recording
        // through its destructor.
        running.app.reset();
        EXPECT_EQ(running.services.calls,
                  QStringList({"cloudFiles.createUploader", "conference.shutDownSipAgent", "conference.releaseEngine",
                               "window.detachFromParent", "animations.destroy", "media.deinitMedia 1",
                               "browserLink.shutDown", "cloudFiles.clear", "uploader.deleted", "window.deleted",
                               "media.releaseBackground"}));
        EXPECT_EQ(App::app(), nullptr);
    }
    startOptions().startToken = token;
}

TEST(Application, ManualLoginNamesWhetherAnAccountIsSaved) {
    // The second digit after showLogin tells whether an account is saved. Automatic login with a
    // saved account skips the login window and goes to setupMain.
    const struct {
        const char* account;
        bool autoLogin;
        const char* call;
    } cases[] = {{"", false, "window.showLogin 0 0"},
                 {"u1001", false, "window.showLogin 0 1"},
                 {"u1001", true, "window.setupMain 0"}};
    for (const auto& c : cases) {
        // The account is set through the constructor's callback because the login route is chosen
        // during the start. The application ends with each round, so two never exist at once.
        RunningApplication running([&](RecordingServices& s) {
            s.savedAccount = QString::fromLatin1(c.account);
            s.autoLogin = c.autoLogin;
        });
        ASSERT_TRUE(running.waitForStart());
        EXPECT_TRUE(running.services.calls.contains(QString::fromLatin1(c.call))) << c.call;
    }
}

TEST(Application, SwitchingTestModeTwiceShowsBothTipsAndLeavesTheFlag) {
    RunningApplication running;
    ASSERT_TRUE(running.waitForStart());
    const bool before = startOptions().testMode;
    running.services.calls.clear();
    emit running.app->changedTestMode();
    EXPECT_NE(startOptions().testMode, before);
    emit running.app->changedTestMode();
    EXPECT_EQ(startOptions().testMode, before);
    // The first tip names the state being entered: with the flag off at first, it is open, then
    // close.
    const QString first = before ? QStringLiteral("close test mode") : QStringLiteral("open test mode");
    const QString second = before ? QStringLiteral("open test mode") : QStringLiteral("close test mode");
    EXPECT_EQ(running.services.calls, QStringList({"window.showTip " + first, "window.showTip " + second}));
}

// A link clicked, or a user or group to chat with asked, while the messenger
// runs: the later copy hands it over and the running window acts on it.
TEST(Application, WhatALaterCopyWasStartedForReachesTheRunningWindow) {
    RunningApplication running;
    ASSERT_TRUE(running.waitForStart());
    // Each case fills one field, and its place between the bars shows which: user 1002 arrives as
    // |1002||.
    const struct {
        const char* link;
        const char* user;
        const char* group;
        const char* path;
        const char* call;
    } cases[] = {{"qv://resolve?domain=u1003", "", "", "", "window.openStartTargets qv://resolve?domain=u1003|||"},
                 {"", "1002", "", "", "window.openStartTargets |1002||"},
                 {"", "", "u1001_7", "", "window.openStartTargets ||u1001_7|"},
                 {"", "", "", "/tmp/a b.txt", "window.openStartTargets |||/tmp/a b.txt"}};
    for (const auto& c : cases) {
        running.services.calls.clear();
        StartOptions later;
        later.startUrl = QString::fromLatin1(c.link);
        later.pendingUserTarget = QString::fromLatin1(c.user);
        later.pendingGroupTarget = QString::fromLatin1(c.group);
        // Without this check an empty path would be handed over as a list holding one empty
        // string.
        if (*c.path) {
            later.sendPaths = QStringList{QString::fromLatin1(c.path)};
        }
        later.sendMessage = true;
        // The copy uses the running application's server name, which is how its probe finds that
        // application.
        InstanceGuard copy(running.serverName, later);
        // The spy has to be connected before the probe, or an early quit request would be missed.
        QSignalSpy done(&copy, &InstanceGuard::quitRequested);
        copy.probe();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10000)) << c.call;
        ASSERT_TRUE(QTest::qWaitFor([&] { return running.services.calls.contains(QString::fromLatin1(c.call)); },
                                    5000))
            << c.call << " got " << running.services.calls.join(" / ").toStdString();
        // The fake window leaves them where they are; the real one takes them.
        startOptions().startUrl.clear();
        // Left in place, 1002 would turn the next case's call into |1002|u1001_7| and the wait
        // would fail.
        startOptions().pendingUserTarget.clear();
        startOptions().pendingGroupTarget.clear();
        startOptions().sendPaths.clear();
    }
}

TEST(Application, ASecondApplicationLogsTheError) {
    LogCapture log;
    RunningApplication first;
    ASSERT_TRUE(first.waitForStart());
    EXPECT_FALSE(log.contains(QStringLiteral("another Application")));
    {
        RecordingServices none;
        // A fresh server name keeps this one from being a later copy of the first, so both objects
        // exist and the error is about that alone.
        Application second(static_cast<QApplication&>(*QCoreApplication::instance()),
                           QStringLiteral("Global\\test-") + QUuid::createUuid().toString());
        // Despite the word terminating the constructor returns, and the second object is destroyed
        // at the end of this block.
        EXPECT_TRUE(log.contains(QStringLiteral("] E   Application Error: another Application was created, terminating..")))
            << log.text().toStdString();
    }
}

TEST(Application, WithoutServicesEveryStepSkipsAndTheLoginRouteIsStillLogged) {
    LogCapture log;
    RuntimeFolder runtime;
    {
        Application bare(static_cast<QApplication&>(*QCoreApplication::instance()),
                         QStringLiteral("Global\\test-") + QUuid::createUuid().toString());
        // The route is logged from the event loop, so the log is polled instead of read right
        // after construction.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("Application manual login.")); }, 10000));
        EXPECT_EQ(bare.mainWindow(), nullptr);
        EXPECT_EQ(App::uploader(), nullptr);
    }
    EXPECT_EQ(App::app(), nullptr);
}
