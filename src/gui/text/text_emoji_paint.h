#pragma once

#include "gui/text/emoji.h"

class QPainter;

// Draws an emoji's cell of the emoji sheet at its natural size with its
// top-left corner at (x, y); nothing while the sheet is not loaded.
void paintTextEmoji(QPainter &p, EmojiPtr emoji, int x, int y);
