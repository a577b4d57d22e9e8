#pragma once

#include "style/sprite_rect.h"
#include "style/style_color.h"
#include "style/style_font.h"

#include <vector>

// Every colour, font and sprite that the style tables give a value for,
// named "constant" or "record.field". Lets tools and checks walk the tables
// without knowing each constant; the widgets read the constants themselves.

struct StyleColorEntry {
    const char *name;
    const StyleColor *color;
};

struct StyleFontEntry {
    const char *name;
    const StyleFont *font;
    int size; // at 100 %
    int flags;
};

struct StyleSpriteEntry {
    const char *name;
    const SpriteRect *rect;
    int x, y, width, height; // in the 100 % sheet
};

const std::vector<StyleColorEntry> &styleColorCatalog();
const std::vector<StyleFontEntry> &styleFontCatalog();
const std::vector<StyleSpriteEntry> &styleSpriteCatalog();
