#pragma once

#include <QImage>
#include <QPixmap>

#include <array>

// The pictures the toolkit paints from, filled by the application's media
// set-up (and by tests and the gallery from the program's resources). Until
// a slot is filled it holds a null picture and the widgets draw nothing from
// it.
struct GuiMedia {
    QPixmap sprite; // the sprite sheet of the current scale
    QPixmap checked, checkedGray, unchecked, uncheckedGray;
    QPixmap voteTypeSelected, voteTypeUnselected;
    // The emoji sheet named by emojiSheetName and the next larger one, for
    // the big emoji of the panel; cells as the emoji table addresses them.
    QPixmap emoji, emojiLarge;
    // White rounded corners (top-left, top-right, bottom-left, bottom-right),
    // premultiplied ARGB32, all of one size: the image cache multiplies
    // picture corners by their alpha.
    std::array<QImage, 4> cornerMasks;
};

GuiMedia &guiMedia();

// Fills every slot from the program's resources for the current scale: the
// sprite sheet in use, the "@2x" pictures on a high-density screen, and
// white corner masks of the style's round radius.
void loadGuiMediaFromResources();
