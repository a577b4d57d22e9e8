#include "storage_fixture.h"

#include "storage/databaseupgrade.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "support/raw_leveldb.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <leveldb/db.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Local;

namespace {

// The size of each file at its last sync: what of it a power cut leaves.
std::mutex syncedMutex;
std::map<std::string, off_t> syncedSizes;

void noteSynced(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    struct stat info {};
    if (length > 0 && fstat(fd, &info) == 0) {
        std::lock_guard<std::mutex> lock(syncedMutex);
        syncedSizes[std::string(path, size_t(length))] = info.st_size;
    }
}

}  // namespace

// The database library forces its files to disk through these; the sizes
// they had then are noted on the way.
extern "C" int fdatasync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    noteSynced(fd);
    return real(fd);
}

extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    noteSynced(fd);
    return real(fd);
}

// While set, the power goes during the deletion of what lies under it:
// only the tables and CURRENT go, the rest stays. Set and cleared only while
// no other thread deletes.
std::string cutDeletionUnder;

extern "C" int unlink(const char* path) {
    static const auto real = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "unlink"));
    const QString name = QString::fromLocal8Bit(path);
    if (!cutDeletionUnder.empty() && name.startsWith(QString::fromStdString(cutDeletionUnder)) &&
        !name.endsWith(QLatin1String(".ldb")) && !name.endsWith(QLatin1String("/CURRENT"))) {
        errno = EIO;
        return -1;
    }
    return real(path);
}

namespace {

// Cuts the database folder's logs back to what was forced to disk, as a
// power cut would: a log never synced is left empty.
void cutPower(const QString& folder) {
    const QFileInfoList logs = QDir(folder).entryInfoList({QStringLiteral("*.log")}, QDir::Files);
    for (const QFileInfo& log : logs) {
        off_t synced = 0;
        {
            std::lock_guard<std::mutex> lock(syncedMutex);
            const auto found = syncedSizes.find(log.canonicalFilePath().toStdString());
            synced = found == syncedSizes.end() ? 0 : found->second;
        }
        ASSERT_TRUE(QFile::resize(log.filePath(), synced));
    }
}

const QByteArray kHeadKey = fromHex("00112233445566778899aabbccddeeff0f0e0d0c0b0a09080706050403020100");

bool rawHas(const QString& path, const char* key) {
    auto db = openRaw(path, false);
    std::string value;
    return db && db->Get(leveldb::ReadOptions(), key, &value).ok();
}

class DatabaseUpgradeTest : public StorageFolderTest {
protected:
    void TearDown() override {
        closeDb();
        StorageFolderTest::TearDown();
    }
    QString oldInfo() const { return dataPath("09100589C32DF40B/"); }
    QString newInfo() const { return dataPath("7C50D7C26079AC0C00/"); }
    QString newMessage() const { return dataPath("02A302B273F3960800/"); }

    // A first-layout info database with count entries of plain values.
    void makeOldInfo(int count, int valueSize) {
        auto db = openRaw(oldInfo(), true);
        ASSERT_TRUE(db);
        for (int i = 0; i < count; ++i) {
            const QByteArray value = serialised(QString(valueSize, QChar('a' + i % 26)));
            ASSERT_TRUE(db->Put(leveldb::WriteOptions(), QStringLiteral("user:%1").arg(i).toStdString(),
                                value.toStdString()).ok());
        }
    }

    void runUpgrade() {
        DBUpgradeThread thread({{"dbName", "abc"}, {"headKey", kHeadKey}});
        QSignalSpy finished(&thread, &DBUpgradeThread::UpgradeFinish);
        thread.start();
        ASSERT_TRUE(thread.wait(30000));
        EXPECT_EQ(finished.count(), 1);
    }

    void expectMovedEntries(int count, int valueSize) {
        ASSERT_TRUE(openDb("abc", kHeadKey));
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(infoDbGet(QStringLiteral("user:%1").arg(i)).toString(),
                      QString(valueSize, QChar('a' + i % 26))) << i;
        }
        closeDb();
    }
};

}  // namespace

TEST_F(DatabaseUpgradeTest, NoDataFolderSkipsAndStillFinishes) {
    ASSERT_TRUE(QDir(dataPath("")).removeRecursively());
    LogCapture log;
    runUpgrade();
    EXPECT_TRUE(log.contains("upgrade DB 0 to 1, no kdada, skip"));
}

TEST_F(DatabaseUpgradeTest, FreshInstallCreatesNothing) {
    LogCapture log;
    runUpgrade();
    EXPECT_TRUE(log.contains("check valid DB 1:" + newInfo()));
    EXPECT_TRUE(log.contains("check valid DB 1, no database yet"));
    EXPECT_FALSE(QFile::exists(newInfo()));
    EXPECT_FALSE(QFile::exists(newMessage()));
}

TEST_F(DatabaseUpgradeTest, OldDatabaseIsCopiedEncipheredAndRemoved) {
    makeOldInfo(50, 30);
    runUpgrade();
    EXPECT_FALSE(QFile::exists(oldInfo()));
    EXPECT_TRUE(rawHas(newInfo(), "velk:db:version"));
    EXPECT_FALSE(rawHas(newInfo(), "upgrade:sync:flag"));
    expectMovedEntries(50, 30);
}

