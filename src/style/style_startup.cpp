#include "style/style_startup.h"

#include "style/style_constants.h"
#include "style/style_font.h"
#include "style/style_screen.h"

const char kStyleFontFamily[] = "Microsoft YaHei";

QString styleResourceLiteral(StyleResource resource) {
    switch (resource) {
    case StyleResource::Sprite125:
        return QString::fromLatin1(styleSheetForScale(2).path);
    case StyleResource::Sprite150:
        return QString::fromLatin1(styleSheetForScale(3).path);
    case StyleResource::Sprite200:
        return QString::fromLatin1(styleSheetForScale(4).path);
    case StyleResource::FontFamily:
        break;
    }
    return QString::fromLatin1(kStyleFontFamily);
}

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
        families.append(styleResourceLiteral(StyleResource::FontFamily));
    }
    buildStyleColorsAndFonts(scales.scale);
}
