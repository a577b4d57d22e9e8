#pragma once

#include "style/style_uninitialised.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

enum StyleFontFlag {
    StyleFontBold = 1,
    StyleFontItalic = 2,
    StyleFontUnderline = 4,
};

struct StyleFontInfo;
using StyleFontVariants = std::array<StyleFontInfo *, 8>;

// Shared data of one family, pixel size and flag combination. Lives in the
// process-wide font cache until destroyStyles().
struct StyleFontInfo {
    StyleFontInfo(int size, int flags, int family, const StyleFontVariants *variants);

    QFont font;
    QFontMetrics metrics;
    int height;
    int ascent;
    int descent;
    int spaceWidth;
    int elideWidth;
    // Indexed by flags; the entry of the font's own flags is the font itself.
    // A snapshot: it learns of a variant only when asked through this font.
    StyleFontVariants variants;
    int size;
    int flags;
    int family;
};

// A font handle: one pointer into the font cache. Copying copies the pointer;
// destruction frees nothing.
class StyleFont {
public:
    // The null font. Style constants start like this.
    StyleFont() = default;
    explicit StyleFont(StyleUninitialised) {}
    StyleFont(int size, int flags, int family, const StyleFontVariants *variants = nullptr);
    // Registers the family name (appending it to styleFontFamilies when new)
    // and returns its regular variant.
    StyleFont(int size, const QString &family);

    bool isNull() const { return info_ == nullptr; }
    const StyleFontInfo *info() const { return info_; }
    const StyleFontInfo *operator->() const { return info_; }
    bool operator==(const StyleFont &other) const { return info_ == other.info_; }
    bool operator!=(const StyleFont &other) const { return info_ != other.info_; }

    // Variants with one more flag; a flag already set gives the font itself.
    StyleFont bold() const { return withFlag(StyleFontBold); }
    StyleFont italic() const { return withFlag(StyleFontItalic); }
    StyleFont underline() const { return withFlag(StyleFontUnderline); }

private:
    explicit StyleFont(StyleFontInfo *info) : info_(info) {}
    StyleFont withFlag(int flag) const;

    StyleFontInfo *info_ = nullptr;
};

// Key of a font in the cache: ((family << 10) | size) << 3 | flags; sizes
// stay below 1024.
uint32_t styleFontKey(int size, int flags, int family);

// Family names; a font's family number is an index into this list. Fonts of
// the style tables use family 0, which the style start-up appends first.
QStringList &styleFontFamilies();

// Frees every cached font; handles still alive must not be dereferenced. The
// family list is kept.
void clearStyleFontCache();
