#include "storage_fixture.h"

#include "storage/datafolderlock.h"
#include "storage/filekey.h"
#include "storage/filereaddescriptor.h"
#include "storage/filewritedescriptor.h"
#include "storage/keyedfiles.h"
#include "storage/storagepaths.h"
#include "support/file_sync_recorder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace Local;

namespace {

constexpr FileOptions kUserSafe = FileOption::User | FileOption::Safe;

bool writeBlocks(const QString& name, FileOptions options, const QList<QByteArray>& blocks) {
    FileWriteDescriptor file(name, options);
    for (const QByteArray& block : blocks) {
        if (!file.writeData(block)) {
            return false;
        }
    }
    return file.finish();
}

// The single block of the file, or a null array when it does not read.
QByteArray readBlock(const QString& name, FileOptions options) {
    FileReadDescriptor file;
    if (!readFile(file, name, options)) {
        return QByteArray();
    }
    QByteArray block;
    file.stream >> block;
    return checkStreamStatus(file.stream) ? block : QByteArray();
}

void setModified(const QString& path, qint64 secondsFromNow) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(secondsFromNow),
                                 QFileDevice::FileModificationTime));
}

}  // namespace

TEST(FileKeyTest, FilePartIsLeastSignificantNibbleFirst) {
    EXPECT_EQ(toFilePart(0x1), "1000000000000000");
    EXPECT_EQ(toFilePart(0x123), "3210000000000000");
    EXPECT_EQ(toFilePart(0xFEDCBA9876543210ull), "0123456789ABCDEF");
    EXPECT_EQ(toFilePart(dataNameKey()), "D877F783D5D3EF8C");
}

using FramedFileTest = StorageFolderTest;

TEST_F(FramedFileTest, EmptyPayloadIsTheTwentyFourByteFile) {
    ASSERT_TRUE(writeBlocks("settings", FileOption::Safe, {}));
    const QByteArray expected = QByteArray("WQF$") + fromHex("f64e0000") +
                                fromHex("f0c3a8eaca57469bef5d17388f35d2cf");
    EXPECT_EQ(readAll(dataPath("settings0")), expected);
    FileReadDescriptor file;
    ASSERT_TRUE(readFile(file, "settings", FileOption::Safe));
    EXPECT_EQ(file.version, 20214);
    EXPECT_TRUE(file.data.isEmpty());
}

TEST_F(FramedFileTest, BlocksAreQDataStreamByteArraysUnderTheTrailer) {
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {QByteArray("abc"), QByteArray()}));
    const QByteArray bytes = readAll(userPath("map0"));
    const QByteArray payload = fromHex("00000003") + "abc" + fromHex("ffffffff");
    ASSERT_EQ(bytes.size(), 8 + payload.size() + 16);
    EXPECT_EQ(bytes.mid(8, payload.size()), payload);
    const QByteArray signed_ = payload + fromHex("0b000000") + fromHex("f64e0000") + "WQF$";
    EXPECT_EQ(bytes.right(16), QCryptographicHash::hash(signed_, QCryptographicHash::Md5));
}

TEST_F(FramedFileTest, WritesAlternateAndLeaveOneCopy) {
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"first"}));
    EXPECT_TRUE(QFile::exists(userPath("map0")));
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"second"}));
    EXPECT_FALSE(QFile::exists(userPath("map0")));
    EXPECT_TRUE(QFile::exists(userPath("map1")));
    EXPECT_EQ(readBlock("map", kUserSafe), "second");

    // Both copies present (an earlier write was cut short): the older one is
    // overwritten and the newer one goes once the write is complete.
    QFile::copy(userPath("map1"), userPath("map0"));
    setModified(userPath("map0"), -100);
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"third"}));
    EXPECT_TRUE(QFile::exists(userPath("map0")));
    EXPECT_FALSE(QFile::exists(userPath("map1")));
    EXPECT_EQ(readBlock("map", kUserSafe), "third");
}

TEST_F(FramedFileTest, InterruptedNewerCopyFallsBackToTheOlder) {
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"good old data"}));
    const QByteArray older = readAll(userPath("map0"));
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"newer data that was cut"}));
    const QByteArray newer = readAll(userPath("map1"));
    ASSERT_FALSE(newer.isEmpty());

    // Every cut of the newer copy, and a flipped byte anywhere in it.
    QList<QByteArray> damaged;
    for (int length = 0; length < newer.size(); ++length) {
        damaged << newer.left(length);
    }
    for (int at = 0; at < newer.size(); ++at) {
        QByteArray flipped = newer;
        flipped[at] = char(flipped[at] ^ 0x20);
        damaged << flipped;
    }
    for (const QByteArray& bytes : damaged) {
        writeAll(userPath("map0"), older);
        writeAll(userPath("map1"), bytes);
        setModified(userPath("map0"), -100);
        ASSERT_EQ(readBlock("map", kUserSafe), "good old data") << bytes.size();
        // The reader removes nothing: the cut copy may be one still being
        // written, and its writer cleans up.
        EXPECT_EQ(readAll(userPath("map1")), bytes);
    }
}

