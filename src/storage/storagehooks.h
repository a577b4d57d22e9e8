#pragma once

#include "storage/cloudfilekey.h"
#include "storage/settingsvalues.h"
#include "storage/storedimage.h"

#include <QImage>
#include <functional>

class CloudFileCallBack;
class QPixmap;

// What local storage calls back into the application for. Every hook may be
// left empty; storage then does without it.
namespace Local {

struct StorageHooks {
    // The live recent-emoji and recent-sticker lists, written when the
    // preloaded lists are empty.
    std::function<RecentEmojiList()> buildRecentEmoji;
    std::function<RecentStickerList()> recentStickers;
    // True once the main window exists.
    std::function<bool()> mainWindowExists;
    // The desktop-notification setting was read (the tray menu follows it).
    std::function<void()> desktopNotifyRead;
    // Applies a stored chat background (id 21 is the default one).
    std::function<void(qint32 id, const QImage& picture)> initBackground;
    // The signed-in user's name; empty before sign-in.
    std::function<QString()> currentUsername;
    // This client's platform text ("desktop.win").
    std::function<QString()> platformString;
    // Uploads a local file to the object store in the background: (user,
    // path, option, text option, time-out in seconds, retries, key). The
    // outcome goes to the main widget's logs-sent slot. True when accepted.
    std::function<bool(const QString& user, const QString& path, int option, const QString& textOption,
                       int timeoutSeconds, int retries, const CloudFileKey& key)>
        uploadFilePath;
    // Hands the answer of a cached-picture load to the loader that asked
    // (GUI thread, only while it lives): the stored picture, or kind
    // unknownFileKind and no bytes when it is not cached; the format and the
    // pixmap only when the bytes decoded.
    std::function<void(CloudFileCallBack* loader, const StoredImage& image, const QByteArray& format,
                       const QPixmap& pixmap)>
        localLoaded;
};

StorageHooks& hooks();

}  // namespace Local
