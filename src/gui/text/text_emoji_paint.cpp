/*
 * Cuts one cell out of the shared emoji sheet, multiplying the emoji's column and row by emojiSize
 * to find it.
 */
#include "gui/text/text_emoji_paint.h"

#include "gui/gui_media.h"
#include "gui/text/emoji.h"

#include <QPainter>

void paintTextEmoji(QPainter &p, EmojiPtr emoji, int x, int y) {
    const QPixmap &sheet = guiMedia().emoji;
    if (!emoji || sheet.isNull()) {
        return;
    }
    p.drawPixmap(QPoint(x, y), sheet, QRect(emoji->x * emojiSize, emoji->y * emojiSize, emojiSize, emojiSize));
}
