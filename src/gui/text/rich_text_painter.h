#pragma once

#include "gui/text/rich_text.h"
#include "gui/text/text_shaping.h"

#include <QPen>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// The line walk of one paint, height or hit-test call: breaks the blocks
// into lines for a width and, line by line, draws them or answers what lies
// under a point.
class RichTextPainter {
public:
    RichTextPainter(QPainter *p, const RichText *t);

    void draw(int left, int top, int w, Qt::Alignment align, int yFrom, int yTo, int selectedFrom, int selectedTo);
    void drawElided(int left, int top, int w, int lines, Qt::Alignment align, int removeFromEnd);
    int countHeight(int w);
    // Where each line of the count at that width ends.
    std::vector<int> lineEnds(int w);
    // The width a layout for `width` breaks at: never below the resize width.
    static int layoutWidth(const RichText *t, int width);
    RichText::State stateAt(int x, int y, int w, Qt::Alignment align);
    RichText::Symbol symbolAt(int x, int y, int w, Qt::Alignment align);

private:
    struct Item {
        int from = 0;
        int to = 0;
        int blockIndex = 0;
        quint8 level = 0;
        FixedWidth width = 0;
        FixedWidth x = 0;
        std::shared_ptr<ShapedText> shaped; // text items only
        StyleFont font;
        bool ellipsis = false;
        // For letters that join: the item shaped with up to two characters
        // of context on each side, starting at joinedFrom.
        std::shared_ptr<QTextLayout> joined;
        int joinedFrom = 0;
    };

    void lookUp(int x, int y, int w, Qt::Alignment align, RichText::State &state, RichText::Symbol &symbol);
    void walk();
    // Ends the line at character `lineEnd`; false stops the walk.
    bool finishLine(int lineEnd, int lastBlock);
    bool drawLine(int lineEnd, int lastBlock);
    void buildItems(int from, int to, int firstBlock, int lastBlock, std::vector<Item> &items);
    void prepareParagraph(int blockIndex);
    void placeItems(std::vector<Item> &items, FixedWidth startX);
    void elide(std::vector<Item> &items, int &lineEnd, int lastBlock);
    void paintItems(const std::vector<Item> &items, int yLine, int yDelta);
    void drawTextItem(const Item &item, qreal x, qreal baseline);
    // Shapes a text item of a joining script with its neighbours, up to
    // `limit`, and takes its width from that.
    void shapeJoined(Item &item, int limit);
    void hitTest(const std::vector<Item> &items, FixedWidth startX, FixedWidth lineWidth, int yLine, int yDelta,
                 int lineEnd, int lastBlock);
    StyleFont itemFont(const ITextBlock &block) const;
    QPen itemPen(const ITextBlock &block) const;
    int blockEnd(int blockIndex) const;
    int blockIndexAt(int position) const;

    QPainter *p_;
    const RichText *t_;
    QPen originalPen_;
    int x_ = 0, y_ = 0, w_ = 0;
    Qt::Alignment align_ = Qt::AlignLeft;
    int yFrom_ = 0, yTo_ = -1;
    int selectedFrom_ = 0, selectedTo_ = 0;
    bool elideLast_ = false;
    int elideRemoveFromEnd_ = 0;
    bool countOnly_ = false;
    int height_ = 0;
    std::vector<int> *lineEnds_ = nullptr;

    // The current line.
    int lineStart_ = 0;
    int lineStartBlock_ = 0;
    int lineHeight_ = 0;
    FixedWidth widthLeft_ = 0;

    // The current paragraph.
    int paragraphStart_ = 0;
    int paragraphEnd_ = 0;
    int paragraphDirection_ = DirectionAuto;
    bool paragraphAnalysed_ = false;
    std::vector<quint8> paragraphLevels_;

    // Hit-testing.
    bool lookup_ = false;
    int lookupX_ = 0, lookupY_ = 0;
    RichText::State *state_ = nullptr;
    RichText::Symbol *symbol_ = nullptr;
    // Whether the walk came to a line at or below the probe.
    bool lookupReached_ = false;
};
