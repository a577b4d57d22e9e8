#pragma once

#include "storage/filekey.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

// The in-memory image of the per-user map: the keys of every keyed per-user
// file and the texts kept beside them. GUI thread only; whoever changes an
// entry sets changed and asks for a map write.
namespace Local {

using PeerFileKeys = QMap<QString, FileKey>;
// (key, size in bytes) of a cached picture.
using CachedImage = QPair<FileKey, qint32>;

struct UserMap {
    QByteArray passKeySalt;
    QByteArray passKeyEncrypted;

    // Legacy login record: read only so that it can be migrated.
    QString legacyAccount;
    QString legacyCredential;
    QString legacyMechanism;

    PeerFileKeys draftsMap;
    PeerFileKeys draftCursorsMap;
    QSet<QString> draftsNotReadMap;
    QMap<QPair<quint64, quint64>, CachedImage> imagesMap;
    FileKey legacyKey7 = 0;
    FileKey legacyKey11 = 0;
    FileKey backgroundKey = 0;
    FileKey userSettingsKey = 0;
    FileKey recentHashtagsKey = 0;
    QMap<QPair<QString, QString>, CachedImage> cloudImagesMap;
    qint64 cloudImagesSize = 0;
    QString serverChoice;
    QString serverSelection;

    bool changed = false;
};

UserMap& userMap();

}  // namespace Local
