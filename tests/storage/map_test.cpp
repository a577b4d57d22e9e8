/*
 * Tests the map, the file "map0" or "map1" that records the keys of a user's other local files.
 * Tests let the storage write a map or build one entry by entry, then clear the memory and read it
 * back as a new process would. A read ends as done, as failed, after which a new map takes over,
 * or as needing another passcode. Writes may come later from a timer: userMap().changed stays true
 * until one has succeeded, which is what the waits look for.
 */
#include "storage_fixture.h"

#include "storage/authkey.h"
#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/localkeys.h"
#include "storage/localstorage.h"
#include "storage/keyedfiles.h"
#include "storage/localstorageinternal.h"
#include "storage/mapentries.h"
#include "storage/mapfile.h"
#include "storage/mapwritemanager.h"
#include "storage/peerinputfiles.h"
#include "storage/randombytes.h"
#include "storage/settingsfile.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

using namespace Local;

namespace {

// A map file under the empty passcode whose record is written by content.
void writeMapFile(const QString& path, const std::function<void(QDataStream&)>& content) {
    // The file has three parts: the salt, the local key enciphered under the key made from
    // passcode and salt, and the map record enciphered under the local key. A reader has to open
    // them in that order.
    const QByteArray salt = randomBytes(32);
    AuthKey pass, local;
    ASSERT_TRUE(createLocalKey(QByteArray(), salt, &pass));
    ASSERT_TRUE(local.setKey(randomBytes(256)));
    EncryptedDescriptor keyRecord(256);
    keyRecord.stream.writeRawData(reinterpret_cast<const char*>(local.data()), 256);
    QByteArray storedKey, storedMap;
    ASSERT_TRUE(prepareEncrypted(keyRecord, pass, &storedKey));
    EncryptedDescriptor mapRecord(64);
    content(mapRecord.stream);
    ASSERT_TRUE(prepareEncrypted(mapRecord, local, &storedMap));
    // This is the version the reader takes as its own; a test below uses 20215 for a later one.
    writeFramedFile(path, 20214, {salt, storedKey, storedMap});
}

// Which copy of the map is on disk ("map0" or "map1").
QString mapCopy(const QString& folder) {
    // A write switches between the two names, so a changed answer means that a write has happened.
    // If both exist, map1 is reported; if neither does, the result is empty.
    return QFile::exists(folder + "map1") ? "map1" : (QFile::exists(folder + "map0") ? "map0" : QString());
}

// The names in the folder that start with the prefix.
QStringList namesStarting(const QString& folder, const QString& prefix) {
    return QDir(folder).entryList({prefix + "*"}, QDir::Files);
}

}  // namespace

class MapFileTest : public LocalStorageTest {
protected:
    // Reads the map back as a fresh process would.
    ReadMapState reread(const QByteArray& passcode = QByteArray()) {
        // Without this, values still in memory could pass for values read from disk.
        resetMemory();
        return readMap(passcode);
    }
};

TEST_F(MapFileTest, MissingMapIsReplacedAtOnceUnderNewKeys) {
    // The first read reports failure because there is no map, yet leaves a new file and a new key
    // behind. Later tests use this to get a valid starting state.
    EXPECT_EQ(readMap(QByteArray()), ReadMapFailed);
    ASSERT_TRUE(QFile::exists(userPath("map0")));
    EXPECT_FALSE(userMap().changed);
    EXPECT_TRUE(localKey().created());
    EXPECT_EQ(reread(), ReadMapDone);

    FileReadDescriptor file;
    ASSERT_TRUE(readFile(file, "map", FileOption::User | FileOption::Safe));
    QByteArray salt, key, record;
    file.stream >> salt >> key >> record;
    EXPECT_EQ(salt.size(), 32);
    EXPECT_EQ(key.size(), 16 + 272);  // 4 + 256 bytes padded to 272
    EXPECT_TRUE(file.stream.atEnd());
}

