/*
 * Stores the chat background as one enciphered record and replays it through the initBackground
 * hook. The record is the id, then the BMP bytes if there was a picture. readBackground decides by
 * the id alone whether to expect them, so any id but 0 and 21 must be written with a picture.
 */
#include "storage/backgroundfile.h"

#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/keyedfiles.h"
#include "storage/keyedrecord.h"
#include "storage/mapfile.h"
#include "storage/settingsvalues.h"
#include "storage/storagehooks.h"
#include "storage/storagepaths.h"
#include "storage/usermap.h"

#include <QBuffer>

namespace Local {
namespace {

constexpr FileOptions kUserSafe = FileOption::User | FileOption::Safe;
constexpr qint32 kDefaultBackground = 21;
constexpr qint32 kBackgroundIdVersion = 8005;

bool backgroundWasRead = false;

void applyBackground(qint32 id, const QImage& picture) {
    if (hooks().initBackground) {
        hooks().initBackground(id, picture);
    }
}

}  // namespace

bool writeBackground(qint32 id, const QImage& picture) {
    if (!isWorking(kUserSafe)) {
        return false;
    }
    QByteArray bmp;
    if (!picture.isNull()) {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "BMP")) {
            return false;
        }
    }
    // The 8 is the 4-byte id plus the 4-byte length that QDataStream puts before a QByteArray: a
    // 1000-byte BMP gives 1008.
    return writeKeyedRecord(&userMap().backgroundKey, qint64(bmp.size()) + 8, [&](QDataStream& stream) {
        stream << id;
        if (!bmp.isEmpty()) {
            stream << bmp;
        }
    });
}

bool readBackground() {
    if (backgroundWasRead || !isWorking(kUserSafe)) {
        return false;
    }
    // Set before the read, so a failed read is not tried again; a call made while storage does not
    // work returns earlier and leaves the flag alone.
    backgroundWasRead = true;
    UserMap& map = userMap();
    FileReadDescriptor file;
    if (!readEncryptedFile(file, map.backgroundKey, kUserSafe)) {
        if (releaseUnreadKey(map.backgroundKey, file.status)) {
            map.backgroundKey = 0;
            map.changed = true;
            writeMap(WriteMapSoon);
        }
        return false;
    }
    qint32 id = 0;
    file.stream >> id;
    if (!checkStreamStatus(file.stream)) {
        return false;
    }
    if (id != 0 && id != kDefaultBackground) {
        QByteArray bytes;
        file.stream >> bytes;
        QImage picture;
        if (!checkStreamStatus(file.stream) || !picture.loadFromData(bytes)) {
            return false;
        }
        applyBackground(id, picture);
        return true;
    }
    // From version 8005 on the id is passed as stored. In older files both 0 and 21 are applied as
    // 21, and 0 also turns tiling off.
    if (file.version >= kBackgroundIdVersion) {
        applyBackground(id, QImage());
    } else {
        if (id == 0) {
            settings().tileBackground = false;
        }
        applyBackground(kDefaultBackground, QImage());
    }
    return true;
}

}  // namespace Local
