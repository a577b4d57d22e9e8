#include "style/sprite_rect.h"

#include "style/style_scaling.h"
#include "style/style_screen.h"

int styleSpriteWidth = 396;

SpriteRect::SpriteRect(int x, int y, int width, int height)
    : QRect(rtlFlag ? styleSpriteWidth - x - width : x, y, width, height) {
}

int SpriteRect::shownWidth() const {
    return width() / intRetinaFactor;
}

int SpriteRect::shownHeight() const {
    return height() / intRetinaFactor;
}

SpriteRect scaleStyleSprite(int x, int y, int width, int height, int spriteScale) {
    return SpriteRect(scaleStyleValue(x, spriteScale), scaleStyleValue(y, spriteScale),
                      scaleStyleValue(width, spriteScale), scaleStyleValue(height, spriteScale));
}
