/*
 * Lays out a parsed text in lines and, with the same pass, draws it, measures it or finds what
 * lies under a point. A walk over the blocks decides where lines break and hands over each line as
 * it ends; that line is then either counted, or built into runs, put in visual order, and painted
 * or hit-tested. The modes share the breaking code, so heights, line ends, pixels and lookups
 * agree for one width. Results and mode flags live in the painter's fields, and the entry points
 * at the end make a fresh painter for each call. Widths are in 64ths of a pixel, heights in whole
 * pixels.
 */
#include "gui/text/rich_text_painter.h"

#include "gui/text/rich_text_lines.h"

#include "gui/text/text_bidi.h"
#include "gui/text/text_emoji_paint.h"
#include "style/style_constants.h"

#include <QGuiApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

// elide() measures this text and paintItems() draws it, so both must take it from here or the room
// kept for it would be wrong.
const QString &ellipsisText() {
    static const QString text = QStringLiteral("...");
    return text;
}

// itemPen() compares a link's type with this to give hashtags their own fixed colour.
const QLatin1String hashtagType("HashtagLink");

// Whether the characters hold a script whose letters change shape with their
// neighbours (Hebrew to Mongolian, the Indic extensions, Arabic forms): only
// those are shaped with context across runs.
bool joinsAcrossRuns(const QString &text, int from, int to) {
    // The range is half open, and one matching letter is enough to answer yes. Going by UTF-16
    // units suffices, as the ranges lie outside the surrogates.
    const QChar *data = text.constData();
    for (int i = from; i < to; ++i) {
        const ushort u = data[i].unicode();
        if ((u >= 0x0590 && u <= 0x18AF) || (u >= 0xA800 && u <= 0xABFF) || (u >= 0xFB1D && u <= 0xFEFC)) {
            return true;
        }
    }
    return false;
}

} // namespace

RichTextPainter::RichTextPainter(QPainter *p, const RichText *t) : p_(p), t_(t) {}

// A block stores only where it starts, so its end is the start of the next one, or the end of the
// text for the last. This holds only while the blocks are in text order without gaps.
int RichTextPainter::blockEnd(int blockIndex) const {
    const TextBlocks &blocks = t_->blocks_;
    return blockIndex + 1 < int(blocks.size()) ? blocks[blockIndex + 1]->from() : t_->text_.size();
}

int RichTextPainter::blockIndexAt(int position) const {
    const TextBlocks &blocks = t_->blocks_;
    auto after = std::upper_bound(blocks.begin(), blocks.end(), position,
                                  [](int pos, const TextBlockPtr &block) { return pos < block->from(); });
    return std::max(int(after - blocks.begin()) - 1, 0);
}

void RichTextPainter::draw(int left, int top, int w, Qt::Alignment align, int yFrom, int yTo, int selectedFrom,
                           int selectedTo) {
    if (t_->isEmpty()) {
        return;
    }
    x_ = left;
    w_ = w;
    align_ = align;
    yFrom_ = yFrom;
    yTo_ = yTo;
    selectedFrom_ = selectedFrom;
    selectedTo_ = selectedTo;
    // Plain text is drawn in the pen the caller had set, so the pen is kept before items change
    // it.
    if (p_) {
        p_->setFont(t_->font_->font);
        originalPen_ = p_->pen();
        if (p_->hasClipping()) {
            // Lines outside the clip are skipped. The walk counts y from the top of the text,
            // hence the subtraction, and QRect::bottom() is inclusive, hence the + 1. With top 100
            // and a clip over rows 150 to 199, only y from 50 up to 100 is drawn. A negative yTo_
            // means no lower limit and is replaced by the clip's.
            const QRect clip = p_->clipBoundingRect().toAlignedRect();
            yFrom_ = std::max(yFrom_, clip.top() - top);
            yTo_ = yTo_ < 0 ? clip.bottom() + 1 - top : std::min(yTo_, clip.bottom() + 1 - top);
        }
    }
    p_->save();
    p_->translate(0, top);
    walk();
    p_->restore();
}

void RichTextPainter::drawElided(int left, int top, int w, int lines, Qt::Alignment align, int removeFromEnd) {
    if (lines <= 0 || t_->isEmpty()) {
        return;
    }
    // The bottom limit given to draw() is what marks the last line: walk() and drawLine() treat
    // the line that reaches lines times the font height as the one to elide. The empty selection
    // 0, 0 paints no highlight.
    elideLast_ = true;
    elideRemoveFromEnd_ = removeFromEnd;
    draw(left, top, w, align, 0, lines * t_->font_->height, 0, 0);
}

// Adds up line heights without shaping or drawing, so no painter device is needed. height_ only
// grows, which is why a painter counts once.
int RichTextPainter::countHeight(int w) {
    countOnly_ = true;
    w_ = w;
    walk();
    return height_;
}

