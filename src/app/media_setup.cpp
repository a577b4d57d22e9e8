/*
 * Fills and empties the process-wide pictures, monospace font and corner images that painting code
 * reads. initMedia first runs the partial release, then loads the pictures still absent, so a
 * second call keeps those it has; after a full deinitMedia the next initMedia loads them again. A
 * table names the file and the way of loading for each picture. Separately, the image cache is
 * measured against a recorded size, and enough growth makes the media records drop their decoded
 * pictures.
 */
#include "app/media_setup.h"

#include "gui/emoji_line_pictures.h"
#include "app/screen_width.h"
#include "app/media_records.h"
#include "app/services.h"
#include "core/logs.h"
#include "gui/gui_media.h"
#include "gui/image.h"
#include "gui/text/emoji.h"
#include "gui/text/text_style.h"
#include "painting/round_rect.h"
#include "painting/scaled.h"
#include "style/style_aliases.h"
#include "style/style_constants.h"
#include "style/style_screen.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <array>

namespace App {
namespace {

constexpr int kPictureCount = int(MediaPicture::Count);
constexpr qint64 kImageCacheGrowth = 64LL * 1024 * 1024;

std::array<std::unique_ptr<QPixmap>, kPictureCount>& pictureSlots() {
    static std::array<std::unique_ptr<QPixmap>, kPictureCount> table;
    return table;
}

StyleFont& monofontSlot() {
    static StyleFont font;
    return font;
}

qint64 recordedCacheSize = 0;

QString artPath(const char* name, const char* suffix) {
    return QStringLiteral(":/gui/art/") + QLatin1String(name) + QLatin1String(suffix);
}

// The screen's picture: "@2x" with the pixel ratio on a high-density screen.
// Else at an interface scale above 100 % it is drawn from the "@2x" file,
// taken as it is at 200 % and scaled down from it below: a plain picture
// scaled up comes out blurred.
QPixmap scaledPicture(const char* name) {
    if (retinaFlag) {
        QPixmap pixmap(artPath(name, "@2x.png"));
        pixmap.setDevicePixelRatio(retinaFactor);
        return pixmap;
    }
    QPixmap pixmap(artPath(name, ".png"));
    // A missing plain file ends here with a null pixmap, even when an "@2x" file exists, since the
    // target width comes from the plain one.
    if (interfaceScale() == 1 || pixmap.isNull()) {
        return pixmap;
    }
    const int width = App::scaled(pixmap.width());
    // Drawn at one pixel per interface pixel, whatever its name says.
    QPixmap doubled(artPath(name, "@2x.png"));
    doubled.setDevicePixelRatio(1.);
    const QPixmap& source = doubled.isNull() ? pixmap : doubled;
    // For a 22 pixel picture with a scaled width of 33, the 44 pixel "@2x" file is reduced to 33;
    // with a scaled width of 44 it is returned untouched. Without an "@2x" file the plain picture
    // is scaled up instead.
    return source.width() == width ? source : source.scaledToWidth(width, Qt::SmoothTransformation);
}

QPixmap loadPicture(const MediaPictureFile& file) {
    switch (file.load) {
    case MediaLoad::Scaled:
        return scaledPicture(file.name);
    case MediaLoad::Circle: {
        QPixmap source(artPath(file.name, retinaFlag ? "@2x.png" : ".png"));
        source.setDevicePixelRatio(retinaFlag ? retinaFactor : 1.);
        const int size = int(appAvatarSize);
        QPixmap round = LocalImage(source, "PNG").pixCircled(size, size);
        round.setDevicePixelRatio(retinaFactor);
        return round;
    }
    case MediaLoad::Plain:
        return QPixmap(artPath(file.name, ".png"));
    case MediaLoad::Vote:
        return widenedForScreen(QPixmap(artPath(file.name, ".png")));
    }
    return QPixmap();
}

// The choice is made once per process: a full release leaves the font in place. baseFont must be
// ready, as its size is used.
void chooseMonofont() {
    if (!monofontSlot().isNull()) {
        return;
    }
    QString family;
    // The order is the preference: tryFontFamily does nothing once a family is chosen, so Menlo is
    // taken only when Consolas and Liberation Mono are both absent.
    for (const char* candidate : {"Consolas", "Liberation Mono", "Menlo", "Courier"}) {
        tryFontFamily(family, QString::fromLatin1(candidate));
    }
    if (family.isEmpty()) {
        family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    monofontSlot() = StyleFont(baseFont->size, family);
}

void loadSprite() {
    GuiMedia& media = guiMedia();
    if (!media.sprite.isNull()) {
        return;
    }
    media.sprite = QPixmap(styleSpritePath);
    if (retinaFlag) {
        media.sprite.setDevicePixelRatio(retinaFactor);
    }
}

// The sheet of the current scale and the next larger one.
void loadEmojiSheets() {
    buildEmojiTable();
    GuiMedia& media = guiMedia();
    const auto load = [](const QString& name) {
        QPixmap sheet(name);
        if (retinaFlag) {
            sheet.setDevicePixelRatio(retinaFactor);
        }
        return sheet;
    };
    if (media.emoji.isNull()) {
        media.emoji = load(emojiSheetName);
    }
    if (media.emojiLarge.isNull()) {
        // The index stops at the last sheet, so at the largest scale the larger sheet is that same
        // last one.
        media.emojiLarge = load(QString::fromLatin1(emojiSheetNames[qMin(emojiScaleIndex + 1, EmojiScaleCount - 1)]));
    }
}

// The toolkit reads its pictures from slots of its own.
void fillToolkitSlots() {
    GuiMedia& media = guiMedia();
    // Dereferences the slot unchecked, so the loop in initMedia must have filled the slots before
    // this runs.
    const auto take = [](MediaPicture slot) { return *pictureSlots()[int(slot)]; };
    media.checked = take(MediaPicture::checked_22);
    media.checkedGray = take(MediaPicture::checked_gray_22);
    media.unchecked = take(MediaPicture::unchecked_22);
    media.uncheckedGray = take(MediaPicture::unchecked_gray_22);
    media.voteTypeSelected = take(MediaPicture::vote_type_select);
    media.voteTypeUnselected = take(MediaPicture::vote_type_unselect);
}

struct CornerColors {
    const StyleColor* color;
    const StyleColor* shadow;
};

// Sets 1 to 27 of the corner table.
std::array<CornerColors, 27> cornerColors() {
    // Position decides the set number: entry i becomes set i + 1, so baseBlack is set 1 and
    // baseHoverBgColor set 27. An entry inserted or removed in the middle renumbers those after
    // it, so the repeated colours must stay.
    return {{{&baseBlack, nullptr},
             {&appServiceBg, nullptr},
             {&appServiceAltBg, nullptr},
             {&appMediaSelectOverlay, nullptr},
             {&historyMsgDateImgBg, nullptr},
             {&historyMsgDateImgBgSelected, nullptr},
             {&appHiderBoxBg, nullptr},
             {&appViewerPanelBg, nullptr},
             {&chatEmojiOverBg, nullptr},
             {&chatEmojiOverBg, nullptr},
             {&appCornerSet11Bg, nullptr},
             {&appCornerSet12Bg, nullptr},
             {&appCornerSet13Bg, nullptr},
             {&appCornerSet14Bg, nullptr},
             {&appCornerSet15Bg, nullptr},
             {&appCornerSet16Bg, nullptr},
             {&appCornerSet17Bg, nullptr},
             {&appCornerSet18Bg, nullptr},
             {&historyMsgInShadow, nullptr},
             {&historyMsgInShadowSelected, nullptr},
             {&historyMsgInBg, &historyMsgInShadow},
             {&historyMsgInBgSelected, &historyMsgInShadowSelected},
             {&appBubbleCornerBg, &historyMsgInShadow},
             {&historyMsgOutBg, &historyMsgOutShadow},
             {&historyMsgOutBgSelected, &historyMsgOutShadowSelected},
             {&appBubbleCornerBg, &historyMsgOutShadow},
             {&baseHoverBgColor, &historyMsgInShadow}}};
}

// Set 0 is the white one, and its corner images are also kept as premultiplied masks. Unlike the
// pictures, the sets are prepared again on each initMedia.
void prepareCornerTable() {
    const int radius = int(baseRoundRadius);
    CornerImages white;
    prepareCorners(0, radius, baseWhite, nullptr, &white);
    for (size_t i = 0; i < white.size(); ++i) {
        QImage corner = white[i].convertToFormat(QImage::Format_ARGB32_Premultiplied);
        corner.setDevicePixelRatio(retinaFactor);
        guiMedia().cornerMasks[i] = corner;
    }
    const auto sets = cornerColors();
    for (size_t i = 0; i < sets.size(); ++i) {
        prepareCorners(int(i) + 1, radius, *sets[i].color, sets[i].shadow);
    }
}

}  // namespace

MediaHooks& mediaHooks() {
    static MediaHooks hooks;
    return hooks;
}

std::vector<std::unique_ptr<WallPaper>>& wallPapers() {
    static std::vector<std::unique_ptr<WallPaper>> list;
    return list;
}

void tryFontFamily(QString& chosen, const QString& candidate) {
    if (!chosen.isEmpty()) {
        return;
    }
    // Qt substitutes another family for one that is not installed, and the resolved name then
    // differs from the candidate. Case is ignored, and the candidate's own spelling is kept.
    const QString resolved = QFontInfo(QFont(candidate)).family().trimmed();
    if (resolved.compare(candidate, Qt::CaseInsensitive) == 0) {
        chosen = candidate;
    }
}

const StyleFont& monofont() {
    return monofontSlot();
}

const QPixmap* mediaPicture(MediaPicture slot) {
    const int index = int(slot);
    return index >= 0 && index < kPictureCount ? pictureSlots()[index].get() : nullptr;
}

void initMedia() {
    LOG_INFO(QStringLiteral("init media"));
    deinitMedia(false);
    if (mediaHooks().audioInit) {
        mediaHooks().audioInit();
    }
    chooseMonofont();
    loadSprite();
    for (int i = 0; i < kPictureCount; ++i) {
        // A null pixmap counts as loaded, so an unreadable file is not tried again until a full
        // release empties the slot. The file table is read by slot number and must keep the order
        // of MediaPicture.
        if (!pictureSlots()[i]) {
            pictureSlots()[i] = std::make_unique<QPixmap>(loadPicture(kMediaPictureFiles[i]));
        }
    }
    fillToolkitSlots();
    loadEmojiSheets();
    prepareCornerTable();
}

void deinitMedia(bool full) {
    MediaHooks& hooks = mediaHooks();
    hoveredTextLink().reset();
    pressedTextLink().reset();
    clearHistories();
    if (full) {
        if (hooks.audioRelease) {
            hooks.audioRelease();
        }
        GuiMedia& media = guiMedia();
        // Also drops the sprite and emoji sheets; being null again is what makes their loaders
        // read them anew.
        media = GuiMedia();
        for (auto& slot : pictureSlots()) {
            slot.reset();
        }
        clearCorners();
        clearEmojiLinePictures();
        clearLocalImages();
    } else {
        wallPapers().clear();
    }
    // Measured after the release, so that growth is counted from what is left in the cache.
    recordedCacheSize = ::imageCacheSize();
}

void imageCacheSize() {
    // The global function returns the size; without the leading colons the name would find this
    // void function.
    checkImageCacheSize(::imageCacheSize());
}

void checkImageCacheSize(qint64 total) {
    // With 10 MiB recorded, a total of 74 MiB does nothing and one byte more triggers. The mark
    // then moves to the given total, measured before the records let go, even when no hook is set.
    // Smaller growths leave the mark alone and so add up.
    if (total > recordedCacheSize + kImageCacheGrowth) {
        LOG_INFO(QStringLiteral("image cache size %1").arg(total));
        if (mediaHooks().forgetMedia) {
            mediaHooks().forgetMedia();
        }
        recordedCacheSize = total;
    }
}

qint64 recordedImageCacheSize() {
    return recordedCacheSize;
}

}  // namespace App
