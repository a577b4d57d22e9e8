#include "gui/text/text_emoji_paint.h"

#include <QPainter>

void paintTextEmoji(QPainter &, EmojiPtr, int, int) {}
