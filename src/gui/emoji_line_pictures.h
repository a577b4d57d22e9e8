#pragma once

#include "gui/text/emoji.h"

#include <QPixmap>

// Pictures of one emoji centred in a line of a given height, for the text
// input fields' documents; made on first use and kept until the full media
// release. The picture is as wide as the emoji (no margin), since the text
// field's image box is the emoji size wide. GUI thread only.
namespace App {

// First code and second code (a flag) or skin-tone variant, or the first
// code alone.
quint64 emojiKey(EmojiPtr emoji);

const QPixmap& emojiLinePicture(EmojiPtr emoji, int lineHeight);
void clearEmojiLinePictures();

}  // namespace App
