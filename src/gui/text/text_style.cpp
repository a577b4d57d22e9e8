/*
 * Holds the installed text style and the hovered and pressed links for the whole program, and
 * derives font variants from a given font. The style is a bare pointer that falls back to the
 * default on first use.
 */
#include "gui/text/text_style.h"

#include "style/style_constants.h"

#include <QFontDatabase>

namespace {

const FlatLabelStyle *installedStyle = nullptr;

StyleFont familyVariant(const StyleFont &font, const QString &family) {
    return withFontFlags(StyleFont(font->size, family), font->flags);
}

} // namespace

const FlatLabelStyle &currentTextStyle() {
    ensureTextStyle();
    return *installedStyle;
}

// Only the pointer is kept, so the style must outlive its use; null brings the default back at the
// next read.
void setCurrentTextStyle(const FlatLabelStyle *style) { installedStyle = style; }

void ensureTextStyle() {
    if (!installedStyle) {
        installedStyle = &historyMsgInPalette;
    }
}

TextLinkPtr &hoveredTextLink() {
    // The shared pointer keeps the link alive even after its rich text is gone.
    static TextLinkPtr link;
    return link;
}

TextLinkPtr &pressedTextLink() {
    static TextLinkPtr link;
    return link;
}

StyleFont semiboldFontOf(const StyleFont &font) {
    static const QString family = QStringLiteral("Open Sans Semibold");
    return familyVariant(font, family);
}

StyleFont monospaceFontOf(const StyleFont &font) {
    static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return familyVariant(font, family);
}

StyleFont withFontFlags(StyleFont font, int flags) {
    // Each step works on the result of the one before, so flags add up; a flag not passed leaves
    // the font's own style alone.
    if (flags & StyleFontBold) {
        font = font.bold();
    }
    if (flags & StyleFontItalic) {
        font = font.italic();
    }
    if (flags & StyleFontUnderline) {
        font = font.underline();
    }
    return font;
}

int textEmojiSize() { return int(appEmojiSize); }

int textEmojiPadding() { return int(appEmojiPadding); }
