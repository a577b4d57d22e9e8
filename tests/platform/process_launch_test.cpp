/*
 * Checks the command lines, verbs, folders and log lines with which the updater, the restart and
 * the browser are started. Start values go in, a recording launcher keeps the request instead of
 * running it, and its answer can be set to a refusal to test what follows. The parameter text is
 * then split into arguments by itself, and finally the system launcher runs a real script that
 * writes down what reached it.
 */
#include "platform/launcher.h"
#include "platform/updater_start.h"
#include "platform/web_browser_start.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "recording_launcher.h"
#include "scratch_files.h"

namespace {

// The space in the folder makes quoting matter. Both folders end in a slash because file names are
// appended to them directly.
const QString kExe = QStringLiteral("/opt/Tarnovelix Desktop/");
const QString kWork = QStringLiteral("/home/u/work/");

// The four flags are plain bools in a row, so a swapped pair still compiles: autostart, test mode,
// settings, write protection.
UpdaterStartValues values(bool autostart, bool testMode, bool toSettings, bool writeProtected,
                          const QString& workingFolder = kWork) {
    UpdaterStartValues v;
    v.exeFolder = kExe;
    v.exeFileName = QStringLiteral("Tarnovelix");
    v.workingFolder = workingFolder;
    v.startedByAutostart = autostart;
    v.testMode = testMode;
    v.restartToSettings = toSettings;
    v.writeProtectedInstall = writeProtected;
    return v;
}

// Write protection changes three things together: the Updater is taken from the working folder's
// kupdates/temp, the verb becomes runas, and the program folder is passed on in quotes. Autostart
// only adds its own parameter.
TEST(ProcessLaunch, InstallStartForEveryFlagCombination) {
    const struct {
        bool autostart;
        bool writeProtected;
        const char* program;
        const char* parameters;
        const char* verb;
    } cases[] = {
        {false, false, "/opt/Tarnovelix Desktop/Updater", "-update -debug", ""},
        {true, false, "/opt/Tarnovelix Desktop/Updater", "-update -autostart -debug", ""},
        {false, true, "/home/u/work/kupdates/temp/Updater",
         "-update -debug -writeprotected \"/opt/Tarnovelix Desktop/\"", "runas"},
        {true, true, "/home/u/work/kupdates/temp/Updater",
         "-update -autostart -debug -writeprotected \"/opt/Tarnovelix Desktop/\"", "runas"},
    };
    for (const auto& c : cases) {
        RecordingLauncher launcher;
        PlatformLogRecorder log;
        // Test mode and the settings restart do not touch the install start.
        psLaunchUpdater(values(c.autostart, true, true, c.writeProtected), launcher);
        ASSERT_EQ(launcher.starts.size(), 1);
        EXPECT_EQ(launcher.starts[0].program, QString::fromUtf8(c.program));
        EXPECT_EQ(launcher.starts[0].parameters, QString::fromUtf8(c.parameters));
        EXPECT_EQ(launcher.starts[0].verb, QString::fromUtf8(c.verb));
        EXPECT_EQ(launcher.starts[0].folder, kWork);
        // The line names the program folder's Updater in both cases.
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("20 0 Application Info: executing /opt/Tarnovelix "
                                                        "Desktop/Updater ") +
                                         QString::fromUtf8(c.parameters)});
    }
}

TEST(ProcessLaunch, RestartStartForEveryFlagCombination) {
    // The four low bits cover all 16 combinations. Flags 5, for example, means autostart and
    // settings, and expects "-noupdate -tosettings -autostart -debug".
    for (int flags = 0; flags < 16; ++flags) {
        const bool autostart = flags & 1, testMode = flags & 2, toSettings = flags & 4, writeProtected = flags & 8;
        QString expected = QStringLiteral("-noupdate");
        expected += toSettings ? QStringLiteral(" -tosettings") : QString();
        expected += autostart ? QStringLiteral(" -autostart") : QString();
        expected += QStringLiteral(" -debug");
        expected += testMode ? QStringLiteral(" -testmode") : QString();

        RecordingLauncher launcher;
        PlatformLogRecorder log;
        psRestartThroughUpdater(values(autostart, testMode, toSettings, writeProtected), launcher);
        ASSERT_EQ(launcher.starts.size(), 1);
        // Unlike the install, a restart takes the Updater from the program folder even when that
        // is write protected.
        EXPECT_EQ(launcher.starts[0].program, kExe + QStringLiteral("Updater")) << flags;
        EXPECT_EQ(launcher.starts[0].parameters, expected) << flags;
        EXPECT_EQ(launcher.starts[0].verb, QString()) << "never elevated";
        EXPECT_EQ(launcher.starts[0].folder, kWork);
        // The line names the program that is to come back, while the launcher is handed the
        // Updater.
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("20 0 Application Info: executing /opt/Tarnovelix "
                                                        "Desktop/Tarnovelix ") +
                                         expected});
    }
    // One case spelled out in full, independent of the way the loop puts its expected text
    // together.
    RecordingLauncher plain;
    psRestartThroughUpdater(values(false, false, false, false), plain);
    EXPECT_EQ(plain.starts[0].parameters, QStringLiteral("-noupdate -debug"));
}

