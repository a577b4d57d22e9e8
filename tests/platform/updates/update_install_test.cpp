/*
 * Unpacks a real package into the prepared tree, runs installReadyUpdate() on it and checks the
 * result, the log and the files left in the program folder and the tree. The manifest filled by
 * unpacking is what the install compares the tree with, so a test can change the tree in between
 * and expect a refusal. Copying the Updater goes through a callback that records each call and can
 * answer with a failure instead of copying. Wherever an existing tree is refused, the tests expect
 * the whole updates folder to be gone.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/launcher.h"
#include "platform/updates/update_install.h"
#include "platform/updates/update_package.h"
#include "platform/updates/update_settings.h"
#include "update_packages.h"

namespace {

using Platform::UpdaterCopyResult;

bool writeFile(const QString& path, const QByteArray& bytes) {
    // QFile::open() does not create missing folders, and the tests write into subfolders such as
    // kdata before they exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // False also on a short write, not just when the file cannot be opened.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

using UpdatePackages::readAll;

// A prepared tree, unpacked from a real package in each test.
class UpdateInstallTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        settings.workingFolder = work.path() + QStringLiteral("/work/");
        settings.programFolder = work.path() + QStringLiteral("/program/");
        settings.ownVersion = 20214;
        settings.publicKeyPem = UpdatePackages::publicKey();
        settings.logError = [this](const QString& line) { logged.append(line); };
        ASSERT_TRUE(writeFile(settings.programFolder + Platform::programFileName(QStringLiteral("Updater")), "old updater"));
        options.copyUpdater = [this](const QString& from, const QString& to) {
            // Recorded before the answer is chosen, so refused attempts are counted too. With
            // Copied the real copy is made; any other answer is returned without touching the
            // disk.
            copies.append(from + QStringLiteral(" -> ") + to);
            return copyAnswer == UpdaterCopyResult::Copied ? Platform::UpdateInstallOptions::copyUpdaterFile(from, to)
                                                           : copyAnswer;
        };
    }

    void unpack(const QStringList& files) {
        // An earlier refusal removes this folder, so it is made anew each time; that lets a test
        // unpack repeatedly in a loop.
        QDir().mkpath(settings.updatesFolder());
        const QString package = settings.updatesFolder() + QStringLiteral("/package");
        ASSERT_TRUE(UpdatePackages::make(package, 20301, files));
        // Fills the manifest that the tests pass on to installReadyUpdate().
        ASSERT_TRUE(Platform::unpackUpdatePackage(package, settings, &manifest)) << qPrintable(logged.join('\n'));
    }

    QString tree(const QString& name) const { return settings.treeFolder() + QLatin1Char('/') + name; }
    QString programUpdater() const { return settings.programFolder + Platform::programFileName(QStringLiteral("Updater")); }
    QString treeUpdater() const { return tree(Platform::programFileName(QStringLiteral("Updater"))); }

    QTemporaryDir work;
    Platform::UpdateSettings settings;
    Platform::UpdateManifest manifest;
    Platform::UpdateInstallOptions options;
    UpdaterCopyResult copyAnswer = UpdaterCopyResult::Copied;
    QStringList copies;
    QStringList logged;
};

TEST_F(UpdateInstallTest, TheTreesUpdaterReplacesTheProgramsAndLeavesTheTree) {
    unpack({QStringLiteral("--text"), QStringLiteral("Tarnovelix=new"), QStringLiteral("--text"),
            Platform::programFileName(QStringLiteral("Updater")) + QStringLiteral("=new updater")});
    const auto result = Platform::installReadyUpdate(settings, &manifest, options);
    EXPECT_TRUE(result.ready) << qPrintable(logged.join('\n'));
    EXPECT_FALSE(result.writeProtected);
    // Just the Updater is put into the program folder at this stage; the rest of the update, such
    // as Tarnovelix, stays in the tree.
    EXPECT_EQ(readAll(programUpdater()), QByteArray("new updater"));
    EXPECT_FALSE(QFile::exists(treeUpdater()));
    EXPECT_EQ(readAll(tree("Tarnovelix")), QByteArray("new"));
}

TEST_F(UpdateInstallTest, WithoutAnUpdaterInTheTreeTheProgramsOwnStays) {
    unpack({QStringLiteral("--text"), QStringLiteral("Tarnovelix=new")});
    EXPECT_TRUE(Platform::installReadyUpdate(settings, &manifest, options).ready);
    EXPECT_EQ(readAll(programUpdater()), QByteArray("old updater"));
    EXPECT_FALSE(QFile::exists(treeUpdater()));
    // The program's own Updater is first placed in the tree and then goes through the same steps
    // as a new one. The next test finds it there although its callback copies nothing, so that
    // placement does not use the callback, and one recorded copy remains.
    EXPECT_EQ(copies.size(), 1);
}

TEST_F(UpdateInstallTest, AWriteProtectedFolderFollowsThePlatformsRule) {
    unpack({QStringLiteral("--text"), QStringLiteral("Tarnovelix=new")});
    // The callback now refuses without copying, so the test needs no folder that is really
    // read-only.
    copyAnswer = UpdaterCopyResult::AccessDenied;
    // The elevated install: the new Updater stays in the tree to be started
    // from there.
    options.elevatedInstall = true;
    auto result = Platform::installReadyUpdate(settings, &manifest, options);
    EXPECT_TRUE(result.ready);
    EXPECT_TRUE(result.writeProtected);
    // The package had no Updater, so the one left to be started from the tree is the program's
    // own.
    EXPECT_EQ(readAll(treeUpdater()), QByteArray("old updater"));
    EXPECT_TRUE(logged.isEmpty());

    // Here such a folder is the package manager's: nothing is installed.
    options.elevatedInstall = false;
    // Works on the tree the first call left, which now holds an Updater the package did not have.
    // The one logged line is about the program folder, so an Updater placed by the install itself
    // does not count as a change.
    result = Platform::installReadyUpdate(settings, &manifest, options);
    EXPECT_FALSE(result.ready);
    EXPECT_FALSE(result.writeProtected);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().startsWith(QStringLiteral("Update Error: the program folder '"))) << qPrintable(logged.first());
    EXPECT_FALSE(QFile::exists(settings.updatesFolder()));
    EXPECT_EQ(readAll(programUpdater()), QByteArray("old updater"));
}

TEST_F(UpdateInstallTest, AnyOtherCopyFailureClearsTheTree) {
    unpack({QStringLiteral("--text"), QStringLiteral("Tarnovelix=new")});
    copyAnswer = UpdaterCopyResult::Failed;
    EXPECT_FALSE(Platform::installReadyUpdate(settings, &manifest, options).ready);
    // Unlike a denied access, this failure has no second way to install, so the update is given up
    // as a whole.
    EXPECT_FALSE(QFile::exists(settings.updatesFolder()));
}

// A file changed, added or removed after the check is refused, as is a tree
// this run did not check.
TEST_F(UpdateInstallTest, ATreeThatChangedAfterTheCheckIsRefused) {
    // Each case changes a freshly checked tree in one way; the last field is the path the log line
    // has to name.
    const struct {
        const char* name;
        std::function<void(UpdateInstallTest*)> change;
        const char* file;
    } cases[] = {
        {"swapped", [](UpdateInstallTest* t) { writeFile(t->tree("Tarnovelix"), "evil"); }, "Tarnovelix"},
        {"added", [](UpdateInstallTest* t) { writeFile(t->tree("webview/extra.so"), "evil"); }, "webview/extra.so"},
        {"removed", [](UpdateInstallTest* t) { QFile::remove(t->tree("lib/a.so")); }, "lib/a.so"},
        {"made a link", [](UpdateInstallTest* t) {
             QFile::remove(t->tree("lib/a.so"));
             QFile::link(t->tree("Tarnovelix"), t->tree("lib/a.so"));
         }, "lib/a.so"},
        {"an added Updater",
         [](UpdateInstallTest* t) { writeFile(t->treeUpdater(), "evil updater"); }, "Updater"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        // The previous case ended with the updates folder removed, so each one needs a new tree
        // and a new manifest.
        unpack({QStringLiteral("--text"), QStringLiteral("Tarnovelix=new"), QStringLiteral("--text"),
                QStringLiteral("lib/a.so=library")});
        c.change(this);
        EXPECT_FALSE(Platform::installReadyUpdate(settings, &manifest, options).ready);
        EXPECT_EQ(logged.join('\n').toStdString(),
                  std::string("Update Error: the prepared update changed after it was checked: '") + c.file + "'");
        EXPECT_FALSE(QFile::exists(settings.updatesFolder()));
        EXPECT_EQ(readAll(programUpdater()), QByteArray("old updater"));
    }
    logged.clear();
    unpack({QStringLiteral("--text"), QStringLiteral("Tarnovelix=new")});
    // The tree is intact here, and it is the missing manifest that gets it refused: a marker on
    // disk is not enough without a check made in this run.
    EXPECT_FALSE(Platform::installReadyUpdate(settings, nullptr, options).ready);
    EXPECT_EQ(logged.size(), 1);
    EXPECT_FALSE(QFile::exists(settings.updatesFolder()));
}

TEST_F(UpdateInstallTest, NoMarkerOrAnOldVersionIsNoUpdate) {
    // Without a tree nothing is touched.
    EXPECT_FALSE(Platform::installReadyUpdate(settings, &manifest, options).ready);
    // Having no update is the ordinary case and not an error, so nothing may be logged.
    EXPECT_TRUE(logged.isEmpty());
    // A tree left half-unpacked goes.
    QDir().mkpath(tree("kdata"));
    EXPECT_FALSE(Platform::installReadyUpdate(settings, &manifest, options).ready);
    EXPECT_FALSE(QFile::exists(settings.updatesFolder()));

    // The version is stored as four bytes, lowest first: F6 4E 00 00 is 0x4EF6, which is 20214,
    // the same as ownVersion, and an equal version is not installed. Two bytes are too few to
    // read. The lengths are given because the zero bytes would otherwise end the string early.
    const struct {
        QByteArray version;
        const char* line;
    } cases[] = {
        {QByteArray("\x01\x02", 2), "Update Error: cant read version from file '%1'"},
        {QByteArray("\xF6\x4E\x00\x00", 4), "Update Error: cant install version 20214 having version 20214"},
    };
    for (const auto& c : cases) {
        logged.clear();
        writeFile(tree("ready"), "1");
        writeFile(tree("kdata/version"), c.version);
        // The manifest is still empty here, yet the log line is about the version: the version is
        // checked before the tree is compared with the manifest.
        EXPECT_FALSE(Platform::installReadyUpdate(settings, &manifest, options).ready);
        EXPECT_EQ(logged.join('\n'), QString::fromLatin1(c.line).replace(QStringLiteral("%1"), tree("kdata/version")));
        EXPECT_FALSE(QFile::exists(settings.updatesFolder()));
    }
    logged.clear();
    // A marker without a version file gives a different message from a version file that is too
    // short.
    writeFile(tree("ready"), "1");
    EXPECT_FALSE(Platform::installReadyUpdate(settings, &manifest, options).ready);
    EXPECT_EQ(logged.join('\n'), QStringLiteral("Update Error: cant read version file '%1'").arg(tree("kdata/version")));
}

}  // namespace