RichText::State RichTextPainter::stateAt(int x, int y, int w, Qt::Alignment align) {
    RichText::State state;
    RichText::Symbol symbol;
    // Left or right of the text's box the state stays as constructed, without a link. symbolAt()
    // has no such check, since a selection dragged outside the box still needs a position.
    if (x >= 0 && x < w) {
        lookUp(x, y, w, align, state, symbol);
    }
    return state;
}

RichText::Symbol RichTextPainter::symbolAt(int x, int y, int w, Qt::Alignment align) {
    RichText::State state;
    RichText::Symbol symbol;
    lookUp(x, y, w, align, state, symbol);
    return symbol;
}

void RichTextPainter::lookUp(int x, int y, int w, Qt::Alignment align, RichText::State &state,
                             RichText::Symbol &symbol) {
    if (t_->isEmpty() || y < 0) {
        return;
    }
    state_ = &state;
    symbol_ = &symbol;
    lookup_ = true;
    lookupX_ = x;
    lookupY_ = y;
    w_ = w;
    align_ = align;
    // The walk stops at the line that holds y.
    yFrom_ = y;
    yTo_ = y + 1;
    walk();
    if (!lookupReached_) {
        // Below the last line: after the text, so that a selection dragged
        // on under it runs to the end instead of back to the start.
        symbol = {quint16(t_->text_.size() - 1), true, false};
    }
}

// Sets the range, base direction and bidi levels of the paragraph that starts at this block. It
// has to run before any line of the paragraph is drawn, as items, alignment and hit tests read
// these fields; a count does without them. The index must be 0 or follow a newline block, because
// the block before it is read as one.
void RichTextPainter::prepareParagraph(int blockIndex) {
    const TextBlocks &blocks = t_->blocks_;
    paragraphAnalysed_ = false;
    paragraphLevels_.clear();
    // A newline that ends the text leaves no block after it, so the paragraph is empty.
    if (blockIndex >= int(blocks.size())) {
        paragraphStart_ = paragraphEnd_ = t_->text_.size();
        return;
    }
    paragraphStart_ = blocks[blockIndex]->from();
    paragraphDirection_ = blockIndex == 0 ? t_->startDirection_
                                          : static_cast<const NewlineBlock &>(*blocks[blockIndex - 1]).nextDirection();
    // A paragraph without a direction of its own takes that of the application.
    if (paragraphDirection_ == DirectionAuto) {
        paragraphDirection_ = QGuiApplication::isRightToLeft() ? DirectionRightToLeft : DirectionLeftToRight;
    }
    paragraphEnd_ = t_->text_.size();
    // The analysis is skipped for a left-to-right paragraph whose blocks need none. Its levels
    // then stay empty, which buildItems() reads as one level for everything and shapeJoined() as
    // no context to add.
    bool needed = paragraphDirection_ == DirectionRightToLeft;
    for (int i = blockIndex; i < int(blocks.size()); ++i) {
        if (blocks[i]->type() == BlockNewline) {
            paragraphEnd_ = blocks[i]->from();
            break;
        }
        if (!needed && blocks[i]->type() != BlockEmoji) {
            needed = needsBidi(t_->text_, blocks[i]->from(), blockEnd(i));
        }
    }
    if (needed) {
        paragraphLevels_ =
            paragraphLevels(t_->text_.mid(paragraphStart_, paragraphEnd_ - paragraphStart_), paragraphDirection_);
    }
    paragraphAnalysed_ = true;
}

