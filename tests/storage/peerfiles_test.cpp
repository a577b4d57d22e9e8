/*
 * Exercises the files kept for a signed-in user in a temporary folder: drafts, cursors, the
 * background and recent hashtags. The tests write through the storage functions, then look both at
 * userMap(), which ties a peer or a kind of data to a file key, and at the file which that key
 * names. Files of older, later or broken formats are forged on disk and entered in the map by
 * hand. Where a value must be shown to come from disk, restart() drops the memory first.
 */
#include "storage_fixture.h"

#include "storage/backgroundfile.h"
#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/keyedfiles.h"
#include "storage/localstorage.h"
#include "storage/localkeys.h"
#include "storage/mapfile.h"
#include "storage/peerinputfiles.h"
#include "storage/recenthashtags.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "storage/storagehooks.h"
#include "storage/usermap.h"

#include <QFile>
#include <QTest>

using namespace Local;

namespace {

constexpr FileOptions kUserSafe = FileOption::User | FileOption::Safe;

// A keyed per-user file of an older format, enciphered under the local key.
void writeOldKeyedFile(const QString& path, qint32 version, const std::function<void(QDataStream&)>& content) {
    // localKey() must already hold a key here, which is why the fixture's SetUp runs readMap
    // before a test body. The version stands in the frame's head, outside the enciphered block, so
    // a reader can see it without the key.
    EncryptedDescriptor record(64);
    content(record.stream);
    QByteArray stored;
    ASSERT_TRUE(prepareEncrypted(record, localKey(), &stored));
    writeFramedFile(path, version, {stored});
}

}  // namespace

class PeerFilesTest : public LocalStorageTest {
protected:
    void SetUp() override {
        LocalStorageTest::SetUp();
        // A new folder has no map to read, so ReadMapFailed is the expected answer and not an
        // error of the test.
        ASSERT_EQ(readMap(QByteArray()), ReadMapFailed);
    }
    // Forget everything in memory and read the map again, as after a restart.
    void restart() {
        const QString working = dir_.path() + "/";
        stop();
        // With the map and both keys emptied, the ReadMapDone below can come only from files on
        // disk. Settings are read before the map, in the same order as in SetUp.
        resetMemory();
        readSettings(working);
        ASSERT_EQ(readMap(QByteArray()), ReadMapDone);
    }
};

TEST_F(PeerFilesTest, DraftIsHandedOutOncePerMapReadAndDeletedWhenEmpty) {
    writePeerInputText("u1", {"hello", "ref", true});
    const FileKey key = userMap().draftsMap.value("u1");
    ASSERT_NE(key, 0u);
    EXPECT_TRUE(fileExists(toFilePart(key), kUserSafe));
    // qWaitFor keeps processing events for up to 500 ms while it polls the flag. The draft's key
    // has to be in the saved map before restart() empties the one in memory.
    EXPECT_TRUE(QTest::qWaitFor([] { return !userMap().changed; }, 500));  // map written at once

    restart();
    const MessageDraft draft = readPeerInputText("u1");
    EXPECT_EQ(draft.text, "hello");
    EXPECT_EQ(draft.reference, "ref");
    EXPECT_TRUE(draft.flag);
    // An empty draft here means "already handed out", not "deleted"; the returned text alone does
    // not tell the two apart.
    EXPECT_TRUE(readPeerInputText("u1").text.isEmpty());
    // Handed out again, as it stands on disk now, when the holder let it go.
    writePeerInputText("u1", {"hello again", QString(), false});
    handOutPeerInputTextsAgain();
    EXPECT_EQ(readPeerInputText("u1").text, "hello again");
    EXPECT_TRUE(readPeerInputText("u1").text.isEmpty());

    // An empty draft removes both the file and the map entry, so the checks below rely on the key
    // copied at the start: the map can no longer supply it.
    writePeerInputText("u1", {});
    handOutPeerInputTextsAgain();
    EXPECT_TRUE(readPeerInputText("u1").text.isEmpty());
    EXPECT_FALSE(fileExists(toFilePart(key), kUserSafe));
    EXPECT_FALSE(userMap().draftsMap.contains("u1"));
}

