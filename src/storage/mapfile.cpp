/*
 * Loads the user's map with a passcode, decides under which name it is kept, and writes it back
 * whole. The keys are nested: passcode and salt make the pass key, which deciphers the local key,
 * which deciphers the map record. A read leaves its outcome in mapFault, unknownWhy, mapKept and
 * mapName, and the last two steer later writes. A read also sets the user folder, without which
 * nothing is written. Setters change the shared UserMap, mark it and call writeMap, which writes
 * at once or leaves it to the MapWriteManager's timer.
 */
#include "storage/mapfile.h"

#include "core/logs.h"
#include "core/private_paths.h"

#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/filewritedescriptor.h"
#include "storage/framedformat.h"
#include "storage/keyedfiles.h"
#include "storage/localkeys.h"
#include "storage/localstorageinternal.h"
#include "storage/mapentries.h"
#include "storage/mapwritemanager.h"
#include "storage/randombytes.h"
#include "storage/settingsfile.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"

#include <QDir>
#include <QElapsedTimer>

namespace Local {
namespace {

constexpr FileOptions kUserSafe = FileOption::User | FileOption::Safe;
constexpr int kSaltSize = 32;

const QString kMapName = QStringLiteral("map");

// Why the last read of the map failed. A missing or a damaged map is
// replaced by a fresh one (which makes new keys), and so is one whole under
// its checksum that this version cannot read, once set aside; a later
// version's stays as it is and this version's fresh one is kept beside it.
// One that cannot be read for now is kept, and no map is written while it is.
FileReadStatus mapFault = FileReadStatus::Done;
// Filled only by failUnknown. It tells an unknown layout from real damage, as mapFault is Damaged
// for both.
QString unknownWhy;
bool mapKept = false;
// "map", or this version's own map beside a later version's.
QString mapName = kMapName;

ReadMapState failRead(FileReadStatus why) {
    mapFault = why;
    return ReadMapFailed;
}

// Whole under its checksum, in a layout this version does not know.
ReadMapState failUnknown(const QString& why) {
    unknownWhy = why;
    return failRead(FileReadStatus::Damaged);
}

// New random local key, and a pass key from the empty passcode to hold it.
bool createMapKeys(UserMap* map) {
    // Random bytes stand in for a passcode here, so the local key does not depend on what the user
    // types and can stay the same under another pass key.
    if (!createLocalKey(randomBytes(AuthKey::kSize), randomBytes(kSaltSize), &localKey())) {
        return false;
    }
    const QByteArray salt = randomBytes(kSaltSize);
    if (!createLocalKey(QByteArray(), salt, &passKey())) {
        return false;
    }
    EncryptedDescriptor record(AuthKey::kSize);
    const QByteArray keyBytes = localKey().bytes();
    record.stream.writeRawData(keyBytes.constData(), keyBytes.size());
    QByteArray stored;
    if (!prepareEncrypted(record, passKey(), &stored)) {
        return false;
    }
    // Set only after every step has worked: a failure above leaves the fields as they were, and
    // the next write tries again.
    map->passKeySalt = salt;
    map->passKeyEncrypted = stored;
    return true;
}

bool writeMapNow() {
    UserMap& map = userMap();
    if (MapWriteManager* manager = mapWriteManager()) {
        // This write takes in whatever the pending one was waiting for.
        manager->cancel();
    }
    if (!map.changed) {
        return true;
    }
    if (mapKept) {
        LOG_WARNING(QStringLiteral("App Info: the map that could not be read is not written over"));
        return false;
    }
    if (userBasePath().isEmpty()) {
        LOG_ERROR(QStringLiteral("App Error: _userBasePath is empty in writeMap()"));
        return false;
    }
    PrivatePaths::makeFolder(userBasePath());
    // Keys are made only when there are none. A new local key over an existing one would leave
    // everything enciphered under the old one unreadable.
    if ((map.passKeySalt.isEmpty() || map.passKeyEncrypted.isEmpty()) && !createMapKeys(&map)) {
        LOG_WARNING(QStringLiteral("QNP Auth key is used in %1 without being created")
                                 .arg(QStringLiteral("write(..)")));
        return false;
    }
    FileWriteDescriptor file(mapName, kUserSafe);
    file.writeData(map.passKeySalt);
    file.writeData(map.passKeyEncrypted);
    EncryptedDescriptor record(1024);
    writeMapEntries(record.stream, map);
    if (!file.writeEncrypted(record, localKey()) || !file.finish()) {
        return false;
    }
    map.changed = false;
    return true;
}

}  // namespace

ReadMapState readMapInner(const QByteArray& passcode) {
    QElapsedTimer timer;
    timer.start();
    if (!basePath().isEmpty()) {
        setUserBasePath(basePath() + toFilePart(dataNameKey()) + QLatin1Char('/'));
        QString what;
        const PrivatePaths::FolderCheck check = PrivatePaths::checkFolder(userBasePath(), &what);
        // Reported as Unreadable so that readMap keeps the map and blocks writes into the refused
        // folder.
        if (check == PrivatePaths::FolderCheck::Refused) {
            LOG_ERROR(QStringLiteral("App Error: user folder refused: ") + what);
            return failRead(FileReadStatus::Unreadable);
        }
        if (check == PrivatePaths::FolderCheck::Repaired) {
            LOG_WARNING(QStringLiteral("App Info: user folder ") + what);
        }
    }

    mapFault = FileReadStatus::Done;
    unknownWhy.clear();
    const QString beside = besideLaterVersion(kMapName);
    // A map this version once put beside a later version's wins over "map", so its changes are
    // found again on the next start.
    mapName = fileExists(beside, kUserSafe) ? beside : kMapName;
    FileReadDescriptor file;
    if (!readFile(file, mapName, kUserSafe)) {
        return failRead(file.status);
    }
    LOG_INFO(QStringLiteral("App Info: reading map.."));
    // The file's checksum holds from here: a layout this version cannot read
    // is a later version's, not damage.
    QByteArray salt, keyRecord, mapRecord;
    file.stream >> salt >> keyRecord >> mapRecord;
    if (!checkStreamStatus(file.stream)) {
        return failUnknown(QStringLiteral("layout"));
    }
    if (salt.size() != kSaltSize) {
        LOG_WARNING(QStringLiteral("App Error: bad salt in map file, size: %1").arg(salt.size()));
        return failUnknown(QStringLiteral("salt"));
    }
    AuthKey candidatePassKey;
    createLocalKey(passcode, salt, &candidatePassKey);
    EncryptedDescriptor keyData;
    // A wrong passcode shows only here, as a pass key that does not decipher the record. The
    // shared keys and the UserMap are still untouched, so the caller can simply ask again.
    if (!decryptLocal(keyData, keyRecord, candidatePassKey)) {
        LOG_INFO(QStringLiteral("App Info: could not decrypt pass-protected key from map file, maybe bad password"));
        return ReadMapPassNeeded;
    }
    QByteArray keyBytes(AuthKey::kSize, Qt::Uninitialized);
    // The record must hold exactly the key's bytes, with nothing missing and nothing after them.
    if (keyData.stream.readRawData(keyBytes.data(), keyBytes.size()) != keyBytes.size() ||
        !keyData.stream.atEnd()) {
        LOG_WARNING(QStringLiteral("App Error: could not read pass-protected key from map file"));
        return failUnknown(QStringLiteral("key"));
    }
    passKey() = candidatePassKey;
    localKey().setKey(keyBytes);
    UserMap& map = userMap();
    // Set before the map record is deciphered: should that fail, the fresh map readMap writes
    // finds both fields filled and keeps these keys.
    map.passKeyEncrypted = keyRecord;
    map.passKeySalt = salt;

    EncryptedDescriptor record;
    if (!decryptLocal(record, mapRecord, localKey())) {
        LOG_WARNING(QStringLiteral("App Error: could not decrypt map."));
        return failRead(FileReadStatus::Damaged);
    }
    LOG_INFO(QStringLiteral("App Info: reading encrypted map.."));
    // Parsed into a separate UserMap, so that a record failing halfway leaves no partial entries
    // in the shared one.
    UserMap read;
    if (!readMapEntries(record.stream, &read)) {
        return failUnknown(QStringLiteral("entry"));
    }
    // The entries do not contain the key fields. Without this copy the next write would find them
    // empty and make new keys.
    read.passKeySalt = map.passKeySalt;
    read.passKeyEncrypted = map.passKeyEncrypted;
    map = read;
    // A map from before the framed format is marked as changed so that it is soon rewritten in the
    // current one.
    if (file.version < kFramedVersion) {
        map.changed = true;
        writeMap(WriteMapSoon);
    } else {
        map.changed = false;
    }
    readUserSettings();
    LOG_INFO(QStringLiteral("Map read time: %1").arg(timer.elapsed()));
    if (oldSettingsVersion() < kFramedVersion) {
        writeSettings();
    }
    return ReadMapDone;
}

// ReadMapFailed is returned even when a fresh map has just taken the old one's place, so it does
// not mean that there is no usable map.
ReadMapState readMap(const QByteArray& passcode) {
    mapKept = false;
    const ReadMapState result = readMapInner(passcode);
    if (result != ReadMapFailed) {
        return result;
    }
    // Only "map" itself can be sidestepped this way. If the map beside it is a later version's
    // too, the next branch keeps it and stops writing.
    if (mapFault == FileReadStatus::Newer && mapName == kMapName) {
        mapName = besideLaterVersion(kMapName);
        LOG_WARNING(QStringLiteral("App Info: the map is a later version's and stays as it is; "
                                   "this version's is kept beside it as '%1'").arg(mapName));
    } else if (mapFault == FileReadStatus::Newer || mapFault == FileReadStatus::Unreadable) {
        LOG_WARNING(QStringLiteral("App Error: the map could not be read, it is kept and not written in this run"));
        mapKept = true;
        return result;
    } else if (!unknownWhy.isEmpty()) {
        setAsideUnreadable(mapName, kUserSafe, unknownWhy);
    } else if (mapFault == FileReadStatus::Damaged) {
        setAsideDamaged(mapName, kUserSafe);
    }
    // A missing map comes straight here with nothing to set aside. The mark is needed because
    // writeMapNow skips an unchanged map.
    userMap().changed = true;
    writeMap(WriteMapNow);
    return result;
}

ReadMapState readMapToUnlock(const QByteArray& passcode) {
    mapKept = false;
    const ReadMapState result = readMapInner(passcode);
    if (result == ReadMapFailed) {
        LOG_WARNING(QStringLiteral("App Error: the map could not be read to unlock, it is kept and not written in this run"));
        mapKept = true;
    }
    return result;
}

bool isMapKept() { return mapKept; }

void writeMap(WriteMapMode mode) {
    if (mode != WriteMapNow) {
        // Without a manager nothing is scheduled, but the map stays marked and the next immediate
        // write includes the change.
        if (MapWriteManager* manager = mapWriteManager()) {
            manager->writeMap(mode == WriteMapFast);
        }
        return;
    }
    if (!writeMapNow()) {
        // Changes stay marked; a failed write is tried again shortly. Before
        // the user folder is known the write only logs: retrying could not
        // succeed until the map is read.
        if (MapWriteManager* manager = mapWriteManager();
            manager && userMap().changed && !userBasePath().isEmpty() && !mapKept) {
            manager->writeMap(false);
        }
    }
}

QString serverChoice() { return userMap().serverChoice; }

void setServerChoice(const QString& text) {
    UserMap& map = userMap();
    if (map.serverChoice != text) {
        map.serverChoice = text;
        map.changed = true;
        writeMap(WriteMapNow);
    }
}

QString serverSelection() { return userMap().serverSelection; }

// Without markChanged the new text stays in memory, and writeMap does nothing unless something
// else has marked the map; the next full write then stores it too.
void setServerSelection(const QString& text, bool markChanged) {
    UserMap& map = userMap();
    if (map.serverSelection != text) {
        map.serverSelection = text;
        if (markChanged) {
            map.changed = true;
        }
        writeMap(WriteMapNow);
    }
}

// Still available after the file has been rewritten without them, until another successful read
// replaces the UserMap.
QString legacyLoginAccount() { return userMap().legacyAccount; }
QString legacyLoginCredential() { return userMap().legacyCredential; }
QString legacyLoginMechanism() { return userMap().legacyMechanism; }

}  // namespace Local