// Places blocks and words one by one, keeping in widthLeft_ what remains of the line. A
// finishLine() that returns false ends the walk: the line was elided, held the looked-up point or
// lay below the limit.
void RichTextPainter::walk() {
    const TextBlocks &blocks = t_->blocks_;
    if (blocks.empty()) {
        return;
    }
    const FixedWidth full = fixedFromPixels(w_);
    const StyleFont &font = t_->font_;
    y_ = 0;
    lineStart_ = 0;
    lineStartBlock_ = 0;
    lineHeight_ = 0;
    widthLeft_ = full;
    if (!countOnly_) {
        prepareParagraph(0);
    }
    FixedWidth lastRightBearing = 0, lastRightPadding = 0;
    const int count = int(blocks.size());
    for (int i = 0; i < count; ++i) {
        const ITextBlock &block = *blocks[i];
        const int height = blockHeight(block, font);
        if (block.type() == BlockNewline) {
            // A line with nothing on it but the newline still takes that block's height.
            if (!lineHeight_) {
                lineHeight_ = height;
            }
            // The newline belongs to the line it ends, so the next one starts right after it. A
            // text "a\n" thus has one line, as nothing is left after the newline, and "a\n\nb" has
            // three.
            if (!finishLine(block.from() + 1, i)) {
                return;
            }
            lineStartBlock_ = i + 1;
            widthLeft_ = full - (block.width() - block.rightBearing());
            if (elideLast_ && elideRemoveFromEnd_ > 0 && y_ + height >= yTo_) {
                widthLeft_ -= fixedFromPixels(elideRemoveFromEnd_);
            }
            lastRightBearing = block.rightBearing();
            lastRightPadding = block.rightPadding();
            if (!countOnly_) {
                prepareParagraph(i + 1);
            }
            continue;
        }
        // The spaces and bearing after the previous item are charged only once something follows
        // them, so spaces at a line's end push nothing over. With 100 pixels and no bearings, a
        // word of 40 followed by 5 of spaces leaves 60; the next word of 56 needs 61 and wraps.
        const FixedWidth need =
            block.leftPadding() + lastRightBearing + lastRightPadding + block.width() - block.rightBearing();
        // A block that fits, or an emoji or skip block that starts its line
        // and stays there however wide it is.
        if (widthLeft_ - need >= 0 || (block.type() != BlockText && lineStart_ >= block.from())) {
            widthLeft_ -= need;
            lineHeight_ = std::max(lineHeight_, height);
            lastRightBearing = block.rightBearing();
            lastRightPadding = block.rightPadding();
            continue;
        }
        // True when the current line, at the height it would have with this block, is the last one
        // to show. What does not fit is then kept on the line to be cut instead of moving down.
        auto eliding = [&] { return elideLast_ && yTo_ >= 0 && y_ + std::max(lineHeight_, height) >= yTo_; };
        if (block.type() != BlockText) {
            if (eliding()) {
                widthLeft_ -= need;
                lineHeight_ = std::max(lineHeight_, height);
                finishLine(blockEnd(i), i);
                return;
            }
            // The line ends before this block, which then starts the next one. lineStartBlock_ may
            // change only after the call, since drawLine() still reads the old value.
            if (!finishLine(block.from(), i - 1)) {
                return;
            }
            lineStartBlock_ = i;
            widthLeft_ = full - (block.width() - block.rightBearing());
            lineHeight_ = height;
            lastRightBearing = block.rightBearing();
            lastRightPadding = block.rightPadding();
            continue;
        }
        const std::vector<RichTextWord> &words = static_cast<const TextBlock &>(block).words();
        const int wordCount = int(words.size());
        // The latest word at which the line may break, or -1 if there is none. When the block does
        // not start the line, its own start is such a place.
        int breakWord = lineStart_ < block.from() ? 0 : -1;
        FixedWidth leftPadding = block.leftPadding();
        for (int j = 0; j < wordCount;) {
            const RichTextWord &word = words[j];
            const FixedWidth wordNeed =
                leftPadding + lastRightBearing + lastRightPadding + word.fullWidth() - word.rightBearing;
            // A word that fits joins the line; so does a word alone on its
            // line, however wide it is.
            const bool fits = widthLeft_ - wordNeed >= 0;
            // A break at the line's own start would leave an empty line and repeat without end, so
            // it must lie further on.
            const bool breakable = breakWord >= 0 && (breakWord == 0 ? block.from() : words[breakWord].from) > lineStart_;
            if (fits || (!eliding() && !breakable && word.from <= lineStart_)) {
                widthLeft_ -= wordNeed;
                leftPadding = 0;
                lastRightBearing = word.rightBearing;
                lastRightPadding = word.fullPadding();
                lineHeight_ = std::max(lineHeight_, height);
                ++j;
                // Only the start of a whole word is a place to break; the pieces of a long word
                // are passed over, so that the word moves down in one if it can.
                if (j < wordCount && !words[j].isPiece()) {
                    breakWord = j;
                }
                continue;
            }
            int newLineAt;
            // Three ways to end the line. When eliding, the word is taken although too wide, which
            // makes widthLeft_ negative and tells drawLine() to cut. Otherwise the line goes back
            // to the last place to break, and failing that, splits the long word before the piece
            // that did not fit.
            if (eliding()) {
                newLineAt = j + 1;
                widthLeft_ -= wordNeed;
            } else if (breakable) {
                newLineAt = breakWord;
            } else {
                newLineAt = j;
            }
            const int lineEnd = newLineAt < wordCount ? words[newLineAt].from : blockEnd(i);
            lineHeight_ = std::max(lineHeight_, height);
            if (!finishLine(lineEnd, i)) {
                return;
            }
            lineStartBlock_ = newLineAt < wordCount ? i : i + 1;
            widthLeft_ = full;
            lastRightBearing = 0;
            lastRightPadding = 0;
            leftPadding = 0;
            breakWord = -1;
            // This may step back: words already placed after the break are measured again on the
            // new line. It cannot loop, as the new line starts further on than the old one did.
            j = newLineAt;
        }
    }
    // The last line has no newline to end it. While counting, a rest that took up no width adds no
    // height.
    if (lineStart_ < t_->text_.size() && (!countOnly_ || widthLeft_ < full)) {
        finishLine(t_->text_.size(), count - 1);
    }
}