TEST(ProcessLaunch, AnEmptyWorkingFolderStartsBothWithNoFolder) {
    RecordingLauncher launcher;
    psLaunchUpdater(values(false, false, false, false, QString()), launcher);
    psRestartThroughUpdater(values(false, false, false, false, QString()), launcher);
    ASSERT_EQ(launcher.starts.size(), 2);
    EXPECT_EQ(launcher.starts[0].folder, QString());
    EXPECT_EQ(launcher.starts[1].folder, QString());
}

// A prepared update on disk and a launcher that refuses with access denied, which the log reports
// as result 5.
class RefusedStart : public ::testing::Test {
protected:
    void SetUp() override {
        work = root.path() + QStringLiteral("/");
        // The file sits one folder deeper, so dropping the update has to remove a whole tree.
        QDir().mkpath(work + QStringLiteral("kupdates/temp/sub"));
        QFile file(work + QStringLiteral("kupdates/temp/sub/new.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        launcher.answer = Platform::LaunchAccessDenied;
    }

    QTemporaryDir root;
    QString work;
    RecordingLauncher launcher;
    PlatformLogRecorder log;
};

TEST_F(RefusedStart, ARefusedInstallDropsThePreparedUpdate) {
    psLaunchUpdater(values(false, false, false, true, work), launcher);
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("kupdates/temp")));
    // Only the temp folder goes; its parent stays. Of the two log lines the first announces the
    // start and the second reports the refusal.
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("kupdates")));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[1], QStringLiteral("40 0 Application Error: failed to execute %1kupdates/temp/Updater, working "
                                           "directory: '%1', result: 5")
                                .arg(work));
}

TEST_F(RefusedStart, ARefusedRestartLeavesEveryFile) {
    psRestartThroughUpdater(values(false, false, false, false, work), launcher);
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("kupdates/temp/sub/new.bin")));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[1], QStringLiteral("40 0 Application Error: failed to execute /opt/Tarnovelix Desktop/Updater, "
                                           "working directory: '%1', result: 5")
                                .arg(work));
}

