#include "storage/settingsfile.h"

#include "core/logs.h"

#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/filewritedescriptor.h"
#include "storage/keyedfiles.h"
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

QByteArray settingsSalt;
qint32 settingsVersionRead = 0;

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
    QDir().mkpath(basePath());

    settingsSalt.clear();
    FileReadDescriptor file;
    if (!readFile(file, QStringLiteral("settings"), FileOption::Safe)) {
        writeSettings();
        return;
    }
    LOG_INFO(QStringLiteral("App Info: reading settings.."));
    QByteArray salt, stored;
    file.stream >> salt >> stored;
    if (!checkStreamStatus(file.stream)) {
        writeSettings();
        return;
    }
    if (salt.size() != kSaltSize) {
        LOG_WARNING(QStringLiteral("App Error: bad salt in settings file, size: %1").arg(salt.size()));
        writeSettings();
        return;
    }
    createLocalKey(QByteArray(), salt, &settingsKey());
    EncryptedDescriptor record;
    if (!decryptLocal(record, stored, settingsKey())) {
        LOG_WARNING(QStringLiteral("App Error: could not decrypt settings from settings file, maybe bad passcode.."));
        writeSettings();
        return;
    }
    LOG_INFO(QStringLiteral("App Info: reading encrypted settings.."));
    if (!readBlocks(record.stream, file.version)) {
        writeSettings();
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
    if (basePath().isEmpty()) {
        LOG_WARNING(QStringLiteral("App Error: _basePath is empty in writeSettings()"));
        return false;
    }
    QDir().mkpath(basePath());
    FileWriteDescriptor file(QStringLiteral("settings"), FileOption::Safe);
    if (settingsSalt.isEmpty() || !settingsKey().created()) {
        settingsSalt = randomBytes(kSaltSize);
        createLocalKey(QByteArray(), settingsSalt, &settingsKey());
    }
    file.writeData(settingsSalt);
    return writeRecord(file, &writeMachineSettingBlocks, settingsKey());
}

void readUserSettings() {
    FileReadDescriptor file;
    if (!readEncryptedFile(file, userMap().userSettingsKey, kUserSafe)) {
        writeUserSettings();
        return;
    }
    LOG_INFO(QStringLiteral("App Info: reading encrypted user settings.."));
    if (!readBlocks(file.stream, file.version)) {
        writeUserSettings();
    }
}

bool writeUserSettings() {
    UserMap& map = userMap();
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