TEST_F(DatabaseUpgradeTest, FlaggedCopyIsRedoneFromTheOldDatabaseOrDropped) {
    makeOldInfo(5, 10);
    {
        auto interrupted = openRaw(newInfo(), true);
        ASSERT_TRUE(interrupted->Put(leveldb::WriteOptions(), "upgrade:sync:flag", "upgrade:sync:flag").ok());
        ASSERT_TRUE(interrupted->Put(leveldb::WriteOptions(), "user:0", "half").ok());
    }
    runUpgrade();
    expectMovedEntries(5, 10);
    EXPECT_FALSE(QFile::exists(oldInfo()));

    {
        auto interrupted = openRaw(newInfo(), true);
        ASSERT_TRUE(interrupted->Put(leveldb::WriteOptions(), "upgrade:sync:flag", "upgrade:sync:flag").ok());
    }
    runUpgrade();
    EXPECT_FALSE(QFile::exists(newInfo()));
}

// The power went after the new database was made and before its flag
// went in: made whole but empty, or cut before its first file.
TEST_F(DatabaseUpgradeTest, ANewDatabaseLeftEmptyBesideTheOldOneIsCopiedAgain) {
    for (const bool created : {true, false}) {
        SCOPED_TRACE(created ? "created empty" : "bare folder");
        ASSERT_TRUE(QDir(newInfo()).removeRecursively());
        makeOldInfo(5, 10);
        if (created) {
            ASSERT_TRUE(openRaw(newInfo(), true));
        } else {
            ASSERT_TRUE(QDir().mkpath(newInfo()));
        }
        runUpgrade();
        EXPECT_FALSE(QFile::exists(oldInfo()));
        expectMovedEntries(5, 10);
    }
}

TEST_F(DatabaseUpgradeTest, APowerCutWhileAnUnfinishedCopyIsRemovedLeavesNothingTakenForFinished) {
    makeOldInfo(5, 10);
    {
        // The flag goes into a table at the next open, the part copied
        // after it stays in the log.
        ASSERT_TRUE(openRaw(newInfo(), true)->Put(leveldb::WriteOptions(), "upgrade:sync:flag",
                                                   "upgrade:sync:flag").ok());
        auto interrupted = openRaw(newInfo(), false);
        ASSERT_TRUE(interrupted->Put(leveldb::WriteOptions(), "user:0", serialised(QString(10, 'a')).toStdString()).ok());
    }
    ASSERT_FALSE(QDir(newInfo()).entryList({QStringLiteral("*.ldb")}, QDir::Files).isEmpty());
    cutDeletionUnder = QDir::cleanPath(newInfo()).toStdString();
    runUpgrade();
    cutDeletionUnder.clear();
    runUpgrade();
    expectMovedEntries(5, 10);
    EXPECT_FALSE(QFile::exists(oldInfo()));
}

TEST_F(DatabaseUpgradeTest, ValidCurrentDatabaseIsKeptEvenBesideAnOldOne) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    ASSERT_TRUE(infoDbPut("mine", "current"));
    closeDb();
    makeOldInfo(3, 10);
    runUpgrade();
    EXPECT_TRUE(QFile::exists(oldInfo()));
    ASSERT_TRUE(openDb("abc", kHeadKey));
    EXPECT_EQ(infoDbGet("mine").toString(), "current");
    EXPECT_FALSE(infoDbGet("user:0").isValid());
}

TEST_F(DatabaseUpgradeTest, ADamagedDatabaseIsRepairedOrSetAsideNeverDeleted) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(infoDbPut(QStringLiteral("user:%1").arg(i), QString(40, QChar('a' + i % 26))));
    }
    closeDb();
    QFile current(newInfo() + "CURRENT");
    ASSERT_TRUE(current.resize(5));  // cut by a power failure
    LogCapture log;
    runUpgrade();
    EXPECT_TRUE(log.contains("check valid DB 1, repaired"));
    expectMovedEntries(300, 40);

    // What repair cannot bring back moves aside, whole.
    ASSERT_TRUE(QDir(newMessage()).removeRecursively());
    writeAll(dataPath("02A302B273F3960800"), "not a database folder");
    runUpgrade();
    EXPECT_EQ(readAll(dataPath("02A302B273F3960800.damaged")), "not a database folder");
    ASSERT_TRUE(openDb("abc", kHeadKey));
    EXPECT_EQ(infoDbGet("user:7").toString(), QString(40, QChar('h')));
}

TEST_F(DatabaseUpgradeTest, LockedDatabaseIsNeverDeleted) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    ASSERT_TRUE(infoDbPut("mine", "kept"));
    LogCapture log;
    checkValidDb(newInfo());  // held open, so locked
    EXPECT_TRUE(log.contains("kept"));
    EXPECT_TRUE(QFile::exists(newInfo() + "CURRENT"));
    EXPECT_EQ(infoDbGet("mine").toString(), "kept");
}

TEST_F(DatabaseUpgradeTest, FailedCopyKeepsTheOldDatabaseForTheNextRun) {
    makeOldInfo(400, 1000);
    // Writes beyond 128 KiB fail (as on a full disk) while the copy runs.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 128 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool moved = moveOldDb(oldInfo(), newInfo(), kHeadKey);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(QFile::exists(oldInfo() + "CURRENT"));
    EXPECT_TRUE(rawHas(newInfo(), "upgrade:sync:flag"));

    runUpgrade();
    EXPECT_FALSE(QFile::exists(oldInfo()));
    expectMovedEntries(400, 1000);
}

TEST_F(DatabaseUpgradeTest, PowerCutDuringTheCopyRedoesItOnTheNextRun) {
    makeOldInfo(400, 1000);
    bool moved = true;
    {
        // The copy stops part-way (a full disk), and the power goes before
        // anything else reaches the disk.
        FileSizeLimit limit(128 * 1024);
        moved = moveOldDb(oldInfo(), newInfo(), kHeadKey);
    }
    EXPECT_FALSE(moved);
    cutPower(newInfo());

    runUpgrade();
    EXPECT_FALSE(QFile::exists(oldInfo()));
    expectMovedEntries(400, 1000);
}
