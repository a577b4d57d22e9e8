/*
 * Draws an emoji from the shared sheet into a picture as high as a text line and caches it by line
 * height and emoji key. The returned reference points into the cache: adding other pictures leaves
 * it valid, clearEmojiLinePictures ends it.
 */
#include "gui/emoji_line_pictures.h"

#include "gui/gui_media.h"
#include "style/style_constants.h"
#include "style/style_screen.h"

#include <QMap>
#include <QPainter>

namespace App {
namespace {

using LinePictures = QMap<quint64, QPixmap>;

LinePictures& defaultHeightPictures() {
    static LinePictures pictures;
    return pictures;
}

QMap<int, LinePictures>& otherHeightPictures() {
    static QMap<int, LinePictures> pictures;
    return pictures;
}

}  // namespace

quint64 emojiKey(EmojiPtr emoji) {
    const quint64 first = quint64(emoji->code) << 32;
    if (emoji->code2) {
        return first | emoji->code2;
    }
    // A colour whose upper sixteen bits are all ones adds nothing to the key, which is then the
    // first code alone.
    if (emoji->colour && (emoji->colour & 0xFFFF0000U) != 0xFFFF0000U) {
        return first | emoji->colour;
    }
    return emoji->code;
}

const QPixmap& emojiLinePicture(EmojiPtr emoji, int lineHeight) {
    LinePictures& pictures =
        lineHeight == baseFont->height ? defaultHeightPictures() : otherHeightPictures()[lineHeight];
    const quint64 key = emojiKey(emoji);
    const auto found = pictures.constFind(key);
    if (found != pictures.constEnd()) {
        return *found;
    }
    const int size = emojiSize;
    QImage line(size, intRetinaFactor * lineHeight, QImage::Format_ARGB32_Premultiplied);
    if (retinaFlag) {
        line.setDevicePixelRatio(retinaFactor);
    }
    {
        QPainter p(&line);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // A new QImage holds uninitialised memory, so every pixel is set before the cell is
        // blended in.
        p.fillRect(QRect(0, 0, line.width(), line.height()), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Device pixels: the sheet's cell lands unscaled.
        p.resetTransform();
        p.scale(1. / line.devicePixelRatio(), 1. / line.devicePixelRatio());
        const QPixmap& sheet = guiMedia().emoji;
        QPixmap cell = sheet.copy(emoji->x * size, emoji->y * size, size, size);
        cell.setDevicePixelRatio(1.);
        // Centres in device pixels: factor 2, line height 20 and size 36 give (40 - 36) / 2 = 2.
        // An emoji taller than the line gets a negative offset and loses both edges.
        p.drawPixmap(0, (intRetinaFactor * lineHeight - size) / 2, cell);
    }
    return pictures.insert(key, QPixmap::fromImage(line)).value();
}

void clearEmojiLinePictures() {
    defaultHeightPictures().clear();
    otherHeightPictures().clear();
}

}  // namespace App
