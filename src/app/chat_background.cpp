#include "app/chat_background.h"

#include "app/media_setup.h"
#include "app/screen_width.h"
#include "app/security_mode.h"
#include "gui/gui_media.h"
#include "painting/round_rect.h"
#include "storage/backgroundfile.h"
#include "style/style_constants.h"
#include "style/style_screen.h"

#include <QtMath>

#include <algorithm>

namespace App {
namespace {

ChatBackground& background() {
    static ChatBackground data;
    return data;
}

// History items draw the service badge in the background's hue.
const SpriteRect& tintedSpriteArea() {
    return historyServiceBadge;
}

quint64 nearest(double value) {
    return quint64(std::floor(value + 0.5));
}

int alphaOf(const StyleColor& color) {
    return color.isNull() ? 255 : int(nearest(color.color().alphaF() * 255));
}

// Which of red, green and blue is largest, middle and smallest.
struct Order {
    int max, mid, min;
};

Order orderOf(const std::array<quint64, 3>& c) {
    Order o{0, 1, 2};
    if (c[0] < c[1]) {
        std::swap(o.max, o.mid);
    }
    if (c[o.mid] >= c[2]) {
        o.min = 2;
    } else {
        o.min = o.mid;
        if (c[o.max] < c[2]) {
            o.mid = o.max;
            o.max = 2;
        } else {
            o.mid = 2;
        }
    }
    return o;
}

QImage tint(QImage area, const std::array<quint64, 3>& c, const Order& o) {
    area = area.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const quint64 max = c[o.max], mid = c[o.mid], min = c[o.min];
    const double ratio = max == min ? 0. : double(mid - min) / double(max - min);
    for (int y = 0; y < area.height(); ++y) {
        uchar* pixel = area.scanLine(y);
        for (int x = 0; x < area.width(); ++x, pixel += 4) {
            // Bytes blue, green, red, alpha; colour index 0 is red.
            uchar* component[3] = {pixel + 2, pixel + 1, pixel};
            const int r = *component[0], g = *component[1], b = *component[2];
            if (max == min) {
                *component[0] = *component[1] = *component[2] = uchar((2 * r + 3 * g + b) / 6);
                continue;
            }
            const int high = std::max({r, g, b}), low = std::min({r, g, b});
            *component[o.max] = uchar(high);
            *component[o.min] = uchar(low);
            *component[o.mid] = uchar(nearest(low + (high - low) * ratio));
        }
    }
    return area;
}

QImage builtInPicture(qint32& id) {
    if (id == kDefaultBackgroundId) {
        return QImage(securityMode() ? styleBackground0Path : styleBackgroundPath);
    }
    id = kInitialBackgroundId;
    return widenedForScreen(QImage(styleBackground0Path));
}

void deriveColors(const QImage& picture) {
    ChatBackground& bg = background();
    const std::array<quint64, 3> avg = averageColor(picture);
    const Order o = orderOf(avg);
    const quint64 max = avg[o.max], mid = avg[o.mid], min = avg[o.min];

    const QPixmap& sprite = guiMedia().sprite;
    if (!sprite.isNull()) {
        bg.tintedSprite = QPixmap::fromImage(tint(sprite.toImage().copy(tintedSpriteArea()), avg, o));
    }

    const quint64 q = nearest(0.77 * max);
    std::array<quint64, 3> s = avg;
    if (max != min && min > q) {
        s[o.min] = q;
        s[o.mid] = max - (max - mid) * (max - q) / (max - min);
    }
    std::array<quint64, 3> c = avg;
    if (max != min) {
        c[o.min] = q;
        c[o.mid] = max - (max - q) * (max - mid) / (max - min);
    }
    const double luminance = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    const quint64 t = luminance < 127.5 ? max + 51 : max - 51;
    c[o.min] = std::min<quint64>(255, c[o.min] * t / c[o.max]);
    c[o.mid] = std::min<quint64>(255, c[o.mid] * t / c[o.max]);
    c[o.max] = std::min<quint64>(255, t);

    const quint64 dark = max <= 51 ? 0 : max - 51;
    s[o.min] = s[o.min] * dark / s[o.max];
    s[o.mid] = s[o.mid] * dark / s[o.max];
    s[o.max] = dark;

    const auto colour = [](const std::array<quint64, 3>& v, const StyleColor& alphaFrom) {
        return StyleColor(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(alphaOf(alphaFrom)));
    };
    bg.serviceColor = colour(s, appServiceBg);
    bg.serviceSelectColor = colour(s, appServiceAltBg);
    prepareCorners(2, int(baseRoundRadius), bg.serviceColor);
    prepareCorners(3, int(baseRoundRadius), bg.serviceSelectColor);
    const ScrollAreaStyle& scroll = scrollAreaHistory;
    bg.scrollColors = {colour(c, scroll.barColor), colour(c, scroll.bgColor), colour(c, scroll.barOverColor),
                       colour(c, scroll.bgOverColor)};
}

}  // namespace

const ChatBackground& chatBackground() {
    return background();
}

std::array<quint64, 3> averageColor(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    std::array<quint64, 3> sums{0, 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        const uchar* pixel = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            sums[0] += pixel[2];
            sums[1] += pixel[1];
            sums[2] += pixel[0];
        }
    }
    const quint64 count = quint64(image.width()) * quint64(image.height());
    for (quint64& sum : sums) {
        sum = std::max<quint64>(1, count ? sum / count : 0);
    }
    return sums;
}

void initBackground(qint32 id, QImage picture, bool noStore) {
    if (Local::readBackground()) {
        return;
    }
    const bool builtIn = picture.isNull();
    if (builtIn) {
        picture = builtInPicture(id);
    }
    const QImage::Format format = picture.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    picture.setDevicePixelRatio(retinaFactor);
    if (!noStore) {
        Local::writeBackground(id, builtIn ? QImage() : picture);
    }
    ChatBackground& bg = background();
    bg.picture = QPixmap::fromImage(picture, Qt::ColorOnly);
    bg.id = id;
    deriveColors(picture);
    if (mediaHooks().backgroundChanged) {
        mediaHooks().backgroundChanged();
    }
}

void releaseBackground() {
    background().picture = QPixmap();
    background().tintedSprite = QPixmap();
}

}  // namespace App
