#include "style/style_startup.h"

#include "style/style_constants.h"
#include "style/style_font.h"
#include "style/style_screen.h"

const char kStyleFontFamily[] = "Microsoft YaHei";

void startStyles() {
    if (retinaFlag) {
        setInterfaceScale(1);
    }
    StyleScales scales;
    scales.scale = interfaceScale();
    scales.spriteScale = retinaFlag ? 4 : scales.scale;

    const StyleSheet &sheet = styleSheetForScale(scales.spriteScale);
    styleSpriteWidth = sheet.width;
    styleSpritePath = QString::fromLatin1(sheet.path);
    assignStyleConstants(scales);

    QStringList &families = styleFontFamilies();
    if (families.isEmpty()) {
        families.append(QString::fromLatin1(kStyleFontFamily));
    }
    buildStyleColorsAndFonts(scales.scale);
}
