/*
 * Checks how settings reach the disk and come back, both the machine-wide file, named settings0 or
 * settings1, and the user's values, stored under a key from the user map. Block tests pass the
 * bytes of one block straight to readSettingBlock. File tests save with writeSettings or forge a
 * file, clear the memory and read again, so that what they see came from disk. For files that
 * cannot be read, they also compare bytes to show that nothing was lost.
 */
#include "storage_fixture.h"

#include "storage/authkey.h"
#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/framedformat.h"
#include "storage/localkeys.h"
#include "storage/randombytes.h"
#include "storage/settingsblocks.h"
#include "storage/settingsfile.h"
#include "storage/mapfile.h"
#include "storage/settingsvalues.h"
#include "storage/storagehooks.h"
#include "storage/usermap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

using namespace Local;

namespace {

// A settings file whose record holds the blocks written by content.
void writeSettingsFile(const QString& path, const std::function<void(QDataStream&)>& content) {
    // The salt goes into the file in clear, ahead of the enciphered record, because a reader needs
    // it to derive the same key.
    const QByteArray salt = randomBytes(32);
    AuthKey key;
    ASSERT_TRUE(createLocalKey(QByteArray(), salt, &key));
    EncryptedDescriptor record(128);
    content(record.stream);
    QByteArray stored;
    ASSERT_TRUE(prepareEncrypted(record, key, &stored));
    writeFramedFile(path, 20214, {salt, stored});
}

// True only if the block was accepted and its bytes were used up exactly. Blocks follow one
// another without a length, so a reader that took too few or too many bytes would misread the next
// block's id. Both streams need the same Qt version, as the encoding of some types depends on it;
// the version argument is that of the settings file instead.
bool applyBlock(quint32 id, const std::function<void(QDataStream&)>& values, qint32 version = 20214) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_1);
    values(out);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_1);
    return readSettingBlock(id, in, version) && in.atEnd();
}

}  // namespace

using SettingsFileTest = LocalStorageTest;

TEST_F(SettingsFileTest, AbsentFileIsCreatedWithDefaults) {
    ASSERT_TRUE(QFile::exists(dataPath("settings0")));
    // SetUp has already created the file. Both values are spoiled in memory, so the defaults seen
    // after the read must have come from disk.
    settings().updateSerial.clear();
    settings().autoUpdate = false;
    readSettings(dir_.path() + "/");
    EXPECT_EQ(settings().updateSerial, "Release");
    EXPECT_TRUE(settings().autoUpdate);

    FileReadDescriptor file;
    ASSERT_TRUE(readFile(file, "settings", FileOption::Safe));
    QByteArray salt, record;
    file.stream >> salt >> record;
    EXPECT_EQ(salt.size(), 32);
    // The frame holds the salt and one enciphered record, with nothing after them.
    EXPECT_TRUE(file.stream.atEnd());
}

TEST_F(SettingsFileTest, MachineAndUserValuesRoundTrip) {
    SettingsValues& s = settings();
    s.autoStart = true;
    s.sendToMenu = true;
    s.autoUpdate = false;
    s.updateCheckTime = 1700000000;
    s.configScale = 3;
    s.languageId = 1;
    s.languageFile = "/tmp/lang.strings";
    s.updateSerial = "Beta";
    s.windowPosition = {10, 20, 800, 600, 12345, 1};
    s.voteWindowSize = {300, 400, true};
    s.topArticleWindowGeometry = {1, 2, 3, 4, true, false};
    s.workspaceWindowGeometry = {5, 6, 7, 8, true, true};
    // A copy is needed because s refers to the global settings: resetMemory assigns to that same
    // object, and readSettings then fills it.
    const SettingsValues written = s;
    ASSERT_TRUE(writeSettings());
    resetMemory();
    readSettings(dir_.path() + "/");
    EXPECT_TRUE(s.autoStart && s.sendToMenu && !s.autoUpdate);
    EXPECT_EQ(s.updateCheckTime, written.updateCheckTime);
    EXPECT_EQ(s.configScale, 3);
    // The test never sets interfaceScale; it follows from the stored configScale of 3.
    EXPECT_EQ(s.interfaceScale, 3);
    EXPECT_EQ(s.languageId, 1);
    EXPECT_EQ(s.languageFile, written.languageFile);
    EXPECT_EQ(s.updateSerial, "Beta");
    EXPECT_EQ(s.windowPosition, written.windowPosition);
    EXPECT_EQ(s.voteWindowSize, written.voteWindowSize);
    EXPECT_EQ(s.topArticleWindowGeometry, written.topArticleWindowGeometry);
    EXPECT_EQ(s.workspaceWindowGeometry, written.workspaceWindowGeometry);
    // The one geometry left unset must stay at its default, which would show if a window's block
    // were stored into the wrong field.
    EXPECT_EQ(s.browserWindowGeometry, WindowGeometry());
}

