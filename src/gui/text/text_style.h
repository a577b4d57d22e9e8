#pragma once

#include "gui/text/text_links.h"
#include "style/style_font.h"

struct FlatLabelStyle;

// Widths inside the text engine are 26.6 fixed-point numbers: pixels shifted
// left by 6.
using FixedWidth = qint32;
constexpr FixedWidth fixedFromPixels(int pixels) { return FixedWidth(pixels) * 64; }
constexpr int pixelsFloor(FixedWidth width) { return int(width >> 6); }
constexpr int pixelsCeil(FixedWidth width) { return int((width + 63) >> 6); }
constexpr FixedWidth FixedWidthMax = 0x7FFFFFFF;

// The program-wide text style that names link, code and selection colours
// and the link fonts. Rich texts install the default one when none is set.
const FlatLabelStyle &currentTextStyle();
void setCurrentTextStyle(const FlatLabelStyle *style);
void ensureTextStyle();

// The link under the mouse and the link the mouse went down on, kept by the
// widgets that track the mouse; painting compares block links with them.
TextLinkPtr &hoveredTextLink();
TextLinkPtr &pressedTextLink();

// The families of the semibold and monospace variants of a text font.
StyleFont semiboldFontOf(const StyleFont &font);
StyleFont monospaceFontOf(const StyleFont &font);
// A font with the given style flags of StyleFontFlag added.
StyleFont withFontFlags(StyleFont font, int flags);

// The box of an emoji in a line and its padding on each side, in pixels of
// the interface scale.
int textEmojiSize();
int textEmojiPadding();
