/*
 * Shapes a string once with Qt's text engine and spreads the result over arrays indexed by
 * character. The constructor splits the text into items, copies the character attributes, then
 * shapes each item and sums the advances of every glyph cluster onto the cluster's first
 * character. Width queries afterwards only add up stored numbers. Bearings go back to the engine,
 * which is why it lives as long as the object.
 */
#include "gui/text/text_shaping.h"

#include <private/qfontengine_p.h>
#include <private/qtextengine_p.h>

#include <algorithm>

ShapedText::ShapedText(const QString &text, const QFont &font) {
    const int n = text.size();
    advance_.assign(n, 0);
    whiteSpace_.assign(n, false);
    lineBreak_.assign(n, false);
    graphemeStart_.assign(n, false);
    clusterStart_.assign(n, false);
    item_.assign(n, 0);
    lastGlyph_.assign(n, -1);
    // Empty text gets no engine; rightBearing then returns 0 from its range check before it would
    // touch one.
    if (n == 0) {
        return;
    }
    engine_ = std::make_unique<QStackTextEngine>(text, font);
    QStackTextEngine &engine = *engine_;
    engine.itemize();
    const QCharAttributes *attributes = engine.attributes();
    for (int i = 0; i < n; ++i) {
        whiteSpace_[i] = attributes[i].whiteSpace;
        lineBreak_[i] = attributes[i].lineBreak;
        graphemeStart_[i] = attributes[i].graphemeBoundary;
    }
    const int items = engine.layoutData->items.size();
    for (int item = 0; item < items; ++item) {
        // Shaping comes before the glyph and cluster pointers are fetched, because it fills that
        // storage and may move it.
        engine.shape(item);
        const QScriptItem &si = engine.layoutData->items.at(item);
        const int from = si.position;
        const int length = engine.length(item);
        const QGlyphLayout glyphs = engine.shapedGlyphs(&si);
        const unsigned short *clusters = engine.logClusters(&si);
        // Glyph ranges of clusters: the glyphs from a cluster's first glyph
        // up to the next larger first glyph of any cluster.
        std::vector<int> starts;
        starts.reserve(length);
        for (int i = 0; i < length; ++i) {
            starts.push_back(clusters[i]);
        }
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        for (int i = 0; i < length; ++i) {
            // The later characters of a cluster keep the defaults from above: no advance, no
            // cluster start and no last glyph.
            if (i > 0 && clusters[i] == clusters[i - 1]) {
                continue;
            }
            const int glyphFrom = clusters[i];
            // With clusters 0, 0, 1, 3 and five glyphs the starts are 0, 1 and 3: character 0
            // takes glyph 0, character 2 takes glyphs 1 and 2, and character 3, having no larger
            // start, takes the rest, 3 and 4.
            auto next = std::upper_bound(starts.begin(), starts.end(), glyphFrom);
            const int glyphTo = next == starts.end() ? glyphs.numGlyphs : *next;
            FixedWidth width = 0;
            int lastPrinted = -1;
            for (int g = glyphFrom; g < glyphTo && g < glyphs.numGlyphs; ++g) {
                if (glyphs.attributes[g].dontPrint) {
                    continue;
                }
                width += glyphs.effectiveAdvance(g).value();
                lastPrinted = g;
            }
            advance_[from + i] = width;
            clusterStart_[from + i] = true;
            item_[from + i] = item;
            lastGlyph_[from + i] = lastPrinted;
        }
    }
}

// Sums the half-open range [from, to). A range that begins inside a cluster leaves out that
// cluster's advance, which sits on its first character.
FixedWidth ShapedText::width(int from, int to) const {
    FixedWidth result = 0;
    for (int i = from; i < to; ++i) {
        result += advance_[i];
    }
    return result;
}

// Defined here because the header only declares QStackTextEngine, and the unique_ptr needs the
// full type to delete it.
ShapedText::~ShapedText() = default;

FixedWidth ShapedText::rightBearing(int i) const {
    while (i > 0 && !clusterStart_[i]) {
        --i;
    }
    if (i < 0 || i >= size() || lastGlyph_[i] < 0) {
        return 0;
    }
    const QScriptItem &si = engine_->layoutData->items.at(item_[i]);
    QFontEngine *fontEngine = engine_->fontEngine(si);
    if (!fontEngine) {
        return 0;
    }
    qreal right = 0.;
    fontEngine->getGlyphBearings(engine_->shapedGlyphs(&si).glyphs[lastGlyph_[i]], nullptr, &right);
    // Pixels become 26.6 units, cut toward zero: 1.5 gives 96.
    return FixedWidth(right * 64.);
}