// Counting and drawing part here. drawLine() reads the line's start, top and height, so they are
// moved on only after it.
bool RichTextPainter::finishLine(int lineEnd, int lastBlock) {
    bool go = true;
    if (countOnly_) {
        height_ += lineHeight_;
        if (lineEnds_) {
            lineEnds_->push_back(lineEnd);
        }
    } else {
        go = drawLine(lineEnd, lastBlock);
    }
    y_ += lineHeight_;
    lineStart_ = lineEnd;
    lineHeight_ = 0;
    return go;
}

// Cuts the blocks down to the range from..to and splits text where the bidi level changes, so that
// each item has one font and one direction. Items come out in text order; placeItems() reorders
// them later.
void RichTextPainter::buildItems(int from, int to, int firstBlock, int lastBlock, std::vector<Item> &items) {
    const TextBlocks &blocks = t_->blocks_;
    for (int i = firstBlock; i <= lastBlock && i < int(blocks.size()); ++i) {
        const ITextBlock &block = *blocks[i];
        const int start = std::max<int>(block.from(), from);
        const int end = std::min(blockEnd(i), to);
        if (start >= end || block.type() == BlockNewline) {
            continue;
        }
        int runStart = start;
        while (runStart < end) {
            int runEnd = end;
            quint8 level = paragraphDirection_ == DirectionRightToLeft ? 1 : 0;
            if (!paragraphLevels_.empty()) {
                level = paragraphLevels_[runStart - paragraphStart_];
                // An emoji or skip block is drawn as a unit, so it takes the level of its first
                // character and is not split.
                if (block.type() == BlockText) {
                    runEnd = runStart + 1;
                    while (runEnd < end && paragraphLevels_[runEnd - paragraphStart_] == level) {
                        ++runEnd;
                    }
                }
            }
            Item item;
            item.from = runStart;
            item.to = runEnd;
            item.blockIndex = i;
            item.level = level;
            if (block.type() == BlockText) {
                item.font = itemFont(block);
                item.shaped = std::make_shared<ShapedText>(t_->text_.mid(runStart, runEnd - runStart), item.font->font);
                item.width = item.shaped->width(0, item.shaped->size());
                // The context may reach past the end of the line, up to the end of the paragraph.
                shapeJoined(item, paragraphEnd_);
            } else if (block.type() == BlockEmoji) {
                item.width = block.width();
                // The space after an emoji counts only when the item still holds it; at a line's
                // end drawLine() has trimmed it and the item stops short of the block's end.
                if (runEnd == blockEnd(i) && block.rightPadding() > 0 && runEnd - runStart > 1) {
                    item.width += block.rightPadding();
                }
            } else {
                item.width = block.width();
            }
            items.push_back(std::move(item));
            runStart = runEnd;
        }
    }
}

// Shortens the line so that the dots fit after it, and moves lineEnd to the cut. Items must still
// be in text order, as the cut drops what comes last in the text and not what stands last on
// screen.
void RichTextPainter::elide(std::vector<Item> &items, int &lineEnd, int lastBlock) {
    const StyleFont &font = t_->font_;
    const FixedWidth ellipsis = FixedWidth(font->metrics.horizontalAdvance(ellipsisText()) * 64);
    // With a width of 100 pixels, 10 for the dots and nothing to leave free, items get 90. If they
    // are 50 and 60 wide, the first stays and the second is cut to at most 40.
    const FixedWidth room = fixedFromPixels(w_ - elideRemoveFromEnd_) - ellipsis;
    FixedWidth used = 0;
    int cutBlock = lastBlock;
    quint8 level = paragraphDirection_ == DirectionRightToLeft ? 1 : 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        Item &item = items[k];
        if (used + item.width <= room) {
            used += item.width;
            continue;
        }
        cutBlock = item.blockIndex;
        std::size_t keep = k;
        if (item.shaped) {
            const std::shared_ptr<ShapedText> whole = item.shaped;
            // Moves a cut back to the start of a cluster, so that a ligature or a letter with its
            // marks is not split.
            auto clusterBefore = [&](int at) {
                while (at > 0 && at < whole->size() && !whole->isClusterStart(at)) {
                    --at;
                }
                return at;
            };
            int cut = 0;
            FixedWidth grown = used;
            for (int i = 0; i < whole->size(); ++i) {
                if (whole->isClusterStart(i) && grown + whole->advance(i) > room) {
                    break;
                }
                grown += whole->advance(i);
                cut = i + 1;
            }
            cut = clusterBefore(cut);
            // The cut part may shape wider than its share of the whole
            // (ligatures, joining forms): shaped again, at most four times.
            for (int attempt = 0; cut > 0 && attempt < 4; ++attempt) {
                item.to = item.from + cut;
                item.shaped = std::make_shared<ShapedText>(t_->text_.mid(item.from, cut), item.font->font);
                item.width = item.shaped->width(0, cut);
                // The item's own end is the limit here, so that the letters cut off do not shape
                // the one before the dots.
                shapeJoined(item, item.to);
                if (used + item.width <= room) {
                    break;
                }
                cut = clusterBefore(cut - 1);
            }
            if (cut > 0) {
                keep = k + 1;
            }
        }
        lineEnd = keep > 0 ? items[keep - 1].to : items[k].from;
        items.resize(keep);
        break;
    }
    // The dots have the paragraph's base level, so they end up on the left in a right-to-left
    // line. They cover no text, and take font and colour from the block where the cut fell.
    Item dots;
    dots.from = dots.to = lineEnd;
    dots.blockIndex = cutBlock;
    dots.level = level;
    dots.ellipsis = true;
    dots.font = itemFont(*t_->blocks_[cutBlock]);
    dots.shaped = std::make_shared<ShapedText>(ellipsisText(), dots.font->font);
    dots.width = dots.shaped->width(0, dots.shaped->size());
    items.push_back(std::move(dots));
}

