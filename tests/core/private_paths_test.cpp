/*
 * Checks against a real temporary file system that folders end up with mode 0700 and files with
 * 0600, and that a symbolic link standing at the path is not followed. Modes are read back from
 * the disk and not taken from what the calls return.
 */
#include "core/private_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, which looks at the entry itself, so a link left in place cannot pass for its target.
// The mask keeps the permission bits with setuid, setgid and sticky; -1 means the entry could not
// be read, as when nothing is there.
int modeOf(const QString& path) {
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

}  // namespace

TEST(PrivatePaths, FoldersAreMadeAndKeptForTheirOwnerOnly) {
    QTemporaryDir dir;
    const QString nested = dir.filePath(QStringLiteral("a/b/c"));
    ASSERT_TRUE(PrivatePaths::makeFolder(nested));
    // The parents made on the way must be as closed as the innermost folder.
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a"))), 0700);
    EXPECT_EQ(modeOf(nested), 0700);

    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        PrivatePaths::FolderCheck expected;
        // -1 expects that nothing is at the path afterwards, so a check of a missing folder must
        // not create it; -2 leaves the mode unchecked.
        int modeAfter;
    };
    const Case cases[] = {
        {"nothing yet", [](const QString&) {}, PrivatePaths::FolderCheck::Private, -1},
        {"a private folder", [](const QString& p) { QDir().mkdir(p); ::chmod(QFile::encodeName(p), 0700); },
         PrivatePaths::FolderCheck::Private, 0700},
        {"a folder others may enter", [](const QString& p) { QDir().mkdir(p); ::chmod(QFile::encodeName(p), 0755); },
         PrivatePaths::FolderCheck::Repaired, 0700},
        {"a link in its place", [&](const QString& p) { QFile::link(dir.path(), p); },
         PrivatePaths::FolderCheck::Refused, -2},
        {"a file in its place", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); },
         PrivatePaths::FolderCheck::Refused, -2},
        {"another user's folder", [](const QString& p) { QDir().mkdir(p); [[maybe_unused]] int r = ::chown(QFile::encodeName(p), 65534, 65534); },
         ::getuid() == 0 ? PrivatePaths::FolderCheck::Refused : PrivatePaths::FolderCheck::Private, -2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A path of its own for each case, case1 onwards, so that what one case leaves behind
        // cannot change the next.
        const QString path = dir.filePath(QStringLiteral("case%1").arg(++n));
        c.make(path);
        QString what;
        EXPECT_EQ(PrivatePaths::checkFolder(path, &what), c.expected);
        // The text is filled for Repaired and Refused alike and stays empty for Private.
        EXPECT_EQ(what.isEmpty(), c.expected == PrivatePaths::FolderCheck::Private);
        if (c.modeAfter != -2) {
            EXPECT_EQ(modeOf(path), c.modeAfter);
        }
    }
}

TEST(PrivatePaths, FilesAreCreatedForTheOwnerAndNeverWrittenThroughALink) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    {
        QFile outside(target);
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write("keep");
    }
    const QString path = dir.filePath(QStringLiteral("file"));
    // The link is in place before the file is opened. A write that followed it would change "keep"
    // in the target; instead the path must become a regular file of its own.
    ASSERT_TRUE(QFile::link(target, path));
    QFile file;
    ASSERT_TRUE(PrivatePaths::openForWriting(file, path, true));
    file.write("mine");
    file.close();
    EXPECT_EQ(file.fileName(), path);
    EXPECT_EQ(modeOf(path), 0600);
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "keep");
    // Opening the same path again with true adds to the file: "mine" followed by "+more" reads
    // back as one text.
    ASSERT_TRUE(PrivatePaths::openForWriting(file, path, true));
    file.write("+more");
    file.close();
    QFile appended(path);
    ASSERT_TRUE(appended.open(QIODevice::ReadOnly));
    EXPECT_EQ(appended.readAll(), "mine+more");
}
