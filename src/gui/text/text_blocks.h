#pragma once

#include "gui/text/text_style.h"

#include <QString>

#include <memory>
#include <vector>

#include "gui/text/emoji.h"

// Style flags of a block, in the low byte of its flags word.
enum TextBlockFlag : quint32 {
    BlockBold = 0x01,
    BlockItalic = 0x02,
    BlockUnderline = 0x04,
    BlockTilde = 0x08, // a run of "~" drawn with the semibold font
    BlockSemibold = 0x10,
    BlockCode = 0x20,
    BlockPre = 0x40,
};

// Kinds of block, in bits 8 to 11 of the flags word.
enum TextBlockType : quint32 {
    BlockNewline = 0x100,
    BlockText = 0x200,
    BlockEmoji = 0x300,
    BlockSkip = 0x400,
};

// One word of a text block. A piece of a word cut because it was wider than
// the text's resize width has negative width and padding: no line break may
// put a space before it.
struct RichTextWord {
    quint16 from;
    qint16 rightBearing; // FixedWidth units, never above 0
    FixedWidth width;
    FixedWidth rightPadding;

    FixedWidth fullWidth() const { return width < 0 ? -width : width; }
    FixedWidth fullPadding() const { return rightPadding < 0 ? -rightPadding : rightPadding; }
    bool isPiece() const { return width < 0; }
};

// A run of the visible text in one style. It starts at `from` and ends where
// the next block starts.
class ITextBlock {
public:
    ITextBlock(const StyleFont &font, const QString &text, quint16 from, quint16 length, quint32 flags,
               quint16 linkIndex);
    virtual ITextBlock *clone() const = 0;
    virtual ~ITextBlock() = default;

    quint16 from() const { return from_; }
    quint32 flags() const { return flags_ & 0xFF; }
    quint32 type() const { return flags_ & 0xF00; }
    quint16 linkIndex() const { return quint16((flags_ >> 12) & 0xFFFF); }
    void setLinkIndex(quint16 index) { flags_ = (flags_ & ~(0xFFFFu << 12)) | (quint32(index) << 12); }

    FixedWidth width() const { return width_; }
    FixedWidth leftPadding() const { return leftPadding_; }
    FixedWidth rightPadding() const { return rightPadding_; }
    // The overhang of the block's last glyph, 0 or below.
    virtual FixedWidth rightBearing() const { return 0; }

protected:
    quint16 from_;
    quint32 flags_;
    FixedWidth width_ = 0;
    FixedWidth leftPadding_ = 0;
    FixedWidth rightPadding_ = 0;
};

using TextBlockPtr = std::unique_ptr<ITextBlock>;
using TextBlocks = std::vector<TextBlockPtr>;

// One "\n"; it carries the direction of the paragraph after it.
class NewlineBlock : public ITextBlock {
public:
    NewlineBlock(const StyleFont &font, const QString &text, quint16 from, quint16 length);
    ITextBlock *clone() const override { return new NewlineBlock(*this); }
    int nextDirection() const { return nextDirection_; }
    void setNextDirection(int direction) { nextDirection_ = direction; }

private:
    int nextDirection_ = 2;
};

class TextBlock : public ITextBlock {
public:
    TextBlock(const StyleFont &font, const QString &text, FixedWidth minResizeWidth, quint16 from, quint16 length,
              quint32 flags, quint16 linkIndex);
    // A block of words shaped before: leftPadding is the advance of its
    // leading spaces, each word carries the spaces after it.
    TextBlock(const StyleFont &font, const QString &text, quint16 from, quint16 length, quint32 flags,
              quint16 linkIndex, FixedWidth leftPadding, std::vector<RichTextWord> words);
    ITextBlock *clone() const override { return new TextBlock(*this); }
    FixedWidth rightBearing() const override { return words_.empty() ? 0 : words_.back().rightBearing; }
    const std::vector<RichTextWord> &words() const { return words_; }

private:
    std::vector<RichTextWord> words_;
};

class EmojiBlock : public ITextBlock {
public:
    EmojiBlock(const StyleFont &font, const QString &text, quint16 from, quint16 length, quint32 flags,
               quint16 linkIndex, EmojiPtr emoji);
    ITextBlock *clone() const override { return new EmojiBlock(*this); }
    EmojiPtr emoji() const { return emoji_; }

private:
    EmojiPtr emoji_;
};

// Reserved room drawn as nothing; it covers one "_".
class SkipBlock : public ITextBlock {
public:
    SkipBlock(const StyleFont &font, const QString &text, quint16 from, int width, int height, quint16 linkIndex);
    ITextBlock *clone() const override { return new SkipBlock(*this); }
    int height() const { return height_; }

private:
    int height_;
};

// The font a block of these style flags is shaped and drawn with.
StyleFont blockFont(const StyleFont &font, quint32 flags);
// A block's height: a skip block's own, else the font's or the text style's
// line height, whichever is larger.
int blockHeight(const ITextBlock &block, const StyleFont &font);
