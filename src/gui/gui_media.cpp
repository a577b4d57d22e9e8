/*
 * Holds the toolkit's shared pictures in one object, made on first use, and fills them from the
 * program's resources. The loader uses the sprite path, pixel ratio and round radius in force when
 * it is called, so a later change of these needs another call.
 */
#include "gui/gui_media.h"

#include "painting/round_rect.h"
#include "style/style_aliases.h"
#include "style/style_constants.h"

GuiMedia &guiMedia() {
    static GuiMedia media;
    return media;
}

namespace {

QPixmap artPicture(const char *name) {
    const QString base = QStringLiteral(":/gui/art/") + QLatin1String(name);
    QPixmap result(retinaMode ? base + QStringLiteral("@2x.png") : base + QStringLiteral(".png"));
    // With a ratio of 2, a picture 44 pixels wide covers 22 logical pixels.
    result.setDevicePixelRatio(retinaFactor);
    return result;
}

} // namespace

void loadGuiMediaFromResources() {
    GuiMedia &media = guiMedia();
    media.sprite = QPixmap(styleSpritePath);
    media.sprite.setDevicePixelRatio(retinaFactor);
    media.checked = artPicture("checked_22");
    media.checkedGray = artPicture("checked_gray_22");
    media.unchecked = artPicture("unchecked_22");
    media.uncheckedGray = artPicture("unchecked_gray_22");
    media.voteTypeSelected = artPicture("vote_type_select");
    media.voteTypeUnselected = artPicture("vote_type_unselect");
    App::CornerImages masks;
    App::prepareCorners(0, int(baseRoundRadius), whiteColor, nullptr, &masks);
    for (size_t i = 0; i < 4; ++i) {
        media.cornerMasks[i] = masks[i];
    }
}
