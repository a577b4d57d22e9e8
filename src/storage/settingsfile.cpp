#include "storage/settingsfile.h"

#include "core/logs.h"
#include "core/private_paths.h"

#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/filewritedescriptor.h"
#include "storage/keyedfiles.h"
#include "storage/keyedrecord.h"
#include "storage/localkeys.h"
#include "storage/localstorage.h"
#include "storage/mapfile.h"
#include "storage/randombytes.h"
#include "storage/settingsblocks.h"
#include "storage/settingsvalues.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"

#include <QBuffer>
#include <QDir>

namespace Local {
namespace {

constexpr int kSaltSize = 32;
constexpr FileOptions kUserSafe = FileOption::User | FileOption::Safe;

const QString kSettingsName = QStringLiteral("settings");

QByteArray settingsSalt;
qint32 settingsVersionRead = 0;
// "settings", or this version's own file beside a later version's.
QString settingsName = kSettingsName;
// Set when a file is there but cannot be read for now (an I/O error): it is
// then never written over in this run.
bool settingsKept = false;
bool userSettingsKept = false;

// A settings file that did not read: a damaged one is set aside and the
// defaults take its place; a later version's stays as it is, for that
// version, and this version's is written beside it.
void afterUnreadSettings(FileReadStatus status) {
    if (status == FileReadStatus::Damaged) {
        setAsideDamaged(settingsName, FileOption::Safe);
    }
    if (status == FileReadStatus::Newer && settingsName == kSettingsName) {
        settingsName = besideLaterVersion(kSettingsName);
        LOG_WARNING(QStringLiteral("App Info: the settings file is a later version's and stays as it is; "
                                   "this version's settings are kept beside it as '%1'").arg(settingsName));
        status = FileReadStatus::Absent;
    }
    if (status == FileReadStatus::Absent || status == FileReadStatus::Damaged) {
        writeSettings();
        return;
    }
    LOG_WARNING(QStringLiteral("App Error: the settings file could not be read, it is kept and not written"));
    settingsKept = true;
}

// A settings file whole under its checksum that this version cannot read:
// it is set aside under a name that says when and why, and the values read
// so far are written in its place.
void afterUnknownSettings(const QString& why) {
    setAsideUnreadable(settingsName, FileOption::Safe, why);
    writeSettings();
}

// Applies blocks until the record ends; false at the first bad one.
bool readBlocks(QDataStream& stream, qint32 fileVersion) {
    while (!stream.atEnd()) {
        quint32 blockId = 0;
        stream >> blockId;
        if (!checkStreamStatus(stream) || !readSettingBlock(blockId, stream, fileVersion)) {
            return false;
        }
    }
    return true;
}

bool writeRecord(FileWriteDescriptor& file, void (*writeBlocks)(QDataStream&), const AuthKey& key) {
    EncryptedDescriptor record(512);
    writeBlocks(record.stream);
    return file.writeEncrypted(record, key) && file.finish();
}

}  // namespace

qint32 oldSettingsVersion() {
    return settingsVersionRead;
}

void readSettings(const QString& workingDirPath) {
    start();
    setWorkingDir(workingDirPath);
    setBasePath(workingDir() + QStringLiteral("kdata/"));
    PrivatePaths::makeFolder(basePath());

    settingsSalt.clear();
    settingsKept = false;
    const QString beside = besideLaterVersion(kSettingsName);
    settingsName = fileExists(beside, FileOption::Safe) ? beside : kSettingsName;
    FileReadDescriptor file;
    if (!readFile(file, settingsName, FileOption::Safe)) {
        afterUnreadSettings(file.status);
        return;
    }
    LOG_INFO(QStringLiteral("App Info: reading settings.."));
    QByteArray salt, stored;
    file.stream >> salt >> stored;
    // The checksum holds, so the layout is one this version does not know.
    if (!checkStreamStatus(file.stream)) {
        afterUnknownSettings(QStringLiteral("layout"));
        return;
    }
    if (salt.size() != kSaltSize) {
        LOG_WARNING(QStringLiteral("App Error: bad salt in settings file, size: %1").arg(salt.size()));
        afterUnknownSettings(QStringLiteral("salt"));
        return;
    }
    createLocalKey(QByteArray(), salt, &settingsKey());
    EncryptedDescriptor record;
    if (!decryptLocal(record, stored, settingsKey())) {
        LOG_WARNING(QStringLiteral("App Error: could not decrypt settings from settings file, maybe bad passcode.."));
        afterUnreadSettings(FileReadStatus::Damaged);
        return;
    }
    LOG_INFO(QStringLiteral("App Info: reading encrypted settings.."));
    if (!readBlocks(record.stream, file.version)) {
        afterUnknownSettings(QStringLiteral("block"));
        return;
    }
    settingsVersionRead = file.version;
    settingsSalt = salt;
    if (settings().updateSerial.isEmpty()) {
        settings().updateSerial = QStringLiteral("Release");
        writeSettings();
    }
}

bool writeSettings() {
    if (settingsKept) {
        LOG_WARNING(QStringLiteral("App Info: the settings file that could not be read is not written over"));
        return false;
    }
    if (basePath().isEmpty()) {
        LOG_WARNING(QStringLiteral("App Error: _basePath is empty in writeSettings()"));
        return false;
    }
    PrivatePaths::makeFolder(basePath());
    FileWriteDescriptor file(settingsName, FileOption::Safe);
    if (settingsSalt.isEmpty() || !settingsKey().created()) {
        settingsSalt = randomBytes(kSaltSize);
        createLocalKey(QByteArray(), settingsSalt, &settingsKey());
    }
    file.writeData(settingsSalt);
    return writeRecord(file, &writeMachineSettingBlocks, settingsKey());
}

void readUserSettings() {
    UserMap& map = userMap();
    userSettingsKept = false;
    FileReadDescriptor file;
    if (!readEncryptedFile(file, map.userSettingsKey, kUserSafe)) {
        if (!map.userSettingsKey || releaseUnreadKey(map.userSettingsKey, file.status)) {
            map.userSettingsKey = 0;
            writeUserSettings();
        } else {
            LOG_WARNING(QStringLiteral("App Error: the user settings could not be read, they are kept and not written"));
            userSettingsKept = true;
        }
        return;
    }
    LOG_INFO(QStringLiteral("App Info: reading encrypted user settings.."));
    if (!readBlocks(file.stream, file.version)) {
        // Set aside: its key's names then hold the values read so far.
        setAsideUnreadable(toFilePart(map.userSettingsKey), kUserSafe, QStringLiteral("block"));
        writeUserSettings();
    }
}

bool writeUserSettings() {
    UserMap& map = userMap();
    if (userSettingsKept) {
        return false;
    }
    if (!map.userSettingsKey) {
        map.userSettingsKey = genKey(kUserSafe);
        if (!map.userSettingsKey) {
            return false;
        }
        map.changed = true;
        writeMap(WriteMapFast);
    }
    FileWriteDescriptor file(map.userSettingsKey, kUserSafe);
    return writeRecord(file, &writeUserSettingBlocks, localKey());
}

}  // namespace Local
