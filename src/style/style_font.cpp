#include "style/style_font.h"

#include <QHash>

#include <map>

namespace {

// Never destroyed: handles in static records may outlive every other static.
std::map<uint32_t, StyleFontInfo *> &fontCache() {
    static auto *cache = new std::map<uint32_t, StyleFontInfo *>;
    return *cache;
}

QHash<QString, int> &familyIndex() {
    static auto *index = new QHash<QString, int>;
    return *index;
}

QFont makeFont(int size, int flags, int family) {
    QFont font(styleFontFamilies().value(family));
    font.setPixelSize(size);
    font.setWeight((flags & StyleFontBold) ? 75 : 50);
    font.setItalic(flags & StyleFontItalic);
    font.setUnderline(flags & StyleFontUnderline);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}

StyleFontInfo *cachedFont(int size, int flags, int family, const StyleFontVariants *variants) {
    const uint32_t key = styleFontKey(size, flags, family);
    auto &cache = fontCache();
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    auto *info = new StyleFontInfo(size, flags, family, variants);
    cache.emplace(key, info);
    return info;
}

int registerFamily(const QString &name) {
    auto &index = familyIndex();
    QStringList &families = styleFontFamilies();
    if (index.size() != families.size()) {
        index.clear();
        for (int i = 0; i < families.size(); ++i) {
            index.insert(families.at(i), i);
        }
    }
    auto found = index.constFind(name);
    if (found != index.constEnd()) {
        return found.value();
    }
    families.append(name);
    index.insert(name, families.size() - 1);
    return families.size() - 1;
}

} // namespace

StyleFontInfo::StyleFontInfo(int size, int flags, int family, const StyleFontVariants *given)
    : font(makeFont(size, flags, family)),
      metrics(font),
      height(metrics.height()),
      ascent(metrics.ascent()),
      descent(metrics.descent()),
      spaceWidth(metrics.horizontalAdvance(QLatin1Char(' '))),
      elideWidth(3 * metrics.horizontalAdvance(QLatin1Char('.'))),
      variants(given ? *given : StyleFontVariants{}),
      size(size),
      flags(flags),
      family(family) {
    variants[flags & 7] = this;
}

uint32_t styleFontKey(int size, int flags, int family) {
    return ((uint32_t(family) << 10 | uint32_t(size)) << 3) | uint32_t(flags);
}

StyleFont::StyleFont(int size, int flags, int family, const StyleFontVariants *variants)
    : info_(cachedFont(size, flags, family, variants)) {
}

StyleFont::StyleFont(int size, const QString &family)
    : info_(cachedFont(size, 0, registerFamily(family), nullptr)) {
}

StyleFont StyleFont::withFlag(int flag) const {
    const int flags = info_->flags | flag;
    if (flags == info_->flags) {
        return *this;
    }
    StyleFontInfo *&variant = info_->variants[flags];
    if (!variant) {
        variant = cachedFont(info_->size, flags, info_->family, &info_->variants);
    }
    return StyleFont(variant);
}

QStringList &styleFontFamilies() {
    static auto *families = new QStringList;
    return *families;
}

void clearStyleFontCache() {
    auto &cache = fontCache();
    for (auto &entry : cache) {
        delete entry.second;
    }
    cache.clear();
}
