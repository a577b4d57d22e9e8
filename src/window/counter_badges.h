#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <array>

// The unread badges of the window and tray icons: a rounded box with the
// count in the bottom right corner.

// The badge alone, on a square of `side`: font, margin and corner radius by
// the text's length (1, 2, 3 or more characters).
struct BadgeMetrics {
    int side;
    std::array<int, 3> fontPx;
    std::array<int, 3> margin;
    std::array<int, 3> radius;
};
// The badge in the corner of an icon of `size`: by one character or more.
struct IconBadgeMetrics {
    int size;
    int fontPx;
    std::array<int, 2> margin;
    std::array<int, 2> radius;
};
extern const std::array<BadgeMetrics, 4> kBadgeMetrics;
extern const std::array<IconBadgeMetrics, 3> kIconBadgeMetrics;

// The side of a badge image: 16, 20 or 24 as asked, else 32.
const BadgeMetrics &badgeMetrics(int side);
// 16 and 32 as asked; any other size takes the largest row.
const IconBadgeMetrics &iconBadgeMetrics(int size);

// A badge image's text: from 1000 on the last two digits after "..".
QString badgeImageText(int count);
// An icon corner's text: from 100 on the last digit after "..".
QString iconBadgeText(int count);

// The badge alone on a transparent square of badgeMetrics(side).side.
QImage counterBadgeImage(int side, int count, const QColor &bg, const QColor &fg);
// Draws the corner badge into the icon square of `size` at `pos`.
void drawIconBadge(QImage &icon, const QPoint &pos, int size, int count, const QColor &bg, const QColor &fg);
