/*
 * Runs one update from end to end: a script builds a signed package, a DevServer offers it, the
 * check and the application's own downloader fetch and unpack it, and the real Updater installs it
 * and starts the new messenger. It is a single test because the steps feed each other, and because
 * the tampered package at the end is judged by what the first one left installed. The order is
 * fixed: publish, check until ready, ask for the quit, then start the Updater. All files live
 * under one temporary folder, with the working folder and the program folder side by side, and
 * both are reached through process-wide settings.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/services.h"
#include "app/update_check.h"
#include "app/update_download.h"
#include "app/update_restart.h"
#include "core/start_options.h"
#include "core/working_folder.h"
#include "platform/launcher.h"
#include "platform/updates/update_key.h"
#include "storage/settingsvalues.h"
#include "support/dev_server.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"

namespace {

// Creates missing parent folders and replaces an existing file. False if the file can't be opened
// or takes fewer bytes than given.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Blocks until the script ends, for at most a minute, and is true only if it ran and exited with
// 0. The extra arguments say what goes into the package; the key and the version number are the
// same for each one.
bool makePackage(const QString& out, const QStringList& arguments) {
    QProcess maker;
    // Shows the script's error output in the test's own, since the return value tells only that it
    // failed.
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.start(QStringLiteral("/usr/bin/python3"),
                QStringList{TestEnvironment::sourceDir() + QStringLiteral("/devserver/make_update_package.py"),
                            QStringLiteral("--key"),
                            TestEnvironment::binaryDir() + QStringLiteral("/devserver/update_signing_key.pem"),
                            QStringLiteral("--version"), QStringLiteral("20301"), QStringLiteral("--out"), out} +
                    arguments);
    return maker.waitForFinished(60000) && maker.exitCode() == 0;
}

// The stand-in messenger of the package: it writes how it was started.
const char kNewMessenger[] = "#!/bin/sh\necho \"new $@\" > started\n";

// The check offers the published package; the application's downloader
// follows the server's redirect and unpacks it; quitting for the update
// checks the tree and the real Updater copies it over the program folder and
// starts the new messenger. A tampered package offered next is refused and
// nothing of it is installed.
TEST(UpdateDownloadSeam, AnOfferedPackageIsFetchedInstalledAndTheNewMessengerStarts) {
    // Listens from the start, so the reason for the refusal near the end is in it.
    LogCapture log;
    DevServer server{DevServer::Options()};
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    ASSERT_TRUE(VelkNetWork::loadExtraCaCertificates(server.certificatePath()));
    QTemporaryDir folder;
    const QString previousFolder = workingFolder();
    // Both folder paths end in a slash, because file names are appended to them directly.
    setWorkingFolder(folder.path() + QStringLiteral("/work/"));
    const QString program = folder.path() + QStringLiteral("/program/");
    startOptions().programFolder = program;
    const QString updater = program + Platform::programFileName(QStringLiteral("Updater"));
    // QFile::copy creates no folders, so the program folder has to exist before the Updater is
    // copied in.
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QFile::copy(TestEnvironment::builtProgram(QStringLiteral("Updater")), updater));
    // The old messenger writes "old" and the new one "new", so the file they leave tells which one
    // was started.
    ASSERT_TRUE(writeFile(program + QStringLiteral("Tarnovelix"), "#!/bin/sh\necho old > started\n"));
    // A file written through QFile is not executable. With this the old messenger could really run
    // if the update failed to replace it.
    QFile::setPermissions(program + QStringLiteral("Tarnovelix"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner);
    const QString messenger = folder.path() + QStringLiteral("/new-messenger");
    ASSERT_TRUE(writeFile(messenger, kNewMessenger));
    // The key goes beside the program under the name the platform code expects, before anything is
    // offered.
    ASSERT_TRUE(QFile::copy(TestEnvironment::binaryDir() + QStringLiteral("/bin/update_key.pem"),
                            program + QLatin1String(Platform::kUpdateKeyFileName)));
    XmppServerInfo::ensureCreated();
    XmppServerInfo::instance()->appServerIp = QStringLiteral("127.0.0.1");
    XmppServerInfo::instance()->appServerPort = server.appPort();
    Local::settings().autoUpdate = true;
    Local::settings().updateCheckTime = 0;

    const QString package = folder.path() + QStringLiteral("/published.pkg");
    // One file replaces an existing program, the other lies in a folder the installation does not
    // have yet, so the copy must handle both.
    ASSERT_TRUE(makePackage(package, {QStringLiteral("--file"), QStringLiteral("Tarnovelix=") + messenger,
                                      QStringLiteral("--text"), QStringLiteral("webview/engine.so=new engine")}));
    // The package is offered through a redirect, so the downloader has to follow it to get the
    // file.
    server.control(QStringLiteral("update-publish"), {{"path", package}, {"name", "tarnovelix-2.3.1"},
                                                      {"behaviour", "302"}, {"notes", "faster"}});
    // Has to run before the check starts; without a downloader an offer is only logged.
    App::fillUpdateDownloader();
    {
        App::UpdateCheck check;
        QSignalSpy ready(&check, &App::UpdateCheck::updateReady);
        QSignalSpy failed(&check, &App::UpdateCheck::updateFailed);
        check.start(false, true);
        // Waits for either outcome, so a failed download ends the wait at once and not after a
        // minute. The counts then tell which it was.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() + failed.count() > 0; }, 60000));
        EXPECT_EQ(ready.count(), 1);
        EXPECT_EQ(check.releaseNotes(), QStringLiteral("faster"));
        EXPECT_TRUE(App::updateIsReady());
        EXPECT_EQ(check.readyBytes(), 0) << "the downloader is gone once the update is ready";
    }
    // The check is gone by now. The unpacked tree and its marker on disk are what the quit works
    // from.
    const QString tree = workingFolder() + QStringLiteral("kupdates/temp/");
    QFile version(tree + QStringLiteral("kdata/version"));
    EXPECT_TRUE(version.exists());
    EXPECT_TRUE(QFile::exists(tree + QStringLiteral("ready")));
    // Records the request and leaves the tree in place. Nothing is installed until
    // startUpdaterIfAsked runs.
    App::quitForUpdateOrRestart(false);
    EXPECT_TRUE(App::restartRequests().updateRestartRequested);
    EXPECT_FALSE(App::restartRequests().writeProtectedInstall);
    EXPECT_TRUE(QFile::exists(tree + QStringLiteral("Tarnovelix")));

    // After the event loop: the Updater installs and restarts.
    App::startUpdaterIfAsked();
    const QString started = workingFolder() + QStringLiteral("started");
    // The shell creates the file before echo fills it, so existing is not enough: an empty file
    // would be read too early. The script writes to a relative path, so finding it here also shows
    // that the messenger was started in the working folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(started) && QFileInfo(started).size() > 0; }, 30000));
    QFile startedFile(started);
    ASSERT_TRUE(startedFile.open(QIODevice::ReadOnly));
    // The script echoes its arguments after "new", so this is the exact command line the Updater
    // gives the messenger.
    EXPECT_EQ(startedFile.readAll(), QByteArray("new -noupdate -debug\n"));
    QFile engine(program + QStringLiteral("webview/engine.so"));
    ASSERT_TRUE(engine.open(QIODevice::ReadOnly));
    EXPECT_EQ(engine.readAll(), QByteArray("new engine"));
    // Checked without a wait, so the update folder must be gone by the time the new messenger
    // runs.
    EXPECT_FALSE(QFile::exists(workingFolder() + QStringLiteral("kupdates")));
    EXPECT_FALSE(QDir(workingFolder() + QStringLiteral("DebugLogs")).entryList({"*_upd.log"}).isEmpty());

    const QString tampered = folder.path() + QStringLiteral("/tampered.pkg");
    // If this package were accepted, the messenger would hold the text "evil", which the last
    // comparison would show.
    ASSERT_TRUE(makePackage(tampered, {QStringLiteral("--text"), QStringLiteral("Tarnovelix=evil"),
                                       QStringLiteral("--tamper"), QStringLiteral("170")}));
    server.control(QStringLiteral("update-publish"), {{"path", tampered}, {"name", "tarnovelix-2.3.2"}});
    // The first check counts as done and would put the next one hours away.
    Local::settings().updateCheckTime = 0;
    {
        // A new object, because a check whose update became ready sends no more requests.
        App::UpdateCheck check;
        QSignalSpy ready(&check, &App::UpdateCheck::updateReady);
        QSignalSpy failed(&check, &App::UpdateCheck::updateFailed);
        check.start(false, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() + failed.count() > 0; }, 60000));
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(ready.count(), 0);
    }
    // Ties the failure to the hash of the package; a lost connection would also raise
    // updateFailed.
    EXPECT_TRUE(log.contains(QStringLiteral("Update Error: bad SHA1 hash of update file!")));
    EXPECT_FALSE(QFile::exists(workingFolder() + QStringLiteral("kupdates")));
    QFile installed(program + QStringLiteral("Tarnovelix"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    // The first update is still in place, byte for byte.
    EXPECT_EQ(installed.readAll(), QByteArray(kNewMessenger));

    App::services().createUpdateDownloader = nullptr;
    // Put back before the temporary folder is removed at the end of the test.
    setWorkingFolder(previousFolder);
}

}  // namespace
