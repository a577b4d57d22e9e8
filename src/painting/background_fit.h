#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

// The chat background picture made ready for a chat area: scaled to fill
// it, cut evenly on the long side, or repeated as tiles.
namespace App {

struct BackgroundFit {
    // Where the scaled picture is drawn in the area, in logical pixels.
    QRect target;
    // The part of the picture that is scaled, in picture pixels.
    QRect source;
};

// The part of a picture of `picture` pixels that fills `area`, keeping its
// shape: the whole of one side and the middle of the other.
BackgroundFit fitBackground(const QSize& area, const QSize& picture);

// How many tiles of a picture of `picture` pixels at the pixel ratio cover
// the area: columns as width, rows as height.
QSize tileCount(const QSize& area, const QSize& picture, int ratio);

struct BackgroundCache {
    QPixmap picture;
    QPoint position;
};

// The picture for the area at the pixel ratio (ratio its whole number).
BackgroundCache cacheBackground(const QPixmap& picture, bool tiled, const QSize& area, int ratio, double ratioF);

}  // namespace App