TEST_F(FramedFileTest, AReadDuringAWriteKeepsAWholeCopy) {
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"old"}));
    setModified(userPath("map0"), -100);
    {
        FileWriteDescriptor writer(QStringLiteral("map"), kUserSafe);
        ASSERT_TRUE(writer.writeData(QByteArray(5000, 'n')));
        // A second reader looks while the newer copy is half written.
        EXPECT_EQ(readBlock("map", kUserSafe), "old");
        EXPECT_TRUE(writer.finish());
    }
    EXPECT_EQ(readBlock("map", kUserSafe), QByteArray(5000, 'n'));
    EXPECT_FALSE(QFile::exists(userPath("map0")));
}

TEST_F(FramedFileTest, ALaterVersionsFileIsNeitherReadInPlaceNorWrittenOver) {
    writeFramedFile(userPath("map0"), 20215, {"from a later version"});
    EXPECT_FALSE(writeBlocks("map", kUserSafe, {"older"}));
    const QByteArray later = readAll(userPath("map0"));
    // Not even an older copy beside it is read: a later write would then
    // take the newer one's place.
    writeFramedFile(userPath("map1"), 20214, {"older"});
    setModified(userPath("map1"), -100);
    FileReadDescriptor file;
    EXPECT_FALSE(readFile(file, "map", kUserSafe));
    EXPECT_EQ(file.status, FileReadStatus::Newer);
    EXPECT_FALSE(writeBlocks("map", kUserSafe, {"x"}));
    EXPECT_EQ(readAll(userPath("map0")), later);
    EXPECT_TRUE(QFile::exists(userPath("map1")));

    // A head that names a later version under a checksum that does not
    // hold is damage, not a later file.
    writeAll(dataPath("settings0"), "WQF$garbage that is long enough for a trailer");
    ASSERT_FALSE(readFile(file, "settings", FileOption::Safe));
    EXPECT_EQ(file.status, FileReadStatus::Damaged);
    EXPECT_TRUE(setAsideDamaged("settings", FileOption::Safe));
    EXPECT_FALSE(QFile::exists(dataPath("settings0")));
    EXPECT_TRUE(QFile::exists(dataPath("settings0.damaged")));
    ASSERT_FALSE(readFile(file, "settings", FileOption::Safe));
    EXPECT_EQ(file.status, FileReadStatus::Absent);
}

TEST_F(FramedFileTest, CopiesAreCreatedPrivateAndNeverThroughALink) {
    const QString elsewhere = dir_.path() + "/elsewhere";
    writeAll(elsewhere, "not ours");
    ASSERT_TRUE(QFile::link(elsewhere, userPath("map0")));
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"private"}));
    EXPECT_EQ(readAll(elsewhere), "not ours");
    for (const char* name : {"map0", "map1"}) {
        const QFileInfo info(userPath(name));
        if (info.exists()) {
            EXPECT_FALSE(info.isSymLink());
            EXPECT_EQ(modeOf(userPath(name)), 0600) << name;
        }
    }
    EXPECT_EQ(readBlock("map", kUserSafe), "private");
}

TEST_F(FramedFileTest, RefusesLaterFormatsAndForeignFiles) {
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"data"}));
    QByteArray bytes = readAll(userPath("map0"));
    QByteArray later = bytes;
    later.replace(4, 4, fromHex("f74e0000"));  // 20215, trailer recomputed
    later.chop(16);
    later += QCryptographicHash::hash(later.mid(8) + fromHex("08000000") + fromHex("f74e0000") + "WQF$",
                                      QCryptographicHash::Md5);
    const QList<QPair<QByteArray, QString>> cases = {
        {later, "version too big 20215"},
        {later.left(later.size() - 1) + 'x', "signature did not match"},
        {QByteArray("XQF$") + bytes.mid(4), "bad magic"},
        {bytes.left(3), "failed to read magic"},
        {bytes.left(6), "failed to read version"},
        {bytes.left(8 + 15), "could not read sign part"},
    };
    for (const auto& c : cases) {
        writeAll(userPath("map0"), c.first);
        LogCapture log;
        FileReadDescriptor file;
        EXPECT_FALSE(readFile(file, "map", kUserSafe)) << qPrintable(c.second);
        EXPECT_EQ(file.version, 0);
        EXPECT_TRUE(log.contains(c.second)) << qPrintable(c.second);
    }
}

TEST_F(FramedFileTest, FailedWriteKeepsThePreviousCopy) {
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"kept"}));
    // The next write goes to map1; make it land on a full disk.
    {
        FileSizeLimit full(1000);
        FileWriteDescriptor file(QStringLiteral("map"), kUserSafe);
        file.writeData(QByteArray(100000, 'x'));
        EXPECT_FALSE(file.finish());
    }
    EXPECT_TRUE(QFile::exists(userPath("map0")));
    EXPECT_FALSE(QFile::exists(userPath("map1")));
    EXPECT_EQ(readBlock("map", kUserSafe), "kept");
}

