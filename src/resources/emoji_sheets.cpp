#include "resources/art_resources.h"

#include <QtGlobal>

// Apart from the other pictures, so that only programs that show emoji link
// the sheets.
void initEmojiSheetResources() {
    Q_INIT_RESOURCE(emoji_sheets);
}