TEST_F(MapFileTest, EntriesRoundTripAndTheLegacyLoginIsNeverWrittenBack) {
    // An entry is a type number followed by its fields, with no length. Types 1, 2, 3 and 14 begin
    // with a count: type 1 with count 2 is followed by two pairs of file key and user. The fields
    // must match what the reader takes, or it would look for the next type in the wrong place.
    writeMapFile(userPath("map0"), [](QDataStream& s) {
        s << quint32(0) << QString("alice") << QString("secret") << QString("PLAIN");
        s << quint32(1) << quint32(2) << quint64(11) << QString("u1") << quint64(12) << QString("u2");
        s << quint32(2) << quint32(1) << quint64(13) << QString("u1");
        s << quint32(3) << quint32(1) << quint64(14) << quint64(1) << quint64(2) << qint32(100);
        s << quint32(7) << quint64(15) << quint32(11) << quint64(16);
        s << quint32(8) << quint64(17) << quint32(10) << quint64(19);
        s << quint32(14) << quint32(2) << quint64(20) << QString("a") << QString("b") << qint32(300)
          << quint64(21) << QString("c") << QString("d") << qint32(45);
        s << quint32(17) << QString("choice") << quint32(18) << QString("selection");
    });
    ASSERT_EQ(readMap(QByteArray()), ReadMapDone);
    const UserMap& map = userMap();
    EXPECT_EQ(legacyLoginAccount(), "alice");
    EXPECT_EQ(legacyLoginCredential(), "secret");
    EXPECT_EQ(map.draftsMap, (PeerFileKeys{{"u1", 11}, {"u2", 12}}));
    // Reading the map also marks each user with a draft as not read yet, since no draft file has
    // been opened so far.
    EXPECT_EQ(map.draftsNotReadMap, (QSet<QString>{"u1", "u2"}));
    EXPECT_EQ(map.draftCursorsMap, (PeerFileKeys{{"u1", 13}}));
    // The entry holds the file key 14, the pair 1 and 2, and the size 100; the map is looked up by
    // the pair.
    EXPECT_EQ(map.imagesMap.value({1, 2}), CachedImage(14, 100));
    EXPECT_EQ(map.legacyKey7, 15u);
    EXPECT_EQ(map.legacyKey11, 16u);
    EXPECT_EQ(map.backgroundKey, 17u);
    EXPECT_EQ(map.recentHashtagsKey, 19u);
    // The total is added up from the sizes of the two entries, 300 + 45.
    EXPECT_EQ(map.cloudImagesSize, 345);
    EXPECT_EQ(serverChoice(), "choice");
    EXPECT_EQ(serverSelection(), "selection");
    // A copy, unlike the reference above, because reread() clears the map that userMap() returns.
    const UserMap before = map;

    userMap().changed = true;
    writeMap(WriteMapNow);
    ASSERT_EQ(reread(), ReadMapDone);
    EXPECT_EQ(userMap().draftsMap, before.draftsMap);
    EXPECT_EQ(userMap().imagesMap, before.imagesMap);
    EXPECT_EQ(userMap().cloudImagesMap, before.cloudImagesMap);
    EXPECT_EQ(userMap().backgroundKey, before.backgroundKey);
    EXPECT_EQ(userMap().legacyKey11, before.legacyKey11);
    EXPECT_EQ(serverSelection(), "selection");
    // The login was read from the first file; being empty after the reread, it was not written
    // into the second.
    EXPECT_TRUE(legacyLoginAccount().isEmpty());
    EXPECT_TRUE(legacyLoginCredential().isEmpty());
}