void RichTextPainter::placeItems(std::vector<Item> &items, FixedWidth startX) {
    std::vector<quint8> levels;
    levels.reserve(items.size());
    for (const Item &item : items) {
        levels.push_back(item.level);
    }
    // Maps places from left to right to item indexes. With levels 0, 1, 1, 0 the order is 0, 2, 1,
    // 3: the two right-to-left items swap.
    const std::vector<int> order = visualOrder(levels);
    std::vector<Item> visual;
    visual.reserve(items.size());
    FixedWidth x = startX;
    for (int index : order) {
        Item item = items[index];
        item.x = x;
        x += item.width;
        visual.push_back(std::move(item));
    }
    items.swap(visual);
}

bool RichTextPainter::drawLine(int lineEnd, int lastBlock) {
    const StyleFont &font = t_->font_;
    const int fontHeight = font->height;
    // Text is centred in a line made taller by other blocks: a line of 24 with a font of 18 starts
    // its text 3 pixels down.
    const int yDelta = (lineHeight_ - fontHeight) / 2;
    if (yTo_ >= 0 && y_ + yDelta >= yTo_) {
        lookupReached_ = true;
        return false;
    }
    // A line wholly above the range is passed over, but the walk goes on.
    if (y_ + yDelta + fontHeight <= yFrom_) {
        return true;
    }
    lookupReached_ = true;
    const QString &text = t_->text_;
    int end = lineEnd;
    while (end > lineStart_ && text.at(end - 1) == QLatin1Char('\n')) {
        --end;
    }
    // Spaces at the end are neither drawn nor hit, except that a line of a single space keeps it.
    if (!(end - lineStart_ == 1 && text.at(lineStart_) == QLatin1Char(' '))) {
        while (end > lineStart_ && text.at(end - 1) == QLatin1Char(' ')) {
            --end;
        }
    }
    lastBlock = std::min(std::max(lastBlock, lineStartBlock_), int(t_->blocks_.size()) - 1);
    // The last shown line is elided when text follows it, or when it took
    // the text's last word although that did not fit.
    const bool elided = elideLast_ && (lineEnd < text.size() || widthLeft_ < 0) && y_ + lineHeight_ >= yTo_;
    std::vector<Item> items;
    buildItems(lineStart_, end, lineStartBlock_, lastBlock, items);
    if (elided) {
        elide(items, end, lastBlock);
    }
    const bool rtl = paragraphDirection_ == DirectionRightToLeft;
    FixedWidth lineWidth = 0;
    for (const Item &item : items) {
        lineWidth += item.width;
    }
    const FixedWidth full = fixedFromPixels(w_);
    // The walk's rest no longer holds once the line was cut, so it is taken from the items.
    const FixedWidth widthLeft = elided ? full - lineWidth : widthLeft_;
    FixedWidth startX = fixedFromPixels(x_);
    if (align_ & Qt::AlignHCenter) {
        // Adding 32, half a pixel, before rounding down rounds to the nearest pixel: a rest of 101
        // pixels is 6464, half of it plus 32 is 3264, and the shift is 51 pixels.
        startX += fixedFromPixels(pixelsFloor(widthLeft / 2 + 32));
    } else if (((align_ & Qt::AlignLeft) && rtl) || ((align_ & Qt::AlignRight) && !rtl)) {
        startX += widthLeft;
    }
    placeItems(items, startX);
    if (lookup_) {
        hitTest(items, startX, lineWidth, y_, yDelta, end, lastBlock);
        return false;
    }
    if (p_ && selectedTo_ > selectedFrom_) {
        const QBrush &selection = currentTextStyle().selectionColor.brush();
        const bool fromStart = selectedTo_ > lineStart_ && lineStart_ > 0 && selectedFrom_ <= lineStart_;
        const bool toEnd = selectedTo_ >= lineEnd && lineEnd < text.size() && selectedFrom_ < lineEnd &&
                           t_->blocks_[lastBlock]->type() != BlockSkip;
        const qreal top = y_ + yDelta;
        const qreal left = x_, right = x_ + w_;
        const qreal contentLeft = startX / 64., contentRight = (startX + lineWidth) / 64.;
        if (rtl ? toEnd : fromStart) {
            p_->fillRect(QRectF(left, top, contentLeft - left, fontHeight), selection);
        }
        if (rtl ? fromStart : toEnd) {
            p_->fillRect(QRectF(contentRight, top, right - contentRight, fontHeight), selection);
        }
    }
    if (p_) {
        paintItems(items, y_, yDelta);
    }
    return !elided;
}

