/*
 * Draws the unread count as a rounded box, either on a transparent image of its own or straight
 * into an existing icon. Both ways shorten the count to a text, use the text's length to pick
 * margin and radius from a metrics row, and leave the drawing to paintBadge().
 */
#include "window/counter_badges.h"

#include "style/style_font.h"

#include <QPainter>

namespace {

int lengthIndex(const QString &text, int last) {
    // Maps a length to a table column: "7" gives 0 and "42" gives 1, while the four characters of
    // "..34" are held at the last column.
    return qBound(0, text.size() - 1, last);
}

// The box ends just before `corner`; the text keeps the margin on its right.
void paintBadge(QImage &image, const QPoint &corner, const QString &text, int fontPx, int margin, int radius,
                const QColor &bg, const QColor &fg) {
    const StyleFont font(fontPx, 0, 0);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(bg);
    p.setPen(Qt::NoPen);
    p.setFont(font->font);
    const int w = font->metrics.horizontalAdvance(text);
    const int h = font->height;
    // The box grows leftwards from the corner: with the corner at 16, a text 7 wide and a margin
    // of 2, it starts at 5 - 0 = 16 - 7 - 4 = 5 and is 11 wide.
    const QRect box(corner.x() - w - 2 * margin, corner.y() - h, w + 2 * margin, h);
    p.drawRoundedRect(box, radius, radius);
    p.setPen(fg);
    p.drawText(corner.x() - margin - w, box.top() + font->ascent, text);
}

}  // namespace

const BadgeMetrics &badgeMetrics(int side) {
    for (const BadgeMetrics &metrics : kBadgeMetrics) {
        if (metrics.side == side) {
            return metrics;
        }
    }
    // An unlisted side falls back to the last row, so a valid reference is always returned.
    return kBadgeMetrics.back();
}

const IconBadgeMetrics &iconBadgeMetrics(int size) {
    for (const IconBadgeMetrics &metrics : kIconBadgeMetrics) {
        if (metrics.size == size) {
            return metrics;
        }
    }
    return kIconBadgeMetrics.back();
}

QString badgeImageText(int count) {
    // The two digits are zero-padded, so 1234 gives "..34" and 1005 gives "..05".
    return count >= 1000 ? QStringLiteral("..%1").arg(count % 100, 2, 10, QLatin1Char('0')) : QString::number(count);
}

QString iconBadgeText(int count) {
    // Small icons have room for less: 123 gives "..3".
    return count >= 100 ? QStringLiteral("..%1").arg(count % 10) : QString::number(count);
}

QImage counterBadgeImage(int side, int count, const QColor &bg, const QColor &fg) {
    const BadgeMetrics &metrics = badgeMetrics(side);
    // The image takes the row's side, which differs from the requested one after a fallback.
    const int s = metrics.side;
    QImage result(s, s, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before the badge is drawn.
    result.fill(Qt::transparent);
    const QString text = badgeImageText(count);
    const int index = lengthIndex(text, 2);
    paintBadge(result, QPoint(s, s), text, metrics.fontPx[index], metrics.margin[index], metrics.radius[index], bg,
               fg);
    return result;
}

void drawIconBadge(QImage &icon, const QPoint &pos, int size, int count, const QColor &bg, const QColor &fg) {
    const IconBadgeMetrics &metrics = iconBadgeMetrics(size);
    const QString text = iconBadgeText(count);
    const int index = lengthIndex(text, 1);
    // The corner comes from the caller's size even when the metrics come from the fallback row, so
    // the badge still ends at the icon square's edge.
    paintBadge(icon, pos + QPoint(size, size), text, metrics.fontPx, metrics.margin[index], metrics.radius[index], bg,
               fg);
}
