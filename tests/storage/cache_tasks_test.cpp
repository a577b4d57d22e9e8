// The cache tasks on a real working folder, with links and plain files
// planted where folders or free names should be.
#include "storage/filecachetask.h"

#include "core/path_helpers.h"
#include "storage/storagehooks.h"
#include "storage/storagepaths.h"
#include "storage_fixture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

#include <sys/resource.h>

namespace {

class CacheTasksTest : public StorageFolderTest {
protected:
    void TearDown() override {
        Local::hooks() = Local::StorageHooks();
        StorageFolderTest::TearDown();
    }
    QString workingCache() const { return Local::workingDir() + QStringLiteral("cache/"); }
};

qint64 nowMs() { return QDateTime::currentDateTime().toMSecsSinceEpoch(); }

// The millisecond in [from, to] whose text, made into a base name, gives
// the name; -1 when none does.
template <typename BaseName>
qint64 msOfName(const QString& name, qint64 from, qint64 to, BaseName baseName) {
    for (qint64 ms = from; ms <= to; ++ms) {
        if (baseName(QString::number(ms)) == name) {
            return ms;
        }
    }
    return -1;
}

TEST_F(CacheTasksTest, NamesAlreadyTakenGetTheNextNumber) {
    const QString base = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
    QStringList names;
    for (const char* data : {"one", "two", "three"}) {
        const Local::CachedFile file = Local::writeCacheFile(base, data);
        names << file.name;
        EXPECT_EQ(file.path, Local::userBasePath() + file.name);
        EXPECT_EQ(readAll(file.path), QByteArray(data));
        EXPECT_EQ(file.size, qstrlen(data));
    }
    EXPECT_EQ(names, QStringList({base, base + " (2)", base + " (3)"}));
}

TEST_F(CacheTasksTest, AFileOrLinkAtTheNameIsNeverWrittenThrough) {
    const QString outside = dir_.path() + QStringLiteral("/outside");
    writeAll(outside, "untouched");
    ASSERT_TRUE(QFile::link(outside, userPath(QStringLiteral("base"))));
    ASSERT_TRUE(QFile::link(dir_.path() + QStringLiteral("/nowhere"), userPath(QStringLiteral("base (2)"))));
    writeAll(userPath(QStringLiteral("base (3)")), "earlier");

    const Local::CachedFile file = Local::writeCacheFile(QStringLiteral("base"), "new");

    EXPECT_EQ(file.name, QStringLiteral("base (4)"));
    EXPECT_EQ(readAll(file.path), QByteArray("new"));
    EXPECT_EQ(readAll(outside), QByteArray("untouched"));
    EXPECT_FALSE(QFileInfo::exists(dir_.path() + QStringLiteral("/nowhere")));
    EXPECT_EQ(readAll(userPath(QStringLiteral("base (3)"))), QByteArray("earlier"));
}

TEST_F(CacheTasksTest, WithoutAUsableUserFolderFilesGoToTheWorkingCache) {
    struct Case {
        const char* name;
        bool userFolderIsAFile;
    };
    for (const Case& c : {Case{"before login", false}, Case{"user folder is a plain file", true}}) {
        SCOPED_TRACE(c.name);
        if (c.userFolderIsAFile) {
            const QString blocked = dir_.path() + QStringLiteral("/blocked");
            writeAll(blocked, "a file where the folder should be");
            Local::setUserBasePath(blocked + QLatin1Char('/'));
        } else {
            Local::setUserBasePath(QString());
        }
        const Local::CachedFile file = Local::writeCacheFile(QString::fromLatin1(c.name), "bytes");
        EXPECT_EQ(file.path, workingCache() + QString::fromLatin1(c.name));
        EXPECT_EQ(readAll(file.path), QByteArray("bytes"));
        EXPECT_EQ(file.size, 5);
    }
}

TEST_F(CacheTasksTest, NowhereToWriteReportsSizeZero) {
    const QString blocked = dir_.path() + QStringLiteral("/blocked");
    writeAll(blocked, "a file where the folder should be");
    Local::setUserBasePath(blocked + QLatin1Char('/'));
    writeAll(Local::workingDir() + QStringLiteral("cache"), "no cache folder either");

    const Local::CachedFile file = Local::writeCacheFile(QStringLiteral("name"), "bytes");

    EXPECT_EQ(file.size, 0);
    EXPECT_EQ(file.name, QStringLiteral("name"));
    EXPECT_FALSE(file.path.isEmpty());
}

TEST_F(CacheTasksTest, AWriteCutShortLeavesNoFileBehind) {
    // The disk fills after 4 KiB: a process limit on file sizes fails the
    // write as a full disk does.
    struct rlimit was {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto signalWas = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Local::CachedFile file = Local::writeCacheFile(QStringLiteral("voice.aac"), QByteArray(65536, 'v'));
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, signalWas);

    EXPECT_EQ(file.size, 0);
    EXPECT_FALSE(QFileInfo::exists(file.path));
    EXPECT_TRUE(QDir(Local::userBasePath()).entryList(QDir::Files).isEmpty());
}

TEST_F(CacheTasksTest, FileCacheTaskNamesTheFileAfterTheMillisecondAndReportsIt) {
    int calls = 0;
    Local::CachedFile reported;
    const qint64 before = nowMs();
    FileCacheTask task("picture bytes", [&](const QString& path, const QString& name, qint64 size) {
        ++calls;
        reported = {path, name, size};
    });
    task.process();
    const qint64 after = nowMs();
    task.finish();

    ASSERT_EQ(calls, 1);
    EXPECT_EQ(reported.path, Local::userBasePath() + reported.name);
    EXPECT_EQ(reported.size, 13);
    EXPECT_EQ(readAll(reported.path), QByteArray("picture bytes"));
    EXPECT_NE(msOfName(reported.name, before, after, hashMd5HexOfText), -1) << reported.name.toStdString();
}

TEST_F(CacheTasksTest, FilesCacheTaskWritesTheBlocksInOrderUnderTheUserName) {
    Local::hooks().currentUsername = [] { return QStringLiteral("alice"); };
    QStringList paths, names;
    QList<qint64> sizes;
    int calls = 0;
    const qint64 before = nowMs();
    FilesCacheTask task({"a", "bb", "ccc"}, [&](const QStringList& p, const QStringList& n, const QList<qint64>& s) {
        ++calls;
        paths = p;
        names = n;
        sizes = s;
    });
    task.process();
    const qint64 after = nowMs();
    task.finish();

    ASSERT_EQ(calls, 1);
    ASSERT_EQ(names.size(), 3);
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(sizes, QList<qint64>({1, 2, 3}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(paths[i], Local::userBasePath() + names[i]);
        EXPECT_EQ(readAll(paths[i]).size(), i + 1);
        const qint64 ms = msOfName(names[i], before, after, [i](const QString& msText) {
            return hashMd5HexOfText(QStringLiteral("alice_") + msText + QString::number(i));
        });
        EXPECT_NE(ms, -1) << names[i].toStdString();
    }
}

TEST_F(CacheTasksTest, EmptyListsAndEmptyCallbacks) {
    int calls = 0;
    FilesCacheTask none({}, [&](const QStringList& p, const QStringList& n, const QList<qint64>& s) {
        ++calls;
        EXPECT_TRUE(p.isEmpty() && n.isEmpty() && s.isEmpty());
    });
    none.process();
    none.finish();
    EXPECT_EQ(calls, 1);

    FileCacheTask single("one", {});
    single.process();
    single.finish();
    FilesCacheTask several({"two"}, {});
    several.process();
    several.finish();
    const QStringList written = QDir(Local::userBasePath()).entryList(QDir::Files);
    EXPECT_EQ(written.size(), 2);
}

}  // namespace
