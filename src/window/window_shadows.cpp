/*
 * Draws a window's drop shadow as four strips, one along each side, cut from a single corner
 * picture. create turns the picture into a table of alphas and makes the strips' bitmaps; update
 * then works out the outer rectangle, paints what a new size needs and moves, shows or restacks
 * the strips through system_. The stored x_, y_, w_ and h_ include the shadow on all sides and
 * tell update what has changed; hitTest reads them to name the resize border under the mouse.
 */
#include "window/window_shadows.h"

#include "core/logs.h"
#include "window/native_messages.h"

#include <QPainter>

WindowShadows::~WindowShadows() {
    destroy();
}

bool WindowShadows::create(const QImage &corner, int shift, const QColor &color, const QSize &minimum,
                           const QSize &available) {
    full_ = corner.width();
    shift_ = shift;
    const int F = full_, S = shift_;
    QImage image(F, F, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.drawImage(0, 0, corner);
    }
    meta_ = F + 2 * S;
    const int M = meta_;
    colors_ = QByteArray(M * M, 1);
    for (int i = 2 * S; i < M; ++i) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(i - 2 * S));
        for (int j = 2 * S; j < M; ++j) {
            // Darkness becomes alpha: a blue value of 235 gives 20, and white gives 1, since zero
            // is raised to the 1 that also fills the table's first 2 * S rows and columns.
            const int alpha = 255 - int(line[j - 2 * S] & 0xFF);
            colors_[i * M + j] = char(qMax(1, alpha));
        }
    }
    alphas_.clear();
    // The rising part of the table's last row is the profile of a straight edge. With S = 1 and a
    // row of 1, 1, 5, 20, 60, 40 the loop stops at 40: five alphas, and a strip 5 - 2 = 3 pixels
    // thick.
    for (int j = 0; j < M; ++j) {
        const char value = colors_[(M - 1) * M + j];
        if (!alphas_.isEmpty() && quint8(value) < quint8(alphas_.back())) {
            break;
        }
        alphas_.append(value);
    }
    size_ = alphas_.size() - 2 * S;
    setColor(color);
    maxWidth_ = qMax(minimum.width(), available.width());
    maxHeight_ = qMax(minimum.height(), available.height());
    for (int i = 0; i < 4; ++i) {
        if (!system_.createStrip(i)) {
            LOG_ERROR(QStringLiteral("Application Error: could not create shadow window class %1, error: %2")
                          .arg(i)
                          .arg(system_.lastError()));
            destroy();
            return false;
        }
        bitmaps_[i] = newBitmap(i);
    }
    created_ = true;
    paintCorners(true, true);
    return true;
}

QImage WindowShadows::newBitmap(int strip) const {
    // Odd strips are the upright ones. The length is the maximum, not the current one, so a window
    // can grow up to it without a new bitmap.
    QImage bitmap = (strip % 2) ? QImage(size_, maxHeight_, QImage::Format_ARGB32)
                                : QImage(maxWidth_, size_, QImage::Format_ARGB32);
    bitmap.fill(Qt::transparent);
    return bitmap;
}

void WindowShadows::destroy() {
    if (!created_) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        system_.destroyStrip(i);
        bitmaps_[i] = QImage();
    }
    created_ = false;
}

void WindowShadows::put(int strip, int x, int y, int alpha) {
    QImage &bitmap = bitmaps_[strip];
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height()) {
        return;
    }
    reinterpret_cast<QRgb *>(bitmap.scanLine(y))[x] = qRgba(color_.red(), color_.green(), color_.blue(), alpha);
}

void WindowShadows::fill(int strip, const QRect &rect, int alpha) {
    const QRect clipped = rect.intersected(bitmaps_[strip].rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            put(strip, x, y, alpha);
        }
    }
}

void WindowShadows::setColor(const QColor &color) {
    color_ = color;
    if (!exists()) {
        return;
    }
    const int Z = size_;
    if (w_) {
        base(Top, QRect(0, 0, w_, Z));
        base(Bottom, QRect(0, 0, w_, Z));
    }
    if (h_) {
        base(Right, QRect(0, 0, Z, h_));
        base(Left, QRect(0, 0, Z, h_));
    }
    paintCorners(true, true);
    // With the sizes at zero update takes both as changed and paints the middle and the far ends
    // in the new colour. If it returns early, the zeros stay and a later update does it.
    x_ = y_ = w_ = h_ = 0;
    update(ShadowMoved | ShadowResized);
}

