#include "painting/background_fit.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace App {
namespace {

// The needed length of the picture's cut side, in picture pixels: no more
// than it has, and of the same parity, so that the cut is the same on both
// ends.
int neededLength(double areaLength, double scale, int pictureLength) {
    int needed = int(std::ceil(areaLength / scale));
    if (needed > pictureLength) {
        needed = pictureLength;
    }
    if ((needed % 2) != (pictureLength % 2)) {
        ++needed;
    }
    return needed;
}

}  // namespace

BackgroundFit fitBackground(const QSize& area, const QSize& picture) {
    const int w = area.width(), h = area.height();
    const int iw = picture.width(), ih = picture.height();
    BackgroundFit fit;
    if (w <= 0 || h <= 0 || iw <= 0 || ih <= 0) {
        return fit;
    }
    if (qint64(w) * ih >= qint64(h) * iw) {
        const double scale = double(w) / iw;
        const int n = neededLength(h, scale, ih);
        fit.target = QRect(0, int((h - n * scale) * 0.5), w, int(std::ceil(n * scale)));
        fit.source = QRect(0, (ih - n) / 2, iw, n);
    } else {
        const double scale = double(h) / ih;
        const int n = neededLength(w, scale, iw);
        fit.target = QRect(int((w - n * scale) * 0.5), 0, int(std::ceil(n * scale)), h);
        fit.source = QRect((iw - n) / 2, 0, n, ih);
    }
    return fit;
}

QSize tileCount(const QSize& area, const QSize& picture, int ratio) {
    const double tileW = double(picture.width()) / qMax(ratio, 1);
    const double tileH = double(picture.height()) / qMax(ratio, 1);
    if (tileW <= 0 || tileH <= 0) {
        return QSize();
    }
    return QSize(int(std::ceil(area.width() / tileW)), int(std::ceil(area.height() / tileH)));
}

BackgroundCache cacheBackground(const QPixmap& picture, bool tiled, const QSize& area, int ratio, double ratioF) {
    BackgroundCache cache;
    if (picture.isNull() || area.isEmpty()) {
        return cache;
    }
    ratio = qMax(ratio, 1);
    if (tiled) {
        QImage result(area * ratio, QImage::Format_RGB32);
        result.setDevicePixelRatio(ratioF);
        result.fill(Qt::white);
        const QSize count = tileCount(area, picture.size(), ratio);
        const double tileW = double(picture.width()) / ratio, tileH = double(picture.height()) / ratio;
        QPainter p(&result);
        QPixmap tile = picture;
        tile.setDevicePixelRatio(ratio);
        for (int row = 0; row < count.height(); ++row) {
            for (int column = 0; column < count.width(); ++column) {
                p.drawPixmap(QPointF(column * tileW, row * tileH), tile);
            }
        }
        p.end();
        cache.picture = QPixmap::fromImage(result);
        return cache;
    }
    const BackgroundFit fit = fitBackground(area, picture.size());
    if (fit.source.isEmpty()) {
        return cache;
    }
    QImage part = picture.toImage().copy(fit.source).scaled(fit.target.width() * ratio, fit.target.height() * ratio,
                                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    part.setDevicePixelRatio(ratioF);
    cache.picture = QPixmap::fromImage(std::move(part));
    cache.position = fit.target.topLeft();
    return cache;
}

}  // namespace App
