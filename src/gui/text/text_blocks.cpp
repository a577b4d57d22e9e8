/*
 * Builds the styled runs that a laid-out text consists of and measures them in fixed-point units.
 * The ITextBlock constructor packs flags and link index into one word and guesses paddings from
 * the edge characters, and each subclass then sets its own width. TextBlock does the real work: it
 * shapes its part of the text, splits it into words, cuts the ones that are too wide, and replaces
 * the guessed paddings with measured ones. Its second constructor rebuilds the same totals from
 * words that were shaped earlier. blockFont picks the font used for shaping, and blockHeight gives
 * the vertical room of a block.
 */
#include "gui/text/text_blocks.h"

#include "gui/text/text_shaping.h"
#include "style/style_constants.h"

#include <algorithm>
#include <utility>

namespace {

FixedWidth spaceWidth(const StyleFont &font) { return fixedFromPixels(font->spaceWidth); }

// The bearing is forced into -0x7FFF..0 so that it fits the qint16 of RichTextWord; a positive
// bearing becomes 0.
qint16 clampBearing(FixedWidth bearing) {
    return qint16(std::max<FixedWidth>(std::min<FixedWidth>(bearing, 0), -0x7FFF));
}

} // namespace

// Bits 0 to 11 keep style and kind, and the link index sits above them: flags 0x201 with link 3
// are stored as 0x3201.
ITextBlock::ITextBlock(const StyleFont &font, const QString &text, quint16 from, quint16 length, quint32 flags,
                       quint16 linkIndex)
    : from_(from), flags_((flags & 0xFFF) | (quint32(linkIndex) << 12)) {
    // A block that is one single space gets no left padding, only the right one below, so the
    // space is not counted twice.
    if (length > 1 && text.at(from) == QLatin1Char(' ')) {
        leftPadding_ = spaceWidth(font);
    }
    if (length > 0 && text.at(from + length - 1) == QLatin1Char(' ')) {
        rightPadding_ = spaceWidth(font);
    }
}

NewlineBlock::NewlineBlock(const StyleFont &font, const QString &text, quint16 from, quint16 length)
    : ITextBlock(font, text, from, length, BlockNewline, 0) {}

// Masking with 0xFF drops kind bits that came in with the flags, so that OR-ing in the block's own
// kind cannot blend two kinds.
EmojiBlock::EmojiBlock(const StyleFont &font, const QString &text, quint16 from, quint16 length, quint32 flags,
                       quint16 linkIndex, EmojiPtr emoji)
    : ITextBlock(font, text, from, length, (flags & 0xFF) | BlockEmoji, linkIndex), emoji_(emoji) {
    width_ = fixedFromPixels(textEmojiSize() + 2 * textEmojiPadding());
}

SkipBlock::SkipBlock(const StyleFont &font, const QString &text, quint16 from, int width, int height,
                     quint16 linkIndex)
    : ITextBlock(font, text, from, 1, BlockSkip, linkIndex), height_(height) {
    width_ = fixedFromPixels(width);
}