// A file this version cannot read stays, under a name that says when and
// why; the values read before the unknown block, and the run's changes, are
// written in its place and read back next time.
TEST_F(SettingsFileTest, AnUnknownBlockSetsTheFileAsideAndKeepsTheRunsChanges) {
    writeSettingsFile(dataPath("settings0"), [](QDataStream& stream) {
        // Block 6 is applied and sets autoStart. Reading ends at 999, since without a length there
        // is no telling where its values stop, so the 0 in block 12 is never applied and
        // autoUpdate keeps its default of true.
        stream << quint32(6) << qint32(1) << quint32(999) << qint32(0) << quint32(12) << qint32(0);
    });
    // With the second name gone, the forged settings0 is the only copy there is to read.
    QFile::remove(dataPath("settings1"));
    const QByteArray unknown = readAll(dataPath("settings0"));
    resetMemory();
    {
        LogCapture log;
        readSettings(dir_.path() + "/");
        EXPECT_TRUE(log.contains("unknown blockId in _readSetting: 999"));
        EXPECT_TRUE(log.contains("set aside as"));
    }
    EXPECT_TRUE(settings().autoStart);
    EXPECT_TRUE(settings().autoUpdate);
    const QStringList aside = QDir(dataPath(QString())).entryList({"settings0.unreadable-block-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(dataPath(aside.first())), unknown);

    settings().autoUpdate = false;
    ASSERT_TRUE(writeSettings());
    resetMemory();
    LogCapture log;
    readSettings(dir_.path() + "/");
    EXPECT_FALSE(log.contains("unknown blockId"));
    EXPECT_TRUE(settings().autoStart);
    EXPECT_FALSE(settings().autoUpdate);
    EXPECT_EQ(readAll(dataPath(aside.first())), unknown);
}

TEST_F(SettingsFileTest, DamagedFileIsSetAsideAndReplaced) {
    writeAll(dataPath("settings0"), "WQF$garbage");
    QFile::remove(dataPath("settings1"));
    // Set before the failing read: the replacement file is written from what memory holds, so this
    // true must come back after resetMemory.
    settings().autoStart = true;
    readSettings(dir_.path() + "/");
    EXPECT_EQ(readAll(dataPath("settings0.damaged")), "WQF$garbage");
    resetMemory();
    readSettings(dir_.path() + "/");
    EXPECT_TRUE(settings().autoStart);
}

TEST_F(SettingsFileTest, ALaterFileStaysAsItIsAndThisVersionsGoesBesideIt) {
    settings().autoStart = false;
    ASSERT_TRUE(writeSettings());
    // The file may stand under either name after a write, so the test takes whichever is there.
    const QString copy = QFile::exists(dataPath("settings0")) ? dataPath("settings0") : dataPath("settings1");
    const QByteArray ours = readAll(copy);
    // The same record under a later version's head.
    QByteArray later = ours;
    // The version follows the four bytes "WQF$" in little-endian order: f7 4e 00 00 is 0x4EF7 =
    // 20215, one above this version's 20214.
    later.replace(4, 4, fromHex("f74e0000"));
    later.chop(16);
    // The old 16-byte MD5 has been cut off, so size() - 8 is the payload's length. The sum covers
    // payload, length, version and "WQF$" in this order; without a fresh one the file would count
    // as damaged, not as later.
    later += QCryptographicHash::hash(later.mid(8) + littleEndian32(later.size() - 8) + fromHex("f74e0000") + "WQF$",
                                      QCryptographicHash::Md5);
    writeAll(copy, later);
    resetMemory();
    readSettings(dir_.path() + "/");
    settings().autoStart = true;
    EXPECT_TRUE(writeSettings());
    EXPECT_EQ(readAll(copy), later);
    // Read first next time, while the later version's copy stays.
    resetMemory();
    readSettings(dir_.path() + "/");
    EXPECT_TRUE(settings().autoStart);
    EXPECT_EQ(readAll(copy), later);
    EXPECT_TRUE(QFile::exists(dataPath("settings.v20214.0")) || QFile::exists(dataPath("settings.v20214.1")));
    // These copies have to go, or the next read would find this version's settings and never
    // depend on the unreadable copy.
    for (const char* beside : {"settings.v20214.0", "settings.v20214.1"}) {
        QFile::remove(dataPath(beside));
    }

    // A copy that cannot be read for now (no descriptor left, an I/O error;
    // here a folder in its place) is no reason to write defaults either.
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QDir().mkdir(copy));
    resetMemory();
    readSettings(dir_.path() + "/");
    // Writing has to fail as long as a copy exists that could not be read, because a new file of
    // defaults would take the place of settings that may be readable again later. The other name
    // must stay unused for the same reason.
    EXPECT_FALSE(writeSettings());
    EXPECT_TRUE(QFileInfo(copy).isDir());
    const QString other = copy.endsWith('0') ? dataPath("settings1") : dataPath("settings0");
    EXPECT_FALSE(QFile::exists(other));
}

TEST_F(SettingsFileTest, BlockValuesAreMappedNotRefused) {
    SettingsValues& s = settings();
    s.interfaceScale = 2;
    // 7 is kept in configScale as read but is not a scale that can be applied, so interfaceScale
    // stays 2. With retina on, a valid 3 gives an interfaceScale of 1.
    ASSERT_TRUE(applyBlock(22, [](QDataStream& o) { o << qint32(7); }));
    EXPECT_EQ(s.interfaceScale, 2);
    EXPECT_EQ(s.configScale, 7);
    s.retina = true;
    ASSERT_TRUE(applyBlock(22, [](QDataStream& o) { o << qint32(3); }));
    EXPECT_EQ(s.interfaceScale, 1);
    s.retina = false;

    // The volume is stored in millionths and limited to 0..1: 2500000 would be 2.5 and becomes
    // 1.0, -5 becomes 0.0, and 450000 gives 0.45.
    ASSERT_TRUE(applyBlock(41, [](QDataStream& o) { o << qint32(2500000); }));
    EXPECT_DOUBLE_EQ(s.songVolume, 1.0);
    ASSERT_TRUE(applyBlock(41, [](QDataStream& o) { o << qint32(-5); }));
    EXPECT_DOUBLE_EQ(s.songVolume, 0.0);
    ASSERT_TRUE(applyBlock(41, [](QDataStream& o) { o << qint32(450000); }));
    EXPECT_DOUBLE_EQ(s.songVolume, 0.45);

    s.languageId = 0;
    // An id of 5 is read past and leaves the language as it was, while -1 is accepted.
    ASSERT_TRUE(applyBlock(31, [](QDataStream& o) { o << qint32(5); }));
    EXPECT_EQ(s.languageId, 0);
    ASSERT_TRUE(applyBlock(31, [](QDataStream& o) { o << qint32(-1); }));
    EXPECT_EQ(s.languageId, -1);

    // For these fields a value past the last known choice falls back to 0 and the block still
    // succeeds, so one odd value does not cost the rest of the file. Each field has a case beyond
    // its range and one at its upper end.
    const struct { quint32 id; qint32 value; qint32 SettingsValues::*field; qint32 expected; } ints[] = {
        {17, 5, &SettingsValues::defaultAttach, 0}, {17, 1, &SettingsValues::defaultAttach, 1},
        {28, 3, &SettingsValues::notifyView, 0},    {28, 2, &SettingsValues::notifyView, 2},
        {69, 3, &SettingsValues::screenshotMode, 0}, {69, 2, &SettingsValues::screenshotMode, 2},
    };
    for (const auto& c : ints) {
        ASSERT_TRUE(applyBlock(c.id, [&](QDataStream& o) { o << c.value; }));
        EXPECT_EQ(s.*c.field, c.expected) << c.id << " " << c.value;
    }
    ASSERT_TRUE(applyBlock(6, [](QDataStream& o) { o << qint32(2); }));
    EXPECT_FALSE(s.autoStart);

    // The old recent-emoji list: a single regional letter becomes its flag.
    ASSERT_TRUE(applyBlock(24, [](QDataStream& o) {
        // Old codes pack a surrogate pair into 32 bits. 0xD83CDDEC is the regional letter G, and
        // it gains B (0xD83CDDE7) to make a 64-bit flag code; 0x263A is no such letter and is just
        // widened. J gains P in the same way below.
        o << QVector<QPair<quint32, quint16>>{{0xD83CDDECu, 3}, {0x263Au, 9}};
    }));
    EXPECT_EQ(s.recentEmojiPreload, (RecentEmojiList{{0xD83CDDECD83CDDE7ull, 3}, {0x263Aull, 9}}));
    EXPECT_EQ(convertOldEmojiCode(0xD83CDDEFu), 0xD83CDDEFD83CDDF5ull);

    // Legacy key block: read past, ignored.
    ASSERT_TRUE(applyBlock(0, [](QDataStream& o) {
        o << qint32(2);
        o.writeRawData(QByteArray(256, 'k').constData(), 256);
    }));
    // A block without its value must fail instead of passing for a zero.
    EXPECT_FALSE(applyBlock(6, [](QDataStream&) {}));
}

TEST_F(SettingsFileTest, TileBackgroundOfOldFilesNeedsABackground) {
    // At 8004 the block is read to its end but has no effect while no background is set; at 8005
    // the same bytes are taken as they stand.
    ASSERT_TRUE(applyBlock(33, [](QDataStream& o) { o << qint32(1); }, 8004));
    EXPECT_FALSE(settings().tileBackground);
    ASSERT_TRUE(applyBlock(33, [](QDataStream& o) { o << qint32(1); }, 8005));
    EXPECT_TRUE(settings().tileBackground);
}

TEST_F(SettingsFileTest, UserValuesRoundTripThroughTheirKeyedFile) {
    ASSERT_EQ(readMap(QByteArray()), ReadMapFailed);  // a first start
    SettingsValues& s = settings();
    s.autoLock = 600;
    s.desktopNotify = false;
    s.askDownloadPath = true;
    s.downloadPath = "/home/user/Downloads";
    s.songVolume = 0.25;
    s.dialogLastPath = "/tmp";
    s.emojiVariants = {{0x1F44Du, 0x1F44DD83CDFFBull}};
    s.recentStickerPreload = {{"sticker-1", 4}};
    ASSERT_TRUE(writeUserSettings());
    const FileKey key = userMap().userSettingsKey;
    ASSERT_NE(key, 0u);
    // Only the values are reset. resetMemory would also drop the user map, and with it the key
    // that readUserSettings needs to find the file.
    s = SettingsValues();
    hooks().buildRecentEmoji = [] { return RecentEmojiList{{0x2764ull, 7}}; };
    readUserSettings();
    EXPECT_EQ(s.autoLock, 600);
    EXPECT_FALSE(s.desktopNotify);
    EXPECT_TRUE(s.askDownloadPath);
    EXPECT_TRUE(s.downloadPath.isEmpty());  // not kept while asking each time
    EXPECT_DOUBLE_EQ(s.songVolume, 0.25);
    EXPECT_EQ(s.dialogLastPath, "/tmp");
    EXPECT_EQ(s.emojiVariants.value(0x1F44Du), 0x1F44DD83CDFFBull);
    EXPECT_EQ(s.recentStickerPreload, (RecentStickerList{{"sticker-1", 4}}));

    // An empty preload list writes the live one.
    s.recentEmojiPreload.clear();
    ASSERT_TRUE(writeUserSettings());
    readUserSettings();
    EXPECT_EQ(s.recentEmojiPreload, (RecentEmojiList{{0x2764ull, 7}}));
    // A second write goes to the same key; a new one each time would leave the earlier file
    // behind.
    EXPECT_EQ(userMap().userSettingsKey, key);
}
