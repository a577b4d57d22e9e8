#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "recording_shell.h"
#include "updater/posix_shell.h"
#include "updater/updater_install.h"
#include "updater/updater_log.h"
#include "updater/updater_main.h"
#include "updater/updater_options.h"

namespace fs = std::filesystem;

namespace {

// Run before each rename the process makes, while set: every rename is a
// point where a power cut may stop the Updater.
std::function<void()> beforeRename;
std::function<void(const std::string& from, const std::string& to)> beforeRenameOf;
// The files the process forced to the disk, by the names they had then.
std::vector<std::string> fsyncedFiles;

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (beforeRename) {
        beforeRename();
    }
    if (beforeRenameOf) {
        beforeRenameOf(from, to);
    }
    return real(from, to);
}

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    std::error_code ignored;
    fsyncedFiles.push_back(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).string());
    return real(fd);
}

namespace {

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "<missing>";
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The version file as the messenger writes it.
std::string versionFile(uint32_t number, const std::string& text) {
    std::string bytes;
    const auto put = [&bytes](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes += char((value >> (8 * i)) & 0xff);
        }
    };
    put(number);
    const std::string utf16 = Updater::utf16le(text);
    put(uint32_t(utf16.size()));
    return bytes + utf16;
}

bool contains(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// A temporary working folder as the current folder, an install folder with
// the old program, and a prepared tree.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/updater-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        previous = fs::current_path();
        work = root / "work";
        install = root / "install";
        fs::create_directories(work);
        fs::current_path(work);
        writeFile(install / "Tarnovelix", "old program");
        writeFile(install / "Updater", "old updater");
        writeFile(install / "webview/engine.so", "old engine");
        writeFile(install / "kdata/settings", "installed data");
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(root);
    }

    void prepareTree() {
        writeFile(work / "kupdates/temp/Tarnovelix", "new program");
        writeFile(work / "kupdates/temp/webview/engine.so", "new engine");
        writeFile(work / "kupdates/temp/webview/kdata/deep", "deep data");
        writeFile(work / "kupdates/temp/kdata/version", versionFile(20301, "2.3.1"));
        writeFile(work / "kupdates/temp/kdata/secret", "never copied");
        writeFile(work / "kupdates/temp/ready", "1");
    }
    int run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), (install / "Updater").string() + "  ");
        return Updater::updaterMain(arguments, shell);
    }

    fs::path root, previous, work, install;
    RecordingShell shell;
};

TEST(UpdaterOptions, ReadAsTheMessengerWritesThem) {
    const struct {
        std::vector<std::string> arguments;
        char separator;
        const char* forwarded;
        bool update, writeProtected;
        const char* folder;
    } cases[] = {
        {{"Updater", "-UPDATE", "-Debug", "-autostart"}, '/', " -autostart -debug", true, false, ""},
        {{"Updater", "-testmode", "-startintray", "-noupdate", "-tosettings"}, '/', " -startintray -testmode", false,
         false, ""},
        {{"Updater", "-update", "-writeprotected"}, '/', "", true, false, ""},
        // The messenger writes the folder in "/" form so that no backslash
        // before the closing quote can escape it.
        {{"Updater.exe", "-update", "-debug", "-writeprotected", "C:/Program Files/Tarnovelix/"}, '\\', " -debug",
         true, true, "C:\\Program Files\\Tarnovelix\\"},
    };
    for (const auto& c : cases) {
        const Updater::Options options = Updater::parseOptions(c.arguments, c.separator);
        EXPECT_EQ(Updater::forwardedOptions(options), c.forwarded);
        EXPECT_EQ(options.update, c.update);
        EXPECT_EQ(options.writeProtected, c.writeProtected);
        EXPECT_EQ(options.writeProtectedFolder, c.folder);
    }
}