TEST_F(PeerFilesTest, OldDraftFormatAndForeignPeerIds) {
    const FileKey key = 0x42;
    // This older record holds just the peer and the text. The missing reference and flag must come
    // back as empty and false instead of failing the read.
    writeOldKeyedFile(userPath(toFilePart(key) + "0"), 7020,
                      [](QDataStream& s) { s << QString("u1") << QString("old text"); });
    // The file was made without the storage functions, so its key and its not-yet-read mark are
    // entered by hand. Without the mark the draft would count as handed out.
    userMap().draftsMap.insert("u1", key);
    userMap().draftsNotReadMap.insert("u1");
    const MessageDraft draft = readPeerInputText("u1");
    EXPECT_EQ(draft.text, "old text");
    EXPECT_TRUE(draft.reference.isEmpty());
    EXPECT_FALSE(draft.flag);

    // A file that names another peer reads as no draft.
    userMap().draftsMap.insert("u2", key);
    userMap().draftsNotReadMap.insert("u2");
    EXPECT_TRUE(readPeerInputText("u2").text.isEmpty());

    // A later version's draft is kept: neither read, nor forgotten, nor
    // removed when the input is left empty.
    writeOldKeyedFile(userPath(toFilePart(key) + "0"), 20215,
                      [](QDataStream& s) { s << QString("u1") << QString("later text"); });
    const QByteArray later = readAll(userPath(toFilePart(key) + "0"));
    userMap().draftsNotReadMap.insert("u1");
    EXPECT_TRUE(readPeerInputText("u1").text.isEmpty());
    EXPECT_EQ(userMap().draftsMap.value("u1"), key);
    writePeerInputText("u1", {});
    EXPECT_EQ(userMap().draftsMap.value("u1"), key);
    writePeerInputText("u1", {"typed now", QString(), false});
    // Compared byte for byte: neither the empty draft nor the typed one has touched the later
    // version's file.
    EXPECT_EQ(readAll(userPath(toFilePart(key) + "0")), later);

    // A file that does not decipher is set aside and forgotten.
    writeAll(userPath(toFilePart(key) + "0"), "broken");
    userMap().draftsMap.insert("u1", key);
    userMap().draftsNotReadMap.insert("u1");
    EXPECT_TRUE(readPeerInputText("u1").text.isEmpty());
    EXPECT_FALSE(userMap().draftsMap.contains("u1"));
    EXPECT_FALSE(fileExists(toFilePart(key), kUserSafe));
    // Setting aside is a rename that keeps the content, so the unreadable bytes can still be
    // examined.
    EXPECT_EQ(readAll(userPath(toFilePart(key) + "0.damaged")), "broken");
}

TEST_F(PeerFilesTest, CursorRoundTripDefaultAndDeletion) {
    EXPECT_EQ(readPeerInputCursor("u1").scroll, 8388607);
    writePeerInputCursor("u1", {5, 2, 100});
    const MessageCursor cursor = readPeerInputCursor("u1");
    EXPECT_EQ(cursor.position, 5);
    EXPECT_EQ(cursor.anchor, 2);
    EXPECT_EQ(cursor.scroll, 100);
    const FileKey key = userMap().draftCursorsMap.value("u1");
    // An all-zero cursor counts as nothing to keep. Its scroll of 0 is therefore not read back:
    // the next read gives 8388607, the same as for a peer that never had a cursor.
    writePeerInputCursor("u1", {0, 0, 0});
    EXPECT_FALSE(fileExists(toFilePart(key), kUserSafe));
    EXPECT_FALSE(userMap().draftCursorsMap.contains("u1"));
    EXPECT_EQ(readPeerInputCursor("u1").scroll, 8388607);
}

