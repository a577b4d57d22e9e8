#pragma once

#include "storage/settingsvalues.h"

#include <QImage>
#include <functional>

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
};

StorageHooks& hooks();

}  // namespace Local