TextBlock::TextBlock(const StyleFont &font, const QString &text, FixedWidth minResizeWidth, quint16 from,
                     quint16 length, quint32 flags, quint16 linkIndex)
    : ITextBlock(font, text, from, length, (flags & 0xFF) | BlockText, linkIndex) {
    // The base constructor assumed at most one plain space at each end; the loop below measures
    // the real white space, so both start again from zero.
    leftPadding_ = 0;
    rightPadding_ = 0;
    const StyleFont shapedFont = blockFont(font, flags);
    // The shaper sees only this block's characters, so its indices start at 0; addWord adds from
    // to get positions in the whole text.
    const ShapedText shaped(text.mid(from, length), shapedFont->font);
    const int n = shaped.size();

    auto addWord = [&](int wordFrom, int wordTo, bool piece) {
        const FixedWidth width = shaped.width(wordFrom, wordTo);
        RichTextWord word;
        word.from = quint16(from + wordFrom);
        word.rightBearing = clampBearing(shaped.rightBearing(wordTo - 1));
        // The minus sign is the only mark of a piece, while width_ sums the positive width.
        word.width = piece ? -width : width;
        word.rightPadding = 0;
        words_.push_back(word);
        width_ += width;
    };
    // A word wider than the resize width is cut: the part up to the grapheme
    // boundary before the one where it first passes the width, then each
    // grapheme cluster on its own.
    auto closeWord = [&](int wordFrom, int wordTo) {
        if (shaped.width(wordFrom, wordTo) <= minResizeWidth) {
            addWord(wordFrom, wordTo, false);
            return;
        }
        // With a limit of 50 and five clusters of 20, the sum passes the limit at the third. The
        // first two become an ordinary word of width 40, and the other three become pieces of -20
        // each.
        int pieceFrom = wordFrom;
        int previous = wordFrom;
        FixedWidth grown = 0;
        bool cutting = false;
        for (int i = wordFrom + 1; i <= wordTo; ++i) {
            // The end of the word is let through even when it is no grapheme start, since it
            // closes the last cluster.
            if (i < wordTo && !shaped.isGraphemeStart(i)) {
                continue;
            }
            grown += shaped.width(previous, i);
            if (cutting) {
                addWord(pieceFrom, previous, pieceFrom != wordFrom);
                pieceFrom = previous;
            } else if (grown > minResizeWidth) {
                cutting = true;
                // When the first cluster alone is over the limit there is nothing before it to
                // add; it becomes the unmarked first word on the next turn.
                if (previous > pieceFrom) {
                    addWord(pieceFrom, previous, false);
                    pieceFrom = previous;
                }
            }
            previous = i;
        }
        // Adds the last cluster, or the whole word when the summed cluster widths never passed the
        // limit.
        addWord(pieceFrom, wordTo, pieceFrom != wordFrom);
    };

    int wordFrom = -1;
    for (int i = 0; i < n; ++i) {
        if (shaped.isWhiteSpace(i)) {
            if (wordFrom >= 0) {
                closeWord(wordFrom, i);
                wordFrom = -1;
            }
            const FixedWidth space = shaped.advance(i);
            // Leading white space belongs to the block and stays out of width_; later spaces go to
            // the word before them.
            if (words_.empty()) {
                leftPadding_ += space;
            } else {
                RichTextWord &last = words_.back();
                // The padding takes the sign of the word's width, so spaces after a piece add up
                // as negative numbers.
                last.rightPadding += last.isPiece() ? -space : space;
                width_ += space;
            }
            continue;
        }
        // A break opportunity without white space ends the word with zero padding, and the same
        // character then starts the next word.
        if (wordFrom >= 0 && shaped.isLineBreak(i)) {
            closeWord(wordFrom, i);
            wordFrom = -1;
        }
        if (wordFrom < 0) {
            wordFrom = i;
        }
    }
    if (wordFrom >= 0) {
        closeWord(wordFrom, n);
    }
    // Trailing spaces are reported as rightPadding_ and so leave width_. Words of 40 and 30, each
    // followed by a space of 5, give width 75 and right padding 5. A block of white space alone
    // keeps width 0 and has all its advance in leftPadding_.
    if (!words_.empty()) {
        rightPadding_ = words_.back().fullPadding();
        width_ -= rightPadding_;
    }
}

TextBlock::TextBlock(const StyleFont &font, const QString &text, quint16 from, quint16 length, quint32 flags,
                     quint16 linkIndex, FixedWidth leftPadding, std::vector<RichTextWord> words)
    : ITextBlock(font, text, from, length, (flags & 0xFF) | BlockText, linkIndex), words_(std::move(words)) {
    leftPadding_ = leftPadding;
    rightPadding_ = 0;
    // Pieces carry negative numbers, so the sum needs the full values to match what the shaping
    // constructor computes.
    for (const RichTextWord &word : words_) {
        width_ += word.fullWidth() + word.fullPadding();
    }
    if (!words_.empty()) {
        rightPadding_ = words_.back().fullPadding();
        width_ -= rightPadding_;
    }
}

StyleFont blockFont(const StyleFont &font, quint32 flags) {
    StyleFont result = font;
    // Code and pre win over semibold, and semibold over tilde. The tilde case returns at once, so
    // bold, italic and underline do not apply to it.
    if (flags & (BlockCode | BlockPre)) {
        result = monospaceFontOf(font);
    } else if (flags & BlockSemibold) {
        result = semiboldFontOf(font);
    } else if (flags & BlockTilde) {
        return semiboldFontOf(font);
    }
    int fontFlags = 0;
    if (flags & BlockBold) {
        fontFlags |= StyleFontBold;
    }
    if (flags & BlockItalic) {
        fontFlags |= StyleFontItalic;
    }
    if (flags & BlockUnderline) {
        fontFlags |= StyleFontUnderline;
    }
    return withFontFlags(result, fontFlags);
}

int blockHeight(const ITextBlock &block, const StyleFont &font) {
    // The kind bits set by the SkipBlock constructor are what makes this cast valid.
    if (block.type() == BlockSkip) {
        return static_cast<const SkipBlock &>(block).height();
    }
    return std::max(font->height, int(currentTextStyle().lineHeight));
}
