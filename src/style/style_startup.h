#pragma once

#include <QString>

// Sets every style constant for the interface scale in force, or for a
// high-density screen: re-assigns the scale-dependent values from their
// 100 % values, picks the sprite sheet, registers the interface font family
// (index 0) and builds every colour and font. The application calls it once,
// after screenScale, configuredScale and retinaFlag are final and before any
// widget exists. Running it again rebuilds everything for the current facts.
void startStyles();

// The interface font family; every style font names it.
extern const char kStyleFontFamily[];

// The literals the start-up picks from: the paths of the scaled sprite
// sheets and the interface font family.
enum class StyleResource { Sprite125, Sprite150, Sprite200, FontFamily };
QString styleResourceLiteral(StyleResource resource);
