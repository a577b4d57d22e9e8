#pragma once

#include "style/style_color.h"

#include <QImage>
#include <QPixmap>

#include <array>

// The chat view's background picture and the colours derived from its
// average colour, so that service messages, their corners, a tinted part of
// the sprite sheet and the history scroll bars match it. GUI thread only.
namespace App {

constexpr qint32 kDefaultBackgroundId = 21;
constexpr qint32 kInitialBackgroundId = 0;

struct ChatBackground {
    qint32 id = kDefaultBackgroundId;
    QPixmap picture;
    // The sprite sheet's service area recoloured to the background's hue.
    QPixmap tintedSprite;
    StyleColor serviceColor, serviceSelectColor;
    // Bar, track, bar under the mouse, track under the mouse.
    std::array<StyleColor, 4> scrollColors;
};
const ChatBackground& chatBackground();

// Installs a background (a null picture takes a built-in one: the default
// for id 21, else the initial one under id 0), stores it unless noStore, and
// derives the colours. Stops at once while local storage still has a stored
// background to apply, which comes back here.
void initBackground(qint32 id, QImage picture, bool noStore = false);
// The picture and the tinted sprite area go (at exit).
void releaseBackground();

// The average red, green and blue of a picture, each at least 1.
std::array<quint64, 3> averageColor(const QImage& picture);

}  // namespace App