TEST_F(UpdaterTest, TheTreeReplacesTheProgramAndTheMessengerStartsAgain) {
    prepareTree();
    EXPECT_EQ(run({"-update", "-debug"}), 0);
    EXPECT_EQ(readFile(install / "Tarnovelix"), "new program");
    EXPECT_EQ(readFile(install / "webview/engine.so"), "new engine");
    // Only the tree's own data folder stays behind.
    EXPECT_EQ(readFile(install / "webview/kdata/deep"), "deep data");
    EXPECT_FALSE(fs::exists(install / "kdata/secret"));
    EXPECT_FALSE(fs::exists(install / "kdata/version"));
    EXPECT_FALSE(fs::exists(install / "ready"));
    EXPECT_EQ(readFile(install / "kdata/settings"), "installed data");
    EXPECT_FALSE(fs::exists(work / "kupdates"));
    for (const auto& entry : fs::recursive_directory_iterator(install)) {
        EXPECT_EQ(entry.path().string().find(".upd-"), std::string::npos) << entry.path();
    }
    const std::vector<std::string> expected{
        "wait for kdata/.lock", "uninstall entry: 2.3.1",
        "start: " + (install / "Tarnovelix").string() + " [-noupdate -debug]"};
    EXPECT_EQ(shell.calls, expected);
}

TEST_F(UpdaterTest, TheDebugLogIsUtf16WithoutAByteOrderMark) {
    prepareTree();
    run({"-update", "-debug"});
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(work / "DebugLogs")) {
        logs.push_back(entry.path());
    }
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs.front().filename().string().size(), std::string("20260101_120000_upd.log").size());
    const std::string bytes = readFile(logs.front());
    const std::string head = Updater::utf16le("Need to update!\nExe name is: ");
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    const std::string text = bytes;
    EXPECT_NE(text.find(Updater::utf16le("Exe dir is: " + install.string() + "/\n")), std::string::npos);
    EXPECT_NE(text.find(Updater::utf16le("Skipped 'kdata' path 'kupdates/temp/kdata'\n")), std::string::npos);
    EXPECT_NE(text.find(Updater::utf16le("Skipped ready file 'kupdates/temp/ready'\n")), std::string::npos);
    EXPECT_NE(text.find(Updater::utf16le("Update succeed! Clearing folder..\n")), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), std::string("\n\0", 2));
    EXPECT_EQ(Updater::utf16le("\xe4\xb8\xad\xf0\x9f\x98\x80\xff"),
              std::string("\x2d\x4e\x3d\xd8\x00\xde\xfd\xff", 8));

    // Without "-debug" nothing is written.
    fs::remove_all(work / "DebugLogs");
    run({});
    EXPECT_FALSE(fs::exists(work / "DebugLogs"));
}

TEST_F(UpdaterTest, AnUpdaterInTheTreeIsRefusedUnlessRunningFromTheTree) {
    prepareTree();
    writeFile(work / "kupdates/temp/Updater", "new updater");
    run({"-update"});
    EXPECT_EQ(readFile(install / "Updater"), "old updater");
    EXPECT_EQ(readFile(install / "Tarnovelix"), "old program") << "nothing is copied";
    EXPECT_FALSE(fs::exists(work / "kupdates"));
    EXPECT_FALSE(contains(shell.calls, "uninstall entry: 2.3.1"));

    // The write-protected install runs the tree's Updater against the
    // program folder, started un-elevated without "-noupdate".
    prepareTree();
    writeFile(work / "kupdates/temp/Updater", "new updater");
    shell.calls.clear();
    std::vector<std::string> arguments{(work / "kupdates/temp/Updater").string(), "-update", "-debug",
                                       "-writeprotected", install.string() + "/"};
    Updater::updaterMain(arguments, shell);
    EXPECT_EQ(readFile(install / "Updater"), "new updater");
    EXPECT_EQ(readFile(install / "Tarnovelix"), "new program");
    const std::vector<std::string> expected{
        "wait for kdata/.lock", "uninstall entry: 2.3.1",
        "start un-elevated: " + (install / "Tarnovelix").string() + " [-debug] in " + install.string() + "/"};
    EXPECT_EQ(shell.calls, expected);
}

