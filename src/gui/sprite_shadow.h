#pragma once

#include "style/sprite_rect.h"
#include "style/style_color.h"

#include <QPixmap>
#include <QRect>

#include <vector>

class QPainter;

// A soft drop shadow around any rectangle, built from one grey-scale corner
// of the sprite sheet (white is no shadow, darker is denser): four mirrored
// corners plus either one-pixel edge strips (high density) or a row of line
// colours, made once and only blitted or filled when painting.
class SpriteShadow {
public:
    enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

    explicit SpriteShadow(const SpriteRect &sprite);

    // Paints around `box` moved down by `shift` on the chosen sides; nothing
    // when the sprite was narrower than the pixel ratio.
    void paint(QPainter &p, const QRect &box, int shift, int sides) const;

    int size() const { return size_; }
    // The depth in device pixels.
    int depth() const { return int(colors_.size()); }

private:
    int size_ = 0;
    int deviceSize_ = 0;
    QPixmap corners_;
    QPixmap leftEdge_, topEdge_, rightEdge_, bottomEdge_;
    std::vector<StyleColor> colors_;
};
