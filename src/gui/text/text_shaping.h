#pragma once

#include "gui/text/text_style.h"

#include <QFont>
#include <QString>

#include <memory>
#include <vector>

class QStackTextEngine;

// One shaping pass of a string in one font, read per character: each
// cluster's advance sits on its first character (0 on the others), with the
// engine's white-space, line-break and grapheme attributes.
class ShapedText {
public:
    ShapedText(const QString &text, const QFont &font);
    ~ShapedText();
    ShapedText(ShapedText &&) = delete;

    int size() const { return int(advance_.size()); }
    FixedWidth advance(int i) const { return advance_[i]; }
    FixedWidth width(int from, int to) const;
    bool isWhiteSpace(int i) const { return whiteSpace_[i]; }
    // A line may break before character i.
    bool isLineBreak(int i) const { return lineBreak_[i]; }
    bool isGraphemeStart(int i) const { return graphemeStart_[i]; }
    // Whether character i starts a cluster of glyphs.
    bool isClusterStart(int i) const { return clusterStart_[i]; }
    // The right side bearing of the last glyph of the cluster that holds
    // character i, in FixedWidth units.
    FixedWidth rightBearing(int i) const;

private:
    // Kept for the bearings, which are looked up only where asked.
    std::unique_ptr<QStackTextEngine> engine_;
    std::vector<FixedWidth> advance_;
    std::vector<bool> whiteSpace_, lineBreak_, graphemeStart_, clusterStart_;
    // Per cluster start: the item and the index of its last printed glyph,
    // -1 when it prints none.
    std::vector<int> item_, lastGlyph_;
};
