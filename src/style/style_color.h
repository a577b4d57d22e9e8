#pragma once

#include "style/style_uninitialised.h"

#include <QBrush>
#include <QColor>
#include <QPen>

#include <cstdint>

// Shared, immutable data of one distinct colour. Lives in the process-wide
// colour cache until destroyStyles().
struct StyleColorData {
    QColor color;
    QPen pen;
    QBrush brush;
};

// A colour handle: one pointer into the colour cache plus an owner flag.
// Handles built by the constructors never own their data, so copies share it
// and nothing is freed until destroyStyles(). Only a handle whose owner flag
// is set (none in this system today) deep-copies and frees on its own.
class StyleColor {
public:
    // The null colour: no data, not owning. Style constants start like this.
    StyleColor() = default;
    explicit StyleColor(StyleUninitialised) {}
    StyleColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255);
    explicit StyleColor(const QColor &color);

    StyleColor(const StyleColor &other);
    StyleColor &operator=(const StyleColor &other);
    ~StyleColor();

    bool isNull() const { return data_ == nullptr; }
    const StyleColorData *data() const { return data_; }
    bool ownsData() const { return owner_; }

    // Valid only for a non-null handle.
    const QColor &color() const { return data_->color; }
    const QPen &pen() const { return data_->pen; }
    const QBrush &brush() const { return data_->brush; }

    const StyleColorData *operator->() const { return data_; }
    bool operator==(const StyleColor &other) const { return data_ == other.data_; }
    bool operator!=(const StyleColor &other) const { return data_ != other.data_; }

private:
    void copyFrom(const StyleColor &other);

    StyleColorData *data_ = nullptr;
    bool owner_ = false;
};

// Key of a colour in the cache: 0xRRGGBBAA.
uint32_t styleColorKey(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

// Frees every cached colour; handles still alive must not be dereferenced.
void clearStyleColorCache();