TEST_F(MapFileTest, UnknownEntryTypesMakeTheMapUnreadable) {
    // These numbers lie next to known types. As such an entry has no length, the reader cannot
    // find what follows it and gives up the whole map, including the valid entry of type 17 before
    // it.
    for (const quint32 type : {4u, 5u, 6u, 12u, 13u, 15u, 16u, 19u}) {
        // Copies set aside in earlier rounds also start with "map"; they have to go for the count
        // below to be one.
        for (const QString& old : QDir(userPath(QString())).entryList({"map*"}, QDir::Files)) {
            QFile::remove(userPath(old));
        }
        writeMapFile(userPath("map0"), [type](QDataStream& s) {
            s << quint32(17) << QString("x") << type << quint64(1);
        });
        const QByteArray unknown = readAll(userPath("map0"));
        LogCapture log;
        EXPECT_EQ(reread(), ReadMapFailed) << type;
        EXPECT_TRUE(log.contains(QString("unknown key type in encrypted map: %1").arg(type)));
        EXPECT_FALSE(isMapKept());
        const QStringList aside = namesStarting(userPath(QString()), "map0.unreadable-entry-");
        ASSERT_EQ(aside.size(), 1) << type;
        EXPECT_EQ(readAll(userPath(aside.first())), unknown);
        // The failed read has already put a new map in place, so this one succeeds.
        EXPECT_EQ(reread(), ReadMapDone) << type;
    }
}

TEST_F(MapFileTest, AMapThatCannotBeReadKeepsEveryDraft) {
    ASSERT_EQ(readMap(QByteArray()), ReadMapFailed);
    writePeerInputText("u1", {"hello", QString(), false});
    const FileKey draft = userMap().draftsMap.value("u1");
    ASSERT_TRUE(QTest::qWaitFor([] { return !userMap().changed; }, 20000));
    const QString copy = mapCopy(userPath(QString()));
    const QByteArray original = readAll(userPath(copy));
    // The files built below reuse the salt and the enciphered local key. With them the reader gets
    // as far as the map record, and the draft of u1 stays decipherable.
    const QByteArray salt = userMap().passKeySalt, keyRecord = userMap().passKeyEncrypted;
    // The map record as this version writes it, followed by more.
    const auto withRecord = [&](const std::function<void(QDataStream&)>& more) {
        EncryptedDescriptor record(256);
        writeMapEntries(record.stream, userMap());
        more(record.stream);
        QByteArray stored;
        EXPECT_TRUE(prepareEncrypted(record, localKey(), &stored));
        return stored;
    };
    const QByteArray unknownEntry = withRecord([](QDataStream& s) { s << quint32(99) << quint64(1); });
    // The type is 99 (0x63) with the top bit set. That bit announces a length, here 3, which lets
    // the reader step over the three bytes, whereas the plain 99 above stops it.
    const QByteArray skippableEntry =
        withRecord([](QDataStream& s) { s << quint32(0x80000063u) << quint32(3); s.writeRawData("abc", 3); });
    QByteArray undecipherable = withRecord([](QDataStream&) {});
    // One flipped bit makes the decipher check fail. The frame is written around the record
    // afterwards, so the file itself still reads as whole.
    undecipherable[40] = char(undecipherable[40] ^ 1);

    struct Case {
        const char* what;
        qint32 version;
        QByteArray record;
    };
    // The file stays (a later version's where that version finds it, one
    // this version cannot read under a name that says when and why), and
    // the run's map is written and read back next time.
    struct Kept {
        const char* what;
        qint32 version;
        QByteArray record;
        QString keptAs;  // a prefix of the kept copy's name
    };
    const Kept kept[] = {
        {"a later version's map", 20215, withRecord([](QDataStream&) {}), "map0"},
        {"a map with an entry this version does not know", 20214, unknownEntry, "map0.unreadable-entry-"},
    };
    for (const Kept& c : kept) {
        SCOPED_TRACE(c.what);
        for (const QString& old : namesStarting(userPath(QString()), "map")) {
            QFile::remove(userPath(old));
        }
        writeFramedFile(userPath("map0"), c.version, {salt, keyRecord, c.record});
        const QByteArray written = readAll(userPath("map0"));
        EXPECT_EQ(reread(), ReadMapFailed);
        EXPECT_FALSE(isMapKept());
        // The new draft forces the run to write its map, the moment at which the kept file could
        // be overwritten.
        writePeerInputText("u2", {"new", QString(), false});
        ASSERT_TRUE(QTest::qWaitFor([] { return !userMap().changed; }, 20000));
        EXPECT_EQ(reread(), ReadMapDone);
        EXPECT_EQ(readPeerInputText("u2").text, "new");
        const QStringList keptCopies = namesStarting(userPath(QString()), c.keptAs);
        ASSERT_EQ(keptCopies.size(), 1) << qPrintable(namesStarting(userPath(QString()), "map").join(' '));
        EXPECT_EQ(readAll(userPath(keptCopies.first())), written);
        // The run's map does not list this draft, but the kept map still points to its file.
        EXPECT_TRUE(fileExists(toFilePart(draft), FileOption::User | FileOption::Safe));
    }

    // An entry that says how long it is is skipped.
    for (const QString& old : namesStarting(userPath(QString()), "map")) {
        QFile::remove(userPath(old));
    }
    writeFramedFile(userPath("map0"), 20214, {salt, keyRecord, skippableEntry});
    ASSERT_EQ(reread(), ReadMapDone);
    EXPECT_EQ(readPeerInputText("u1").text, "hello");

    // Only a record that fails its decipher check is damage: set aside,
    // and a fresh map takes its place.
    QFile::remove(userPath("map0"));
    writeFramedFile(userPath("map0"), 20214, {salt, keyRecord, undecipherable});
    const QByteArray damaged = readAll(userPath("map0"));
    EXPECT_EQ(reread(), ReadMapFailed);
    EXPECT_FALSE(isMapKept());
    // Damage gets a fixed name, while an unknown entry gets one with a varying end.
    EXPECT_EQ(readAll(userPath("map0.damaged")), damaged);
    EXPECT_EQ(reread(), ReadMapDone);
    Q_UNUSED(original);
}

