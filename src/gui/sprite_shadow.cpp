/*
 * Makes a box shadow from a sprite of one corner. The constructor turns the sprite into alpha,
 * mirrors it into four corners and takes the edge shades from where the corners meet; paint places
 * the corners and fills the edges between them. A size of 0 marks a shadow with nothing to draw,
 * and paint then returns at once.
 */
#include "gui/sprite_shadow.h"

#include "gui/gui_media.h"
#include "style/style_aliases.h"

#include <QPainter>

// Dividing first rounds down to whole logical pixels: a 13 px sprite at factor 2 gives size 6 and
// device size 12. The width serves for both dimensions.
SpriteShadow::SpriteShadow(const SpriteRect &sprite)
    : size_(sprite.width() / intRetinaFactor), deviceSize_(size_ * intRetinaFactor) {
    if (!size_ || guiMedia().sprite.isNull()) {
        size_ = 0;
        return;
    }
    const int d = deviceSize_;
    QImage image(2 * d, 2 * d, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawPixmap(QRect(0, 0, d, d), guiMedia().sprite.copy(QRect(sprite.topLeft(), QSize(d, d))));
    }
    // Alpha is the darkness: 255 minus the blue component.
    for (int y = 0; y < 2 * d; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < 2 * d; ++x) {
            // A blue of 200 becomes black with alpha 55. The three empty quadrants turn opaque
            // black, which the mirrored copies below replace.
            line[x] = (~line[x]) << 24;
        }
    }
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QImage vertical = image.mirrored(false, true);
        p.drawImage(QRect(0, d, d, d), vertical, QRect(0, d, d, d));
        // Taken after the lower left quadrant is filled, so one mirroring completes the whole
        // right half.
        const QImage horizontal = image.mirrored(true, false);
        p.drawImage(QRect(d, 0, d, 2 * d), horizontal, QRect(d, 0, d, 2 * d));
    }
    int previous = 0;
    for (int x = 0; x < d; ++x) {
        const int alpha = qAlpha(image.pixel(x, d - 1));
        // Shades run from the outside in and stop at the first drop: alphas 0, 10, 30, 60, 50 keep
        // four.
        if (alpha < previous) {
            break;
        }
        colors_.emplace_back(0, 0, 0, uint8_t(alpha));
        previous = alpha;
    }
    const auto cut = [&](const QRect &r) {
        QPixmap result = QPixmap::fromImage(image.copy(r), Qt::ColorOnly);
        result.setDevicePixelRatio(retinaFactor);
        return result;
    };
    corners_ = cut(image.rect());
    if (retinaMode) {
        const int n = depth();
        leftEdge_ = cut(QRect(0, d - 1, n, 1));
        topEdge_ = cut(QRect(d - 1, 0, 1, n));
        rightEdge_ = cut(QRect(2 * d - n, d, n, 1));
        bottomEdge_ = cut(QRect(d, 2 * d - n, 1, n));
    }
}

// The shift lowers the shadow: with depth n = 8 and shift 2 it reaches 6 px out on the left and
// right, 4 above and 8 below.
void SpriteShadow::paint(QPainter &p, const QRect &box, int shift, int sides) const {
    if (!size_) {
        return;
    }
    const int s = shift, k = depth(), n = k / intRetinaFactor, c = size_ + s - n, d = deviceSize_;
    const int L = box.left(), T = box.top(), R = box.right(), B = box.bottom();
    const bool left = sides & Left, top = sides & Top, right = sides & Right, bottom = sides & Bottom;
    if (left && top) {
        p.drawPixmap(QPoint(L + c - size_, T + c + s - size_), corners_, QRect(0, 0, d, d));
    }
    if (top && right) {
        p.drawPixmap(QPoint(R - c + 1, T + c + s - size_), corners_, QRect(d, 0, d, d));
    }
    if (right && bottom) {
        p.drawPixmap(QPoint(R - c + 1, B + s - c + 1), corners_, QRect(d, d, d, d));
    }
    if (bottom && left) {
        p.drawPixmap(QPoint(L + c - size_, B + s - c + 1), corners_, QRect(0, d, d, d));
    }
    // An edge is shortened just where a corner adjoins it. With size 12, n 8 and shift 2, c is 6:
    // the corner covers L - 6 to L + 5 and the top edge starts at L + 6.
    const int li = left ? c : 0, ti = top ? c : 0, ri = right ? c : 0, bi = bottom ? c : 0;
    const int sideHeight = B - bi - T - ti + 1, sideWidth = R - ri - L - li + 1;
    if (retinaMode) {
        const bool smooth = p.renderHints() & QPainter::SmoothPixmapTransform;
        // The one-pixel strips are stretched along the edge without smoothing; the painter's
        // former hint is restored afterwards.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const int r = intRetinaFactor;
        if (left) {
            p.drawPixmap(QRect(L + s - n, T + ti + s, n - s, sideHeight), leftEdge_, QRect(0, 0, k - s * r, 1));
        }
        if (top) {
            p.drawPixmap(QRect(L + li, T + 2 * s - n, sideWidth, n - 2 * s), topEdge_, QRect(0, 0, 1, k - 2 * s * r));
        }
        if (right) {
            p.drawPixmap(QRect(R + 1, T + ti + s, n - s, sideHeight), rightEdge_, QRect(s * r, 0, k - s * r, 1));
        }
        if (bottom) {
            p.drawPixmap(QRect(L + li, B + 1, sideWidth, n), bottomEdge_, QRect(0, 0, 1, k));
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        return;
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < k; ++i) {
        const QBrush &brush = colors_[size_t(i)].brush();
        // Shade 0 is outermost. With k = 8 and shift 2, shades 0 to 5 fill L - 6 to L - 1, and the
        // two innermost are skipped because they would fall inside the box.
        if (left && s + i < k) {
            p.fillRect(L + s + i - k, T + ti + s, 1, B + s - bi - (T + ti + s) + 1, brush);
        }
        if (top && 2 * s + i < k) {
            p.fillRect(L + li, T + 2 * s + i - k, R - ri - (L + li) + 1, 1, brush);
        }
        if (right && s + i < k) {
            p.fillRect(R + k - i - s, T + ti + s, 1, B + s - bi - (T + ti + s) + 1, brush);
        }
        if (bottom) {
            p.fillRect(L + li, B + k - i, R - ri - (L + li) + 1, 1, brush);
        }
    }
}
