#include "painting/round_rect.h"

#include "style/style_constants.h"
#include "style/style_screen.h"

#include <QHash>
#include <QPainter>

namespace App {
namespace {

std::array<CornerSet, kCornerSetCount> &cornerTable() {
    static std::array<CornerSet, kCornerSetCount> table;
    return table;
}

QHash<uint32_t, CornerSet> &colorCorners() {
    static QHash<uint32_t, CornerSet> cache;
    return cache;
}

int shadowHeight() {
    return int(appRoundShadowHeight);
}

QPixmap cornerPixmap(const QImage &image) {
    QPixmap result = QPixmap::fromImage(image, Qt::ColorOnly);
    result.setDevicePixelRatio(retinaFactor);
    return result;
}

// Logical size of a set's top corners.
QSize cornerSize(const CornerSet &corners) {
    return QSize(corners[TopLeftCorner].width() / intRetinaFactor,
                 corners[TopLeftCorner].height() / intRetinaFactor);
}

} // namespace

const CornerSet &cornerSet(int index) {
    static const CornerSet empty;
    return (index >= 0 && index < kCornerSetCount) ? cornerTable()[size_t(index)] : empty;
}

void prepareCorners(int index, int radius, const StyleColor &color, const StyleColor *shadow, CornerImages *images) {
    const int r = radius * intRetinaFactor;
    const int s = 3 * r;
    const int h = (shadow && !shadow->isNull()) ? int(intRetinaFactor * appRoundShadowHeight) : 0;
    if (r <= 0 || color.isNull()) {
        return;
    }

    QImage rect(s, s + h, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&rect);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(0, 0, s, s + h, QColor(255, 255, 255, 0));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        if (h) {
            p.setBrush(shadow->brush());
            p.drawRoundedRect(0, h, s, s, r, r);
        }
        p.setBrush(color.brush());
        p.drawRoundedRect(0, 0, s, s, r, r);
    }
    CornerImages cuts = {rect.copy(0, 0, r, r), rect.copy(2 * r, 0, r, r), rect.copy(0, 2 * r, r, r + h),
                         rect.copy(2 * r, 2 * r, r, r + h)};
    if (index > 0 && index < kCornerSetCount) {
        CornerSet &set = cornerTable()[size_t(index)];
        for (size_t i = 0; i < 4; ++i) {
            set[i] = cornerPixmap(cuts[i]);
        }
    }
    if (images) {
        for (QImage &image : cuts) {
            image.setDevicePixelRatio(retinaFactor);
        }
        *images = std::move(cuts);
    }
}

void paintRoundRect(QPainter &p, int x, int y, int w, int h, const QBrush &bg, const CornerSet &corners,
                    const QBrush *shadow) {
    if (corners[TopLeftCorner].isNull()) {
        return;
    }
    const QSize corner = cornerSize(corners);
    const int cw = corner.width(), ch = corner.height();
    if (w < 2 * cw || h < 2 * ch) {
        return;
    }
    if (w > 2 * cw) {
        p.fillRect(x + cw, y, w - 2 * cw, ch, bg);
        p.fillRect(x + cw, y + h - ch, w - 2 * cw, ch, bg);
        if (shadow) {
            p.fillRect(x + cw, y + h, w - 2 * cw, shadowHeight(), *shadow);
        }
    }
    if (h > 2 * ch) {
        p.fillRect(x, y + ch, w, h - 2 * ch, bg);
    }
    p.drawPixmap(x, y, corners[TopLeftCorner]);
    p.drawPixmap(x + w - cw, y, corners[TopRightCorner]);
    p.drawPixmap(x, y + h - ch, corners[BottomLeftCorner]);
    p.drawPixmap(x + w - cw, y + h - ch, corners[BottomRightCorner]);
}

void paintRoundRect(QPainter &p, int x, int y, int w, int h, const QBrush &bg, int index, const QBrush *shadow) {
    paintRoundRect(p, x, y, w, h, bg, cornerSet(index), shadow);
}

void paintRoundShadow(QPainter &p, int x, int y, int w, int h, const QBrush &shadow, int index) {
    const CornerSet &corners = cornerSet(index);
    if (corners[TopLeftCorner].isNull()) {
        return;
    }
    const QSize corner = cornerSize(corners);
    const int cw = corner.width(), ch = corner.height(), sh = shadowHeight();
    p.fillRect(x + cw, y + h, w - 2 * cw, sh, shadow);
    p.fillRect(x, y + h - ch, cw, sh, shadow);
    p.fillRect(x + w - cw, y + h - ch, cw, sh, shadow);
    p.drawPixmap(x, y + h - ch + sh, corners[BottomLeftCorner]);
    p.drawPixmap(x + w - cw, y + h - ch + sh, corners[BottomRightCorner]);
}

void paintRoundShadowBottom(QPainter &p, int w, int bottom, const QBrush &shadow, int index) {
    paintRoundShadow(p, 0, bottom, w, 0, shadow, index);
}

void paintRoundRectColor(QPainter &p, int x, int y, int w, int h, const StyleColor &color) {
    if (color.isNull()) {
        return;
    }
    const QColor &c = color.color();
    const uint32_t key = styleColorKey(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), uint8_t(c.alpha()));
    auto i = colorCorners().find(key);
    if (i == colorCorners().end()) {
        CornerImages images;
        prepareCorners(0, int(baseRoundRadius), color, nullptr, &images);
        CornerSet set;
        for (size_t k = 0; k < 4; ++k) {
            set[k] = cornerPixmap(images[k]);
        }
        i = colorCorners().insert(key, set);
    }
    paintRoundRect(p, x, y, w, h, color.brush(), *i);
}

int colorCornersCount() {
    return colorCorners().size();
}

void clearCorners() {
    colorCorners().clear();
    for (CornerSet &set : cornerTable()) {
        set = CornerSet();
    }
}

} // namespace App