TEST_F(MapFileTest, WrongPasscodeChangesNothing) {
    ASSERT_EQ(readMap(QByteArray()), ReadMapFailed);
    const QByteArray local = localKey().bytes();
    const QByteArray file = readAll(userPath("map0"));
    // A wrong passcode must not count as an unreadable map, which would be replaced. Key and file
    // stay as they were, and the right passcode still opens them.
    EXPECT_EQ(readMap("wrong"), ReadMapPassNeeded);
    EXPECT_EQ(localKey().bytes(), local);
    EXPECT_EQ(readAll(userPath("map0")), file);
    EXPECT_EQ(readMap(QByteArray()), ReadMapDone);
}

TEST_F(MapFileTest, SoonRequestsGatherIntoOneWriteAndFastCutsTheWait) {
    ASSERT_EQ(readMap(QByteArray()), ReadMapFailed);
    const QString first = mapCopy(Local::userBasePath());
    // The checks ride on timers of their own: timers fire in the order they
    // are due, however late a busy machine runs them, where a fixed wait
    // followed by a look can overshoot the second the write waits for.
    QString at700ms;
    std::optional<bool> changedWhenARestartedWaitWouldEnd;
    std::optional<bool> changedHalfASecondIn;
    QObject checks;  // ends the timers with the values they write
    userMap().changed = true;
    // Due at 700 ms, before the second is up, so the first copy must still be the one on disk.
    QTimer::singleShot(700, &checks, [&] { at700ms = mapCopy(Local::userBasePath()); });
    writeMap(WriteMapSoon);
    writeMap(WriteMapSoon);
    QTest::qWait(400);
    // Armed just before the third request, so it is due at about 1400 ms. If the wait runs from
    // the first request, the write at 1000 ms is done by then; had the third request started it
    // again, the write would come after this check and the flag would still be set.
    QTimer::singleShot(1000, &checks, [&] { changedWhenARestartedWaitWouldEnd = userMap().changed; });
    writeMap(WriteMapSoon);
    ASSERT_TRUE(QTest::qWaitFor([] { return !userMap().changed; }, 20000));
    const QString second = mapCopy(Local::userBasePath());
    EXPECT_NE(second, first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedWhenARestartedWaitWouldEnd.has_value(); }, 20000));
    EXPECT_FALSE(*changedWhenARestartedWaitWouldEnd) << "a later request started the wait again";
    EXPECT_EQ(at700ms, first) << "written before its second was up";
    // Waits longer than another full second: a leftover request would write again and switch the
    // copy back.
    QTest::qWait(1200);
    EXPECT_EQ(mapCopy(Local::userBasePath()), second);

    userMap().changed = true;
    // At 500 ms a request for "soon" would still be waiting, so a cleared flag shows that the fast
    // one shortened a wait already begun.
    QTimer::singleShot(500, &checks, [&] { changedHalfASecondIn = userMap().changed; });
    writeMap(WriteMapSoon);
    writeMap(WriteMapFast);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changedHalfASecondIn.has_value(); }, 20000));
    EXPECT_FALSE(*changedHalfASecondIn);
}