StyleFont RichTextPainter::itemFont(const ITextBlock &block) const {
    const StyleFont &font = t_->font_;
    StyleFont result = blockFont(font, block.flags());
    const quint16 index = block.linkIndex();
    // Link indexes count from 1, with 0 for no link, and an entry in the list may be null.
    if (index && index <= t_->links_.size() && t_->links_[index - 1]) {
        const TextLinkPtr &link = t_->links_[index - 1];
        const FlatLabelStyle &style = currentTextStyle();
        // While one link is pressed, no other shows as hovered.
        const bool hovered = hoveredTextLink() == link && (!pressedTextLink() || pressedTextLink() == link);
        const StyleFont &linkFont = hovered ? style.linkOverFont : style.linkFont;
        if (!linkFont.isNull() && linkFont != font) {
            // Bold, italic and the like are applied to the link font only if it shares the text's
            // family; a different family is used as it is.
            result = linkFont->family == font->family ? blockFont(linkFont, block.flags()) : linkFont;
        }
    }
    return result;
}

QPen RichTextPainter::itemPen(const ITextBlock &block) const {
    const quint16 index = block.linkIndex();
    const FlatLabelStyle &style = currentTextStyle();
    if (index && index <= t_->links_.size() && t_->links_[index - 1]) {
        const TextLinkPtr &link = t_->links_[index - 1];
        // Links go before code: linked code gets the link's colour, and a hashtag keeps its own
        // whether hovered or pressed.
        if (link->type() == hashtagType) {
            return QPen(QColor(104, 199, 122, 255));
        }
        if (hoveredTextLink() == link && pressedTextLink() == link) {
            return style.linkDownColor.pen();
        }
        return style.linkColor.pen();
    }
    if (block.flags() & (BlockCode | BlockPre)) {
        return style.codeColor.pen();
    }
    return originalPen_;
}

void RichTextPainter::paintItems(const std::vector<Item> &items, int yLine, int yDelta) {
    const StyleFont &font = t_->font_;
    const QString &text = t_->text_;
    const QBrush &selection = currentTextStyle().selectionColor.brush();
    const int top = yLine + yDelta;
    for (const Item &item : items) {
        const ITextBlock &block = *t_->blocks_[item.blockIndex];
        const qreal x = item.x / 64.;
        const qreal width = item.width / 64.;
        const bool rtl = item.level & 1;
        if (!item.ellipsis && block.type() == BlockEmoji) {
            if (item.from >= selectedFrom_ && item.from < selectedTo_) {
                p_->fillRect(QRectF(x, top, width, font->height), selection);
            }
            const int emojiX = int(x + textEmojiPadding() + 0.5);
            paintTextEmoji(*p_, static_cast<const EmojiBlock &>(block).emoji(), emojiX,
                           top + (font->height - textEmojiSize()) / 2);
            continue;
        }
        if (!item.ellipsis && block.type() == BlockSkip) {
            continue;
        }
        const int selFrom = std::max(selectedFrom_, item.from);
        const int selTo = std::min(selectedTo_, item.to);
        if (!item.ellipsis && selFrom < selTo) {
            const qreal a = item.shaped->width(0, selFrom - item.from) / 64.;
            const qreal b = item.shaped->width(0, selTo - item.from) / 64.;
            // Offsets run from the item's first character, which stands at the right in a
            // right-to-left item, so the box is mirrored. With a width of 50 and a selection from
            // 10 to 30, it starts 20 from the left.
            const qreal left = rtl ? x + width - b : x + a;
            p_->fillRect(QRectF(left, top, b - a, font->height), selection);
        }
        p_->setFont(item.font->font);
        p_->setPen(itemPen(block));
        // drawText() orders characters by the painter's direction, so it has to match the item's
        // level.
        p_->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        if (item.ellipsis) {
            p_->drawText(QPointF(x, top + font->ascent), ellipsisText());
        } else {
            drawTextItem(item, x, top + font->ascent);
        }
    }
    p_->setLayoutDirection(Qt::LeftToRight);
    p_->setFont(font->font);
    p_->setPen(originalPen_);
}

