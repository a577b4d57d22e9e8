#pragma once

#include "style/style_color.h"

#include <QBrush>
#include <QImage>
#include <QPixmap>

#include <array>

class QPainter;

namespace App {

// Rounded rectangles are painted as straight fills plus four prepared corner
// pictures, never as antialiased paths: that is pixel-exact at every scale
// and costs only rectangle fills and blits per paint.

enum CornerPosition { TopLeftCorner, TopRightCorner, BottomLeftCorner, BottomRightCorner };

// Four pictures of one size (bottom ones taller when the set has a shadow
// band), with the screen's device pixel ratio.
using CornerSet = std::array<QPixmap, 4>;
using CornerImages = std::array<QImage, 4>;

// Sets 1..27 are filled by the media set-up; index 0 names the white corners,
// which are kept as images by whoever asks for them, not in the table.
constexpr int kCornerSetCount = 28;

// The table entry of an index; an index outside the table gives an empty set,
// which paints nothing.
const CornerSet &cornerSet(int index);

// Draws one corner set of the given radius (interface pixels) and colour,
// with a shadow band of the style's round-shadow height under it when a shadow
// colour is given. `images` receives the four cuts when not null; an index of
// 1..27 also stores them as pixmaps in the table, replacing its pictures.
void prepareCorners(int index, int radius, const StyleColor &color, const StyleColor *shadow = nullptr,
                    CornerImages *images = nullptr);

// Paints nothing when the rectangle is narrower or lower than two corners.
// The shadow brush fills a band of the shadow height under the straight part
// of the bottom edge.
void paintRoundRect(QPainter &p, int x, int y, int w, int h, const QBrush &bg, const CornerSet &corners,
                    const QBrush *shadow = nullptr);
void paintRoundRect(QPainter &p, int x, int y, int w, int h, const QBrush &bg, int index,
                    const QBrush *shadow = nullptr);

// Only the shadow under a rounded rectangle, from a set of shadow-coloured
// corners (its top corners are not used).
void paintRoundShadow(QPainter &p, int x, int y, int w, int h, const QBrush &shadow, int index);
void paintRoundShadowBottom(QPainter &p, int w, int bottom, const QBrush &shadow, int index);

// Any colour with the button radius and no shadow; each colour's corners are
// prepared on first use and kept until clearColorCorners.
void paintRoundRectColor(QPainter &p, int x, int y, int w, int h, const StyleColor &color);

// The number of colours whose corners are kept.
int colorCornersCount();

// Forgets the corner table and the colour corners (the full media release).
void clearCorners();

} // namespace App