TEST_F(FramedFileTest, TheNewCopyReachesTheDiskBeforeTheOlderGoes) {
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"first"}));
    {
        FileSyncRecorder layer;
        ASSERT_TRUE(writeBlocks("map", kUserSafe, {"second"}));
        const QString userFolder = toFilePart(dataNameKey());
        EXPECT_EQ(layer.calls, QStringList({"syncFile map1", "syncFolder " + userFolder, "remove map0"}));
        // The settings file lives in the data folder; a first copy has
        // nothing to remove.
        layer.calls.clear();
        ASSERT_TRUE(writeBlocks("settings", FileOption::Safe, {"s"}));
        EXPECT_EQ(layer.calls, QStringList({"syncFile settings0", "syncFolder kdata"}));
    }
    // A copy that may not be on the disk counts as not written: the older
    // copy stays and the new one goes.
    FileSyncRecorder failing;
    failing.failSyncFile = true;
    EXPECT_FALSE(writeBlocks("map", kUserSafe, {"third"}));
    EXPECT_EQ(failing.calls, QStringList({"syncFile map0"}));
    EXPECT_FALSE(QFile::exists(userPath("map0")));
    EXPECT_EQ(readBlock("map", kUserSafe), "second");
}

TEST_F(FramedFileTest, WritesNothingWhileStorageIsStopped) {
    setRunning(false);
    FileWriteDescriptor file(QStringLiteral("settings"), FileOption::Safe);
    EXPECT_FALSE(file.writeData("x"));
    EXPECT_FALSE(file.finish());
    EXPECT_FALSE(QFile::exists(dataPath("settings0")));
    EXPECT_EQ(genKey(kUserSafe), 0u);
}

TEST_F(FramedFileTest, GeneratedKeysAreFreshAndClearRemovesBothCopies) {
    const FileKey key = genKey(kUserSafe);
    ASSERT_NE(key, 0u);
    EXPECT_FALSE(fileExists(toFilePart(key), kUserSafe));
    ASSERT_TRUE(writeBlocks(toFilePart(key), kUserSafe, {"a"}));
    QFile::copy(userPath(toFilePart(key) + "0"), userPath(toFilePart(key) + "1"));
    EXPECT_TRUE(fileExists(toFilePart(key), kUserSafe));
    clearKey(key, kUserSafe);
    EXPECT_FALSE(fileExists(toFilePart(key), kUserSafe));
}

TEST_F(FramedFileTest, OneHolderOfTheDataFolderAtATime) {
    DataFolderLock first;
    DataFolderLock second;
    const QString folder = dir_.path() + "/kdata";
    EXPECT_EQ(first.take(folder), DataFolderLock::Held);
    EXPECT_EQ(second.take(folder), DataFolderLock::InUse);
    EXPECT_FALSE(second.isHeld());
    EXPECT_EQ(modeOf(folder + "/.lock"), 0600);
    // A link in place of the data folder is refused, not followed.
    const QString linked = dir_.path() + "/linked";
    ASSERT_TRUE(QFile::link(folder, linked));
    DataFolderLock third;
    EXPECT_EQ(third.take(linked), DataFolderLock::Refused);
}

// The reader fell back to the good older copy beside a torn newer one; a
// write then stopped at any step still leaves the good copy readable, and the
// finished write leaves only its own.
TEST_F(FramedFileTest, AWriteAfterAFallbackNeverTakesTheOnlyGoodCopy) {
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"good old data"}));
    const QByteArray older = readAll(userPath("map0"));
    ASSERT_TRUE(writeBlocks("map", kUserSafe, {"newer data that was torn"}));
    const QByteArray newer = readAll(userPath("map1"));
    QByteArray flipped = newer;
    flipped[12] = char(flipped[12] ^ 0x01);
    const QList<QPair<const char*, QByteArray>> torn = {
        {"empty", QByteArray()},
        {"cut in the head", newer.left(6)},
        {"cut in the payload", newer.left(20)},
        {"no trailer", newer.left(newer.size() - 16)},
        {"a flipped bit", flipped},
    };
    for (const auto& copy : torn) {
        SCOPED_TRACE(copy.first);
        writeAll(userPath("map0"), older);
        writeAll(userPath("map1"), copy.second);
        setModified(userPath("map0"), -100);
        ASSERT_EQ(readBlock("map", kUserSafe), "good old data");

        FileSyncRecorder layer;
        QByteArray atRemoval;
        layer.beforeRemove = [&](const QString&) { atRemoval = readBlock("map", kUserSafe); };
        {
            FileWriteDescriptor writer(QStringLiteral("map"), kUserSafe);
            EXPECT_EQ(readBlock("map", kUserSafe), "good old data") << "opened";
            ASSERT_TRUE(writer.writeData("the run's data"));
            EXPECT_EQ(readBlock("map", kUserSafe), "good old data") << "written, not finished";
            EXPECT_EQ(readAll(userPath("map0")), older);
            ASSERT_TRUE(writer.finish());
        }
        EXPECT_EQ(layer.calls.last(), "remove map0");
        EXPECT_EQ(atRemoval, "the run's data");
        EXPECT_FALSE(QFile::exists(userPath("map0")));
        EXPECT_EQ(readBlock("map", kUserSafe), "the run's data");
    }
}