// Turns the point into a text position, with a flag for its second half and one for being upon the
// text. The items must have been placed, since their x is compared.
void RichTextPainter::hitTest(const std::vector<Item> &items, FixedWidth startX, FixedWidth lineWidth, int yLine,
                              int yDelta, int lineEnd, int lastBlock) {
    const QString &text = t_->text_;
    const bool rtl = paragraphDirection_ == DirectionRightToLeft;
    const FixedWidth x = fixedFromPixels(lookupX_);
    const bool emptyLine = lineEnd <= lineStart_;
    const bool startsText = lineStart_ == 0;
    const bool endsText = lineEnd >= text.size();
    const bool lastIsSkip = t_->blocks_[lastBlock]->type() == BlockSkip;
    const quint16 first = quint16(lineStart_);
    const quint16 last = quint16(emptyLine ? lineStart_ : lineEnd - 1);
    // Beside the text the nearest end of the line is given, which in a right-to-left line is its
    // last symbol on the left. It counts as upon only within the box and where the text goes on
    // across that break, as a selection fills the margin there.
    auto beforeContent = [&] {
        if (!rtl) {
            *symbol_ = {first, false, lookupX_ >= 0 && !startsText};
        } else {
            *symbol_ = {last, !emptyLine, lookupX_ >= 0 && !endsText && !lastIsSkip};
        }
    };
    auto afterContent = [&] {
        if (!rtl) {
            *symbol_ = {last, !emptyLine, lookupX_ < w_ && !endsText && !lastIsSkip};
        } else {
            *symbol_ = {first, false, lookupX_ < w_ && !startsText};
        }
    };
    if (x < startX) {
        beforeContent();
        return;
    }
    if (x >= startX + lineWidth) {
        afterContent();
        return;
    }
    for (const Item &item : items) {
        if (x < item.x || x >= item.x + item.width) {
            continue;
        }
        const ITextBlock &block = *t_->blocks_[item.blockIndex];
        const quint16 index = block.linkIndex();
        const int top = yLine + yDelta;
        // A link reacts only over the font's height, not in the extra space of a taller line.
        if (index && index <= t_->links_.size() && lookupY_ >= top && lookupY_ < top + t_->font_->height) {
            state_->link = t_->links_[index - 1];
        }
        state_->inText = block.type() != BlockSkip;
        const FixedWidth offset = x - item.x;
        // A skip block holds no text, so a point on it counts as after the line's content.
        if (block.type() == BlockSkip) {
            afterContent();
            symbol_->upon = false;
        } else if (block.type() == BlockEmoji || item.ellipsis || !item.shaped) {
            const FixedWidth box = block.width();
            // An item wider than its emoji also holds the space after it. With a box of 20 and an
            // item of 25, offset 23 is past the middle of that space and gives the second half of
            // the item's last character.
            if (block.type() == BlockEmoji && item.width > box && offset >= box) {
                const FixedWidth space = item.width - box;
                *symbol_ = {quint16(item.to - 1), offset - box >= space / 2, true};
            } else {
                *symbol_ = {quint16(item.from), offset >= box / 2, true};
            }
        } else {
            const ShapedText &shaped = *item.shaped;
            const bool itemRtl = item.level & 1;
            // Measured from the item's first character, thus from the right edge if it runs right
            // to left.
            FixedWidth along = itemRtl ? item.width - offset : offset;
            int i = 0;
            const int n = shaped.size();
            while (i < n) {
                int next = i + 1;
                while (next < n && !shaped.isClusterStart(next)) {
                    ++next;
                }
                const FixedWidth advance = shaped.advance(i);
                // The last cluster takes whatever remains: the item's width may come from the
                // joined layout and so exceed the sum of these advances.
                if (along < advance || next >= n) {
                    const int chars = next - i;
                    // The characters of a cluster share its width evenly. For two characters over
                    // 640, each has 320; a point at 400 falls on the second, 80 in, which is its
                    // first half. At least 1 avoids a division by zero for a cluster without
                    // width.
                    const FixedWidth share = std::max<FixedWidth>(advance / chars, 1);
                    const int k = std::min(int(along / share), chars - 1);
                    const FixedWidth within = along - share * k;
                    *symbol_ = {quint16(item.from + i + k), within * 2 >= share, true};
                    break;
                }
                along -= advance;
                i = next;
            }
        }
        return;
    }
    afterContent();
}