// The side strips hold the corner's outer columns, so the top and bottom strips go on from column
// Z + S of the table, F + S - Z columns to its end. The bottom is the top upside down, but reaches
// 2 * S rows deeper: with S = 1, Z = 3 and the alphas 1, 1, 5, 20, 60 the straight edges touch the
// window with 5 above, 20 at the sides and 60 below.
void WindowShadows::paintCorners(bool horizontal, bool vertical) {
    const int F = full_, S = shift_, Z = size_;
    if (horizontal) {
        base(Top, QRect(0, 0, S + F - Z, 2 * S));
        for (int i = 2 * S; i < Z; ++i) {
            for (int j = 0; j < S + F - Z; ++j) {
                put(Top, j, i, color(i, Z + S + j));
                put(Bottom, j, Z + 2 * S - i - 1, color(i, Z + S + j));
            }
        }
        for (int i = Z; i < Z + 2 * S; ++i) {
            for (int j = 0; j < S + F - Z; ++j) {
                put(Bottom, j, Z + 2 * S - i - 1, color(i, Z + S + j));
            }
        }
    }
    if (vertical) {
        base(Right, QRect(0, 0, Z, 2 * S));
        base(Left, QRect(0, 0, Z, 2 * S));
        base(Right, QRect(Z - S, 2 * S, S, F));
        base(Left, QRect(0, 2 * S, S, F));
        for (int i = 2 * S; i < F + 2 * S; ++i) {
            for (int j = S; j < Z; ++j) {
                put(Right, Z - j - 1, i, color(i, S + j));
                put(Left, j, i, color(i, S + j));
            }
        }
    }
}

void WindowShadows::paintHorizontalEnds(int w) {
    const int F = full_, S = shift_, Z = size_;
    base(Top, QRect(w - Z - S - F, 0, S + F - Z, 2 * S));
    for (int i = 2 * S; i < Z; ++i) {
        for (int j = 0; j < S + F - Z; ++j) {
            // Mirrors the left end: the strip is w - 2 * Z wide, so j counts back from its last
            // column.
            put(Top, w - 2 * Z - j - 1, i, color(i, Z + S + j));
            put(Bottom, w - 2 * Z - j - 1, Z + 2 * S - i - 1, color(i, Z + S + j));
        }
    }
    for (int i = Z; i < Z + 2 * S; ++i) {
        for (int j = 0; j < S + F - Z; ++j) {
            put(Bottom, w - 2 * Z - j - 1, Z + 2 * S - i - 1, color(i, Z + S + j));
        }
    }
}

void WindowShadows::paintVerticalEnds(int h) {
    const int F = full_, S = shift_, Z = size_;
    base(Right, QRect(Z - S, h - F, S, F));
    base(Left, QRect(0, h - F, S, F));
    for (int i = 0; i < F; ++i) {
        const int y = h - 1 - i;
        for (int j = S; j < Z; ++j) {
            put(Right, Z - j - 1, y, color(i + 2 * S, S + j));
            put(Left, j, y, color(i + 2 * S, S + j));
        }
    }
}