// Before a quote, each pair of backslashes becomes one, and an odd one left over makes the quote
// literal: two backslashes give one and the quote opens, three give one and a plain quote
// character. Elsewhere backslashes stay as they are. Doubled quotes inside a quoted part give one
// quote.
TEST(ProcessLaunch, ParameterTextSplitsByTheWindowsRules) {
    const struct {
        const char* text;
        QStringList arguments;
    } cases[] = {
        {"", {}},
        {"  -update   -debug ", {"-update", "-debug"}},
        {"-writeprotected \"/opt/Tarnovelix Desktop/\"", {"-writeprotected", "/opt/Tarnovelix Desktop/"}},
        // Why the folder stays in "/" form: a native trailing backslash escapes the quote.
        {"-writeprotected \"C:\\Program Files\\T\\\" -debug", {"-writeprotected", "C:\\Program Files\\T\" -debug"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"a\\b\\\\c", {"a\\b\\\\c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\"", {""}},
        {"x\ty", {"x", "y"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::splitParameterText(QString::fromUtf8(c.text)), c.arguments) << c.text;
    }
    // Joins both halves: the text the install start produces must split back into five arguments,
    // with the program folder in one piece despite its space.
    const QStringList handedOver = Platform::splitParameterText(updaterInstallParameters(values(true, false, false, true)));
    EXPECT_EQ(handedOver, (QStringList{"-update", "-autostart", "-debug", "-writeprotected", kExe}));
}

// The system launcher on real programs: a script that writes down what it got.
class SystemLauncher : public ::testing::Test {
protected:
    void SetUp() override {
        program = root.filePath(QStringLiteral("Updater"));
        record = root.filePath(QStringLiteral("record.txt"));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script prints its folder and then each argument in brackets, so a wrongly split
        // argument shows. The final rename makes the record appear complete or not at all.
        script.write("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \"" + record.toUtf8() +
                     ".part\"\nmv \"" + record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n");
        // The script must be closed before it is started: buffered text has to reach the disk, and
        // Linux refuses to run a file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(root.filePath(QStringLiteral("work dir")));
    }

    // Waits up to 20 seconds, since a detached program gives no other sign that it has finished.
    // An empty text means that no record appeared.
    QString waitForRecord() {
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(record) && timer.elapsed() < 20000) {
            QThread::msleep(20);
        }
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir root;
    QString program;
    QString record;
    Platform::ProcessLauncher launcher;
};

TEST_F(SystemLauncher, StartsTheProgramDetachedWithItsArgumentsInItsFolder) {
    const QString folder = root.filePath(QStringLiteral("work dir"));
    EXPECT_TRUE(Platform::launchSucceeded(
        launcher.start(program, QStringLiteral("-noupdate -writeprotected \"/a b/\" -debug"), QString(), folder)));
    // The folder is compared in canonical form, as the temporary folder may lie behind a symbolic
    // link. The quoted "/a b/" must arrive as one argument.
    EXPECT_EQ(waitForRecord(), QDir(folder).canonicalPath() + QStringLiteral("\n[-noupdate]\n[-writeprotected]\n[/a b/]\n[-debug]\n"));
}

TEST_F(SystemLauncher, TheRestartReachesTheUpdaterBesideTheProgram) {
    UpdaterStartValues v = values(true, false, false, false, root.filePath(QStringLiteral("work dir")) + "/");
    // Points the program folder at the scratch folder, where the script is named Updater, so the
    // restart without a launcher argument really runs it.
    v.exeFolder = root.path() + QStringLiteral("/");
    psRestartThroughUpdater(v);
    EXPECT_TRUE(waitForRecord().endsWith(QStringLiteral("\n[-noupdate]\n[-autostart]\n[-debug]\n")));
}

// Each row fails for one reason: no such program, no such working folder, a file without execute
// permission, a folder in place of a program, and a request for elevation of a script that could
// otherwise run.
TEST_F(SystemLauncher, RefusesWhatCannotRunAndNeverElevates) {
    QFile plain(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct {
        QString program;
        QString verb;
        QString folder;
        int result;
    } cases[] = {
        {root.filePath(QStringLiteral("missing")), QString(), QString(), Platform::LaunchFileNotFound},
        {program, QString(), root.filePath(QStringLiteral("no folder")), Platform::LaunchPathNotFound},
        {root.filePath(QStringLiteral("plain")), QString(), QString(), Platform::LaunchAccessDenied},
        {root.path(), QString(), QString(), Platform::LaunchAccessDenied},
        {program, Platform::elevationVerb(), QString(), Platform::LaunchAccessDenied},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launcher.start(c.program, QString(), c.verb, c.folder), c.result) << c.program.toStdString();
    }
    // A script started by mistake needs a moment to write its record; without the pause its
    // absence would prove little.
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(record)) << "nothing ran";
}

}  // namespace

namespace {

// Takes the browser program from missing to present to executable, and only the last passes the
// check. It is then started twice, plainly and elevated.
TEST(BrowserStart, TheBrowserProgramIsCheckedAndStartedInItsFolder) {
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("webview/VelkChatWebBroswer"));
    EXPECT_TRUE(psIsVcRedistInstalled());
    EXPECT_FALSE(psCheckWebBrowserFiles(root.path())) << "missing";
    writeFile(program, "#!/bin/sh\n");
    EXPECT_FALSE(psCheckWebBrowserFiles(root.path())) << "not executable";
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(psCheckWebBrowserFiles(root.path()));

    RecordingLauncher launcher;
    PlatformLogRecorder log;
    // A successful start returns the process id and a refused one returns 0. Only the refusal is
    // logged, which is why two starts leave a single line.
    EXPECT_EQ(psStartWebBrowser(false, launcher, root.path()), launcher.startedProcessId);
    launcher.answer = Platform::LaunchAccessDenied;
    EXPECT_EQ(psStartWebBrowser(true, launcher, root.path()), 0);
    ASSERT_EQ(launcher.starts.size(), 2);
    EXPECT_EQ(launcher.starts[0].program, program);
    EXPECT_EQ(launcher.starts[0].parameters, QString());
    EXPECT_EQ(launcher.starts[0].verb, QString());
    EXPECT_EQ(launcher.starts[0].folder, root.filePath(QStringLiteral("webview")));
    EXPECT_EQ(launcher.starts[1].verb, Platform::elevationVerb());
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("40 4 Application Error: failed to execute %1, working directory: "
                                                    "'%2', result: 5")
                                         .arg(program, root.filePath(QStringLiteral("webview")))});
}

}  // namespace
