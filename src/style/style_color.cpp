#include "style/style_color.h"

#include <map>

namespace {

// Never destroyed: handles in static records may outlive every other static.
std::map<uint32_t, StyleColorData *> &colorCache() {
    static auto *cache = new std::map<uint32_t, StyleColorData *>;
    return *cache;
}

StyleColorData *cachedColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    const uint32_t key = styleColorKey(red, green, blue, alpha);
    auto &cache = colorCache();
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    auto *data = new StyleColorData;
    data->color = QColor(red, green, blue, alpha);
    data->pen = QPen(data->color);
    data->brush = QBrush(data->color, Qt::SolidPattern);
    cache.emplace(key, data);
    return data;
}

} // namespace

uint32_t styleColorKey(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    return (uint32_t(red) << 24) | (uint32_t(green) << 16) | (uint32_t(blue) << 8) | uint32_t(alpha);
}

StyleColor::StyleColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
    : data_(cachedColor(red, green, blue, alpha)) {
}

StyleColor::StyleColor(const QColor &color)
    : data_(cachedColor(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()),
                        uint8_t(color.alpha()))) {
}

StyleColor::StyleColor(const StyleColor &other) {
    copyFrom(other);
}

StyleColor &StyleColor::operator=(const StyleColor &other) {
    if (this == &other) {
        return *this;
    }
    if (owner_) {
        delete data_;
    }
    copyFrom(other);
    return *this;
}

StyleColor::~StyleColor() {
    if (owner_) {
        delete data_;
    }
}

void StyleColor::copyFrom(const StyleColor &other) {
    owner_ = other.owner_;
    data_ = (other.owner_ && other.data_) ? new StyleColorData(*other.data_) : other.data_;
}

void clearStyleColorCache() {
    auto &cache = colorCache();
    for (auto &entry : cache) {
        delete entry.second;
    }
    cache.clear();
}