void WindowShadows::update(int changes, const ShadowWindowPos *position) {
    if (!system_.mainWindowReady() || !exists()) {
        return;
    }
    // Compared whole, not as a bit: activation together with another change goes on to the steps
    // below.
    if (changes == ShadowActivate) {
        system_.restackStripsBehindMain();
        return;
    }
    // Returns before the geometry is stored, so a move or resize missed here still shows up as a
    // difference in a later update.
    if (changes & ShadowHidden) {
        if (!hidden_) {
            system_.hideStrips();
            hidden_ = true;
        }
        return;
    }
    if (!system_.positionReady()) {
        return;
    }
    const int F = full_, S = shift_, Z = size_;
    int x = x_, y = y_, w = w_, h = h_;
    const unsigned all = ShadowWindowPos::NoSize | ShadowWindowPos::NoMove | ShadowWindowPos::NoOwnerZOrder;
    // A position with all three flags set tells nothing new, so the real rectangle is asked for,
    // as it is without a position. No move and no size with the third flag clear means that only
    // the stacking changed.
    if (position && (position->flags & all) != all) {
        const bool noMove = position->flags & ShadowWindowPos::NoMove;
        const bool noSize = position->flags & ShadowWindowPos::NoSize;
        if (noMove && noSize) {
            system_.restackStripsBehindMain();
            return;
        }
        if (noMove) {
            w = position->cx + 2 * Z;
            h = position->cy + 2 * Z;
        } else {
            x = position->x - Z;
            y = position->y - Z;
            if (!noSize) {
                w = position->cx + 2 * Z;
                h = position->cy + 2 * Z;
            }
        }
    } else {
        const QRect main = system_.mainWindowRect();
        x = main.x() - Z;
        y = main.y() - Z;
        w = main.width() + 2 * Z;
        h = main.height() + 2 * Z;
    }
    // Any smaller and the two ends would overlap. With F = 4, S = 1 and Z = 3 the least is 10: a
    // top strip of 4 columns, two for each end, and side strips with 6 rows for the upper end and
    // 4 for the lower.
    w = qMax(w, 2 * F + 2 * S);
    h = qMax(h, 2 * F + 2 * S);

    if (w != w_) {
        // Only the columns from the old right end to the new one need the straight edge. With F =
        // 4, S = 1 and Z = 3, growing from 806 to 826 gives 798 to 818; column 818 is then painted
        // over by the new end.
        int from = w_ > 2 * S + 2 * F ? w_ - F - S - Z : F + S - Z;
        const int to = w - F - S - Z;
        if (w > maxWidth_) {
            // The new bitmaps are blank, so the middle starts again right after the left end,
            // which is painted again too.
            from = F + S - Z;
            maxWidth_ *= 2;
            bitmaps_[Top] = newBitmap(Top);
            bitmaps_[Bottom] = newBitmap(Bottom);
            paintCorners(true, false);
        }
        if (from < to) {
            base(Top, QRect(from, 0, to - from, 2 * S));
            for (int j = 2 * S; j < Z; ++j) {
                for (int i = from; i <= to; ++i) {
                    put(Top, i, j, quint8(alphas_[j]));
                    put(Bottom, i, Z + 2 * S - j - 1, quint8(alphas_[j]));
                }
            }
            for (int j = Z; j < Z + 2 * S; ++j) {
                for (int i = from; i <= to; ++i) {
                    put(Bottom, i, Z + 2 * S - j - 1, quint8(alphas_[j]));
                }
            }
        }
        if (w < w_) {
            base(Top, QRect(w - F - S - Z, 0, F + S - Z, Z));
            base(Bottom, QRect(w - F - S - Z, 0, F + S - Z, Z));
        }
        paintHorizontalEnds(w);
        system_.showStrip(Top, QRect(x + Z, y, w - 2 * Z, Z), bitmaps_[Top]);
        system_.showStrip(Bottom, QRect(x + Z, y + h - Z, w - 2 * Z, Z), bitmaps_[Bottom]);
    } else if (x != x_ || y != y_) {
        system_.moveStrip(Top, QPoint(x + Z, y));
        system_.moveStrip(Bottom, QPoint(x + Z, y + h - Z));
    } else if (h != h_) {
        system_.moveStrip(Bottom, QPoint(x + Z, y + h - Z));
    }

    if (h != h_) {
        // Works as for the width, but the upper end takes F + 2 * S rows and the lower one F.
        int from = h_ > 2 * S + 2 * F ? h_ - F : F + 2 * S;
        const int to = h - F;
        if (h > maxHeight_) {
            from = F + 2 * S;
            maxHeight_ *= 2;
            bitmaps_[Right] = newBitmap(Right);
            bitmaps_[Left] = newBitmap(Left);
            paintCorners(false, true);
        }
        if (from < to) {
            base(Right, QRect(Z - S, from, S, to - from));
            base(Left, QRect(0, from, S, to - from));
            for (int j = 2 * S; j < Z + S; ++j) {
                for (int i = from; i <= to; ++i) {
                    put(Right, Z + S - j - 1, i, quint8(alphas_[j]));
                    put(Left, j - S, i, quint8(alphas_[j]));
                }
            }
        }
        if (h < h_) {
            base(Right, QRect(0, h - F, Z, F));
            base(Left, QRect(0, h - F, Z, F));
        }
        paintVerticalEnds(h);
        system_.showStrip(Right, QRect(x + w - Z, y, Z, h), bitmaps_[Right]);
        system_.showStrip(Left, QRect(x, y, Z, h), bitmaps_[Left]);
    } else if (x != x_ || y != y_) {
        system_.moveStrip(Right, QPoint(x + w - Z, y));
        system_.moveStrip(Left, QPoint(x, y));
    } else if (w != w_) {
        system_.moveStrip(Right, QPoint(x + w - Z, y));
    }

    x_ = x;
    y_ = y;
    w_ = w;
    h_ = h;
    // Comes last, so that hidden strips appear only once they are painted and in place.
    if (hidden_ && (changes & ShadowShown)) {
        system_.showStripsBehindMain();
        hidden_ = false;
    }
}

int WindowShadows::hitTest(int strip, int screenY) const {
    const int Z = size_;
    switch (strip) {
        case Top: return Win32::HitTop;
        case Bottom: return Win32::HitBottom;
        // The side strips cover the corners, so their first and last Z rows resize diagonally.
        // With y_ = 47, h_ = 606 and Z = 3 that is above 50 and from 650 on.
        case Right:
            return screenY < y_ + Z ? Win32::HitTopRight : screenY < y_ + h_ - Z ? Win32::HitRight : Win32::HitBottomRight;
        default:
            return screenY < y_ + Z ? Win32::HitTopLeft : screenY < y_ + h_ - Z ? Win32::HitLeft : Win32::HitBottomLeft;
    }
}