TEST_F(UpdaterTest, ALockedFileIsTriedThirtyTimesThenAskedAndCancelLeavesTheOldProgram) {
    prepareTree();
    // A folder where the staging copy of the engine goes: every copy fails.
    fs::create_directories(install / "webview/engine.so.upd-new/x");
    shell.answers = {RecordingShell::Answer::Retry, RecordingShell::Answer::Cancel};
    run({"-update"});
    EXPECT_EQ(shell.slept, 2 * 29 * 100) << "30 attempts 100 ms apart, twice";
    const std::string question =
        "ask: Failed to update VelkChat :(\n" + (install / "webview/engine.so").string() + " is not accessible.";
    EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), question), 2);
    // Nothing of the new program took the old one's place.
    EXPECT_EQ(readFile(install / "Tarnovelix"), "old program");
    EXPECT_EQ(readFile(install / "webview/engine.so"), "old engine");
    EXPECT_FALSE(fs::exists(install / "Tarnovelix.upd-new"));
    EXPECT_FALSE(fs::exists(work / "kupdates"));
    EXPECT_FALSE(contains(shell.calls, "uninstall entry: 2.3.1"));
    EXPECT_EQ(shell.calls.back(), "start: " + (install / "Tarnovelix").string() + " [-noupdate]");
}

// A power cut may stop the install between any two renames: the program
// folder must then hold each file whole, old or new, never missing. The
// messenger's own program is replaced last: while any file is still old the
// program says the old version, so its next update check installs the same
// update again and finishes what the cut stopped.
TEST_F(UpdaterTest, EveryFileIsOldOrNewAtEveryStepOfTheInstall) {
    prepareTree();
    std::vector<std::string> seen;
    beforeRename = [&] {
        seen.push_back(readFile(install / "Tarnovelix") + " / " + readFile(install / "webview/engine.so"));
    };
    run({"-update"});
    beforeRename = nullptr;
    EXPECT_EQ(readFile(install / "Tarnovelix"), "new program");
    ASSERT_FALSE(seen.empty());
    for (const std::string& state : seen) {
        EXPECT_TRUE(state == "old program / old engine" || state == "old program / new engine" ||
                    state == "new program / new engine")
            << state;
    }
}

// The new bytes reach the disk before their file takes the old one's name:
// after a power cut the program folder holds the old file or the whole new
// one, never a new name for bytes that were still only in memory.
TEST_F(UpdaterTest, ACopiedFileIsOnTheDiskBeforeItReplacesTheOldOne) {
    prepareTree();
    std::vector<std::string> placed;
    beforeRenameOf = [&](const std::string& from, const std::string& to) {
        if (from != to + ".upd-new") {
            return;
        }
        placed.push_back(to);
        EXPECT_TRUE(contains(shell.synced, from)) << from << " replaces " << to << " unsynced";
    };
    run({"-update"});
    beforeRenameOf = nullptr;
    EXPECT_EQ(readFile(install / "webview/engine.so"), "new engine");
    EXPECT_EQ(placed.size(), 3u);
}

// A disk that cannot take the new bytes (full, failing) leaves the old
// program in place, as any other failed copy does.
TEST_F(UpdaterTest, ACopyThatCannotReachTheDiskLeavesTheOldProgram) {
    prepareTree();
    shell.syncs = false;
    run({"-update"});
    EXPECT_EQ(readFile(install / "Tarnovelix"), "old program");
    EXPECT_EQ(readFile(install / "webview/engine.so"), "old engine");
    EXPECT_FALSE(fs::exists(install / "Tarnovelix.upd-new"));
    EXPECT_FALSE(contains(shell.calls, "uninstall entry: 2.3.1"));
}

TEST_F(UpdaterTest, ThisSystemsShellForcesTheNamedFileToTheDisk) {
    writeFile(root / "written", "bytes");
    fsyncedFiles.clear();
    Updater::PosixShell posix;
    EXPECT_TRUE(posix.syncToDisk((root / "written").string()));
    EXPECT_TRUE(contains(fsyncedFiles, fs::canonical(root / "written").string()));
    EXPECT_FALSE(posix.syncToDisk((root / "missing").string()));
}

