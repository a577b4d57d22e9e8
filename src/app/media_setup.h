#pragma once

#include "app/media_pictures_table.h"
#include "history/records/media_records.h"
#include "style/style_font.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The process-wide pictures the interface paints from: the sprite sheet, the
// individual pictures of the picture table, the rounded-corner sets and the
// monospace font. initMedia loads them once before the main window is
// built; deinitMedia releases them. GUI thread only.
namespace App {

// What the media set-up calls in subsystems beside it. Each is skipped
// while unset.
struct MediaHooks {
    // Starts the audio subsystem, and releases the notification sound.
    std::function<void()> audioInit;
    std::function<void()> audioRelease;
    // The media records drop their decoded pictures.
    std::function<void()> forgetMedia;
    // The records of the audio player's slots, read under the player's
    // lock; none without a player.
    std::function<PlayerHeldRecords()> playerRecords;
    // The main widget drops its scaled copy of the chat background and
    // stops its background timer; then the history and shared-media scroll
    // areas take the new scroll colours.
    std::function<void()> backgroundChanged;
};
MediaHooks& mediaHooks();

// A background of the background chooser, shown as a thumbnail.
struct WallPaper {
    qint32 id = 0;
    QPixmap thumb;
};
// Owned records of the chooser; the partial release empties the list.
std::vector<std::unique_ptr<WallPaper>>& wallPapers();

void initMedia();
// false empties the wallpaper list (before loading); true releases every
// picture (at exit). Both clear the chat histories.
void deinitMedia(bool full);

// When `chosen` is still empty and `candidate` is an installed family, the
// candidate becomes the chosen family.
void tryFontFamily(QString& chosen, const QString& candidate);
// Null until initMedia chose it.
const StyleFont& monofont();

// The slot's picture; null until loaded (a file that cannot be read gives a
// null pixmap, not a null slot).
const QPixmap* mediaPicture(MediaPicture slot);

// Forgets decoded media once the image cache has grown by 64 MiB since the
// last check or release.
void imageCacheSize();
// The same check against a given total.
void checkImageCacheSize(qint64 total);
qint64 recordedImageCacheSize();

}  // namespace App
