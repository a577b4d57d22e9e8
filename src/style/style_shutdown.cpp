#include "style/style_shutdown.h"

#include "style/style_color.h"
#include "style/style_font.h"

void destroyStyles() {
    clearStyleFontCache();
    clearStyleColorCache();
}