// A backup left by an install that was cut short is no copy of what is
// installed now: a failed install must bring back the current files.
TEST_F(UpdaterTest, AFailedInstallRestoresTheInstalledFilesNotAnEarlierRunsBackup) {
    prepareTree();
    writeFile(install / "Tarnovelix.upd-old", "stale program");
    // The engine's place is taken by a folder: only its last step fails.
    fs::remove(install / "webview/engine.so");
    writeFile(install / "webview/engine.so/x", "in the way");
    run({"-update"});
    EXPECT_EQ(readFile(install / "Tarnovelix"), "old program");
    EXPECT_EQ(readFile(install / "webview/engine.so/x"), "in the way");
    EXPECT_FALSE(fs::exists(install / "Tarnovelix.upd-new"));
    EXPECT_FALSE(fs::exists(install / "webview/engine.so.upd-new"));
    EXPECT_FALSE(contains(shell.calls, "uninstall entry: 2.3.1"));
}

// A program folder may name a file through a link (a library by its
// version's name): a failed install puts the link back, not nothing.
TEST_F(UpdaterTest, AFailedInstallPutsBackALinkItReplaced) {
    prepareTree();
    fs::rename(install / "webview/engine.so", install / "webview/engine.so.1");
    fs::create_symlink("engine.so.1", install / "webview/engine.so");
    // The last file's place is taken by a folder: the install fails after
    // the engine was placed.
    writeFile(install / "webview/kdata/deep/x", "in the way");
    run({"-update"});
    EXPECT_EQ(readFile(install / "Tarnovelix"), "old program");
    EXPECT_TRUE(fs::is_symlink(install / "webview/engine.so"));
    EXPECT_EQ(readFile(install / "webview/engine.so"), "old engine");
    EXPECT_FALSE(fs::exists(install / "webview/engine.so.upd-old"));
}

TEST_F(UpdaterTest, VersionAndTreeEdgeCases) {
    const struct {
        const char* name;
        std::string version;
        bool tree;
        bool refreshed;
    } cases[] = {
        {"a 62-byte text", versionFile(20301, std::string(31, 'v')), true, true},
        {"a 64-byte text leaves the version at 0", versionFile(20301, std::string(32, 'v')), true, false},
        {"a truncated file", versionFile(20301, "2.3.1").substr(0, 6), true, false},
        {"no tree at all", std::string(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell.calls.clear();
        if (c.tree) {
            prepareTree();
            writeFile(work / "kupdates/temp/kdata/version", c.version);
        }
        run({"-update"});
        bool refreshed = false;
        for (const std::string& call : shell.calls) {
            refreshed = refreshed || call.rfind("uninstall entry: ", 0) == 0;
        }
        EXPECT_EQ(refreshed, c.refreshed);
        EXPECT_EQ(readFile(install / "Tarnovelix"), c.tree ? "new program" : "old program");
        EXPECT_EQ(shell.calls.back(), "start: " + (install / "Tarnovelix").string() + " [-noupdate]");
        writeFile(install / "Tarnovelix", "old program");
    }
}

TEST_F(UpdaterTest, TheOlderTreeLocationAndClearingTheData) {
    writeFile(work / "kupdates/ready/Tarnovelix", "older tree");
    writeFile(work / "kdata/.lock", "");
    writeFile(work / "kdata/db", "data");
    run({"-update", "-cleardata"});
    EXPECT_EQ(readFile(install / "Tarnovelix"), "older tree");
    EXPECT_FALSE(fs::exists(work / "kupdates"));
    EXPECT_FALSE(fs::exists(work / "kdata"));

    // A bad own path installs nothing and still restarts, by the bare name.
    prepareTree();
    shell.calls.clear();
    Updater::updaterMain({"/somewhere/Other", "-update"}, shell);
    EXPECT_EQ(readFile(install / "Tarnovelix"), "older tree");
    EXPECT_EQ(shell.calls.back(), "start: Tarnovelix [-noupdate]");
}

}  // namespace