TEST_F(PeerFilesTest, OldDefaultBackgroundTurnsTilingOff) {
    const FileKey key = 0x77;
    // A record of version 8004 with an id of 0 and no picture. It reaches the hook as id 21 with a
    // null image, and tiling, switched on below, must end up off.
    writeOldKeyedFile(userPath(toFilePart(key) + "0"), 8004, [](QDataStream& s) { s << qint32(0); });
    userMap().backgroundKey = key;
    settings().tileBackground = true;
    qint32 applied = -1;
    hooks().initBackground = [&applied](qint32 id, const QImage& picture) {
        applied = id;
        EXPECT_TRUE(picture.isNull());
    };
    EXPECT_TRUE(readBackground());
    EXPECT_EQ(applied, 21);
    EXPECT_FALSE(settings().tileBackground);
    EXPECT_FALSE(readBackground());  // once per process

    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(writeBackground(5, picture));
    // readBackground has had its one run, so the file is opened directly: an id, then the
    // picture's bytes. "BM" opens a BMP, which stores pixels without loss, so the colour can be
    // compared for equality.
    FileReadDescriptor file;
    ASSERT_TRUE(readEncryptedFile(file, userMap().backgroundKey, kUserSafe));
    qint32 id = 0;
    QByteArray bmp;
    file.stream >> id >> bmp;
    EXPECT_EQ(id, 5);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(QImage::fromData(bmp).pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(PeerFilesTest, HashtagsWithoutTextAreNeitherCountedNorWritten) {
    // An older program kept the closing white space: "b " and "b\n" read
    // back as one tag with both counts.
    recentHashtags() = {{"#a", 3}, {"", 9}, {"b ", 1}, {"b\n", 3}};
    recentHashtagsExtra() = {{"", 1}, {"#x", 2}};
    writeRecentHashtags();
    ASSERT_NE(userMap().recentHashtagsKey, 0u);
    restart();
    recentHashtags().clear();
    recentHashtagsExtra().clear();
    readRecentHashtags();
    // "b" gets 1 + 3 = 4 and so stands ahead of "#a" with 3, although it was written after it. The
    // 9 of the empty tag is added to nothing.
    EXPECT_EQ(recentHashtags(), (HashtagList{{"b", 4}, {"#a", 3}}));
    EXPECT_EQ(recentHashtagsExtra(), (HashtagList{{"#x", 2}}));

    const FileKey key = userMap().recentHashtagsKey;
    recentHashtags().clear();
    recentHashtagsExtra().clear();
    writeRecentHashtags();
    // A key of 0 stands for "no file": with both lists empty the file is deleted and the key given
    // up, instead of an empty record being stored.
    EXPECT_EQ(userMap().recentHashtagsKey, 0u);
    EXPECT_FALSE(fileExists(toFilePart(key), kUserSafe));
}

// What one account wrote is not offered to, nor written for, the account
// that signs in next in the same run.
TEST_F(PeerFilesTest, LogOutForgetsTheRecentHashtagsWithTheirFile) {
    recentHashtags() = {{"salary", 2}};
    recentHashtagsExtra() = {{"doctor", 1}};
    writeRecentHashtags();
    const FileKey key = userMap().recentHashtagsKey;
    ASSERT_NE(key, 0u);
    Local::finish();
    EXPECT_FALSE(fileExists(toFilePart(key), kUserSafe));
    EXPECT_TRUE(recentHashtags().isEmpty());
    EXPECT_TRUE(recentHashtagsExtra().isEmpty());
}

TEST(RecentHashtags, ABumpMovesTheTagUpPastEqualCountsAndKeepsSixtyFourAtMost) {
    HashtagList list;
    // Tags are trimmed before they are compared, so these two bumps give one "plan" with a count
    // of 2, and the blank one adds nothing.
    bumpRecentHashtag(list, "plan ");
    bumpRecentHashtag(list, "plan\n");
    bumpRecentHashtag(list, "  ");
    EXPECT_EQ(list, (HashtagList{{"plan", 2}}));
    bumpRecentHashtag(list, "trip");
    bumpRecentHashtag(list, "trip");
    // Equal counts: the bumped tag goes first.
    EXPECT_EQ(list, (HashtagList{{"trip", 2}, {"plan", 2}}));

    HashtagList full;
    for (int i = 0; i < 64; ++i) {
        // Counts run from 100 down to 37, so "new" with its 1 belongs at the end. The list is
        // full, so the last tag, "63", gives way to it and "62" keeps index 62.
        full.append({QString::number(i), quint16(100 - i)});
    }
    bumpRecentHashtag(full, "new");
    ASSERT_EQ(full.size(), 64);
    EXPECT_EQ(full.last(), (QPair<QString, quint16>("new", 1)));
    EXPECT_EQ(full[62].first, "62");

    // A count that has reached 16384 makes the bump halve the whole list, which keeps counts well
    // inside quint16. 7 becomes 3 by integer division, while 1 stays 1 instead of dropping to 0.
    // The order is left alone: "rare" stays ahead of "some".
    HashtagList halving = {{"busy", 16384}, {"rare", 1}, {"some", 7}};
    bumpRecentHashtag(halving, "busy");
    EXPECT_EQ(halving, (HashtagList{{"busy", 8192}, {"rare", 1}, {"some", 3}}));
}