TEST_F(MapFileTest, FailedWriteKeepsTheChangesAndRetries) {
    ASSERT_EQ(readMap(QByteArray()), ReadMapFailed);
    const QByteArray previous = readAll(userPath("map0"));
    {
        // The limit holds until the end of the block. A map cannot fit into 64 bytes, as its salt
        // and key record alone take 32 + 288, so the write fails.
        FileSizeLimit full(64);
        setServerChoice("kept");
    }
    EXPECT_TRUE(userMap().changed);
    EXPECT_EQ(readAll(userPath("map0")), previous);

    // The retry a second later lands on a working disk.
    EXPECT_TRUE(QTest::qWaitFor([] { return !userMap().changed; }, 3000));
    EXPECT_EQ(reread(), ReadMapDone);
    EXPECT_EQ(serverChoice(), "kept");
}

TEST_F(MapFileTest, ChangesBeforeTheUserFolderIsKnownWaitForTheFirstRead) {
    LogCapture log;
    setServerChoice("early");
    EXPECT_TRUE(log.contains("_userBasePath is empty in writeMap()"));
    EXPECT_TRUE(userMap().changed);
    // No timer is left to write the change later; it stays in memory with the flag set until the
    // first read.
    EXPECT_FALSE(mapWriteManager()->isPending());

    // No map on disk yet: the fresh map written at the first read keeps it.
    ASSERT_EQ(readMap(QByteArray()), ReadMapFailed);
    EXPECT_EQ(reread(), ReadMapDone);
    EXPECT_EQ(serverChoice(), "early");
}

TEST_F(MapFileTest, LogoutResetWritesAnEmptiedMapUnderNewKeys) {
    ASSERT_EQ(readMap(QByteArray()), ReadMapFailed);
    // The value 77 shows what a logout keeps, the draft below what it drops.
    userMap().backgroundKey = 77;
    writePeerInputText("u1", {"draft", QString(), false});
    const FileKey draftKey = userMap().draftsMap.value("u1");
    ASSERT_NE(draftKey, 0u);
    const QByteArray oldKey = localKey().bytes();
    finish();
    // Files enciphered under the old key can no longer be read, so the draft has to leave the map
    // and the disk along with it.
    EXPECT_NE(localKey().bytes(), oldKey);
    EXPECT_TRUE(userMap().draftsMap.isEmpty());
    EXPECT_EQ(reread(), ReadMapDone);
    EXPECT_EQ(userMap().backgroundKey, 77u);
    EXPECT_TRUE(userMap().draftsMap.isEmpty());
    FileReadDescriptor file;
    EXPECT_FALSE(readEncryptedFile(file, draftKey, FileOption::User | FileOption::Safe));
    // The draft's file went with its key, not left behind unreachable.
    EXPECT_FALSE(fileExists(toFilePart(draftKey), FileOption::User | FileOption::Safe));
}

TEST_F(MapFileTest, StopWritesAPendingMap) {
    ASSERT_EQ(readMap(QByteArray()), ReadMapFailed);
    // Set directly, because setServerChoice() would bring about a write of its own.
    userMap().serverChoice = "at exit";
    userMap().changed = true;
    writeMap(WriteMapSoon);
    // The request above would wait for its timer, which may never fire once the program ends, so
    // stop() has to write the map itself.
    stop();
    EXPECT_FALSE(userMap().changed);
    // Sets the base folder again after stop(), before the map is read from it.
    readSettings(dir_.path() + "/");
    EXPECT_EQ(reread(), ReadMapDone);
    EXPECT_EQ(serverChoice(), "at exit");
}