void RichText::paint(QPainter &p, int left, int top, int width, Qt::Alignment align, int yFrom, int yTo,
                     quint16 selectedFrom, quint16 selectedTo) const {
    RichTextPainter(&p, this).draw(left, top, width, align, yFrom, yTo, selectedFrom, selectedTo);
}

void RichText::paintElided(QPainter &p, int left, int top, int width, int lines, Qt::Alignment align, int, int,
                           int elideRemoveFromEnd) const {
    RichTextPainter(&p, this).drawElided(left, top, width, lines, align, elideRemoveFromEnd);
}

// Keeps the width from going below the text's minimum, unless that minimum is NoResize or more.
// Heights and line ends pass through here, while drawing and lookups use the width they are given.
int RichTextPainter::layoutWidth(const RichText *t, int width) {
    FixedWidth fixed = fixedFromPixels(width);
    if (t->minResizeWidth_ < fixedFromPixels(RichText::NoResize)) {
        fixed = std::max(fixed, t->minResizeWidth_);
    }
    return pixelsFloor(fixed);
}

int RichText::heightForWidth(int width) const {
    const int w = RichTextPainter::layoutWidth(this, width);
    // Wide enough for the text without wrapping, so the stored height does and no walk is needed.
    if (fixedFromPixels(w) >= maxWidth_) {
        return minHeight_;
    }
    return RichTextPainter(nullptr, this).countHeight(w);
}

std::vector<int> RichTextPainter::lineEnds(int w) {
    std::vector<int> ends;
    lineEnds_ = &ends;
    countHeight(layoutWidth(t_, w));
    lineEnds_ = nullptr;
    return ends;
}

std::vector<int> richTextLineEnds(const RichText &text, int width) {
    return RichTextPainter(nullptr, &text).lineEnds(width);
}

TextLinkPtr RichText::linkAt(int x, int y, int width, Qt::Alignment align) const {
    return stateAt(x, y, width, align).link;
}

RichText::State RichText::stateAt(int x, int y, int width, Qt::Alignment align) const {
    return RichTextPainter(nullptr, this).stateAt(x, y, width, align);
}

RichText::Symbol RichText::symbolAt(int x, int y, int width, Qt::Alignment align) const {
    return RichTextPainter(nullptr, this).symbolAt(x, y, width, align);
}

// Shapes the item again together with up to two characters on either side, so that letters join
// across a change of font or colour. Text without joining scripts keeps its first shape and width.
void RichTextPainter::shapeJoined(Item &item, int limit) {
    const QString &text = t_->text_;
    // Context of the item's own direction only, so that the shaped run is
    // not reordered around it.
    auto sameLevel = [&](int i) {
        return !paragraphLevels_.empty() && paragraphLevels_[i - paragraphStart_] == item.level;
    };
    int from = item.from, to = item.to;
    for (int k = 0; k < 2 && from > paragraphStart_ && sameLevel(from - 1); ++k) {
        --from;
    }
    for (int k = 0; k < 2 && to < limit && sameLevel(to); ++k) {
        ++to;
    }
    // elide() calls this again for a shortened item, whose old layout would still cover the
    // letters cut off.
    item.joined.reset();
    if (!joinsAcrossRuns(text, from, to)) {
        return;
    }
    auto layout = std::make_shared<QTextLayout>(text.mid(from, to - from), item.font->font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection((item.level & 1) ? Qt::RightToLeft : Qt::LeftToRight);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    // The width is that of the item's own characters, without the context. The difference is
    // negative when the text runs right to left, hence std::abs.
    const qreal a = line.cursorToX(item.from - from), b = line.cursorToX(item.to - from);
    item.width = FixedWidth(std::abs(b - a) * 64.);
    item.joined = layout;
    item.joinedFrom = from;
}

void RichTextPainter::drawTextItem(const Item &item, qreal x, qreal baseline) {
    if (!item.joined) {
        p_->drawText(QPointF(x, baseline), t_->text_.mid(item.from, item.to - item.from));
        return;
    }
    const QTextLine line = item.joined->lineAt(0);
    const int a = item.from - item.joinedFrom, b = item.to - item.joinedFrom;
    // The layout also holds the context, so it is shifted until the item's own left edge is at x.
    // Only the item's glyphs are then taken from it, as its neighbours draw the rest themselves.
    const qreal left = std::min(line.cursorToX(a), line.cursorToX(b));
    // Glyph positions count from the top of the layout, so the ascent is taken off to bring them
    // to the baseline.
    const QPointF origin(x - left, baseline - line.ascent());
    for (const QGlyphRun &run : item.joined->glyphRuns(a, b - a)) {
        p_->drawGlyphRun(origin, run);
    }
}
