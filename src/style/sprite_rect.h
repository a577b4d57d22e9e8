#pragma once

#include <QRect>

// Width of the sprite sheet in use (396 at 100 %); set by the style start-up.
extern int styleSpriteWidth;

// A rectangle of the sprite sheet of the current scale. Built from x, y,
// width and height; in right-to-left layout it is mirrored in a sheet of
// styleSpriteWidth, read at the time of construction.
class SpriteRect : public QRect {
public:
    SpriteRect() = default;
    SpriteRect(int x, int y, int width, int height);

    // The size it covers on the screen, in interface pixels: the sheet of a
    // retina screen holds each sprite at twice its size.
    int shownWidth() const;
    int shownHeight() const;
};

// The sprite at x, y, width, height of the 100 % sheet, each scaled by the
// style rule for the sheet of spriteScale.
SpriteRect scaleStyleSprite(int x, int y, int width, int height, int spriteScale);
