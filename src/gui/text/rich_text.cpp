#include "gui/text/rich_text.h"

#include "gui/text/rich_text_reader.h"
#include "gui/text/text_commands.h"

#include <algorithm>

RichText::RichText(int minResizeWidth) : minResizeWidth_(fixedFromPixels(minResizeWidth)) { ensureTextStyle(); }

RichText::RichText(const StyleFont &font, const QString &text, const RichTextOptions &options, int minResizeWidth)
    : RichText(minResizeWidth) {
    setText(font, text, options);
}

RichText::RichText(const RichText &other) { copyFrom(other); }

RichText::RichText(RichText &&other) noexcept = default;

RichText &RichText::operator=(const RichText &other) {
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

RichText &RichText::operator=(RichText &&other) noexcept = default;

RichText::~RichText() { clear(); }

void RichText::copyFrom(const RichText &other) {
    minResizeWidth_ = other.minResizeWidth_;
    maxWidth_ = other.maxWidth_;
    minHeight_ = other.minHeight_;
    text_ = other.text_;
    font_ = other.font_;
    blocks_.clear();
    blocks_.reserve(other.blocks_.size());
    for (const TextBlockPtr &block : other.blocks_) {
        blocks_.emplace_back(block->clone());
    }
    links_ = other.links_;
    startDirection_ = other.startDirection_;
}

void RichText::setText(const StyleFont &font, const QString &text, const RichTextOptions &options) {
    ensureTextStyle();
    font_ = font;
    clear();
    {
        RichTextReader reader(this, text, options);
    }
    measure(true, options.direction);
}

void RichText::setMarkedText(const StyleFont &font, const QString &text, const TextEntities &entities,
                             const RichTextOptions &options) {
    ensureTextStyle();
    font_ = font;
    clear();
    {
        RichTextReader reader(this, text, entities, options);
    }
    measure(true, options.direction);
}

void RichText::setHtmlText(const StyleFont &font, const QString &text, const RichTextOptions &options,
                           const RichTextCustomTags &customTags) {
    RichTextOptions rich = options;
    rich.flags |= RichTextCommands;
    setText(font, bracketTagsToCommands(text, customTags), rich);
}

void RichText::clear() {
    blocks_.clear();
    links_.clear();
    maxWidth_ = 0;
    minHeight_ = 0;
    startDirection_ = DirectionAuto;
}

void RichText::setLink(int index, const TextLinkPtr &link) {
    if (index > 0 && std::size_t(index) <= links_.size()) {
        links_[std::size_t(index) - 1] = link;
    }
}

void RichText::measure(bool initial, int direction) {
    maxWidth_ = 0;
    minHeight_ = 0;
    FixedWidth lineWidth = 0, lastRightBearing = 0, lastRightPadding = 0;
    int lineHeight = 0;
    int paragraphStart = 0;
    NewlineBlock *paragraphNewline = nullptr;
    auto setParagraphDirection = [&](int end) {
        if (!initial) {
            return;
        }
        const int paragraph = direction == DirectionAuto ? textDirectionOf(text_, paragraphStart, end) : direction;
        if (paragraphNewline) {
            paragraphNewline->setNextDirection(paragraph);
        } else {
            startDirection_ = paragraph;
        }
    };
    const ITextBlock *last = nullptr;
    for (const TextBlockPtr &block : blocks_) {
        const int height = blockHeight(*block, font_);
        if (block->type() == BlockNewline) {
            minHeight_ += lineHeight ? lineHeight : height;
            maxWidth_ = std::max(maxWidth_, lineWidth);
            lineHeight = 0;
            lineWidth = block->width() - block->rightBearing();
            lastRightBearing = block->rightBearing();
            lastRightPadding = block->rightPadding();
            setParagraphDirection(block->from());
            paragraphNewline = static_cast<NewlineBlock *>(block.get());
            paragraphStart = block->from() + 1;
        } else {
            lineWidth += block->leftPadding() + lastRightBearing + lastRightPadding + block->width() -
                         block->rightBearing();
            lineHeight = std::max(lineHeight, height);
            lastRightBearing = block->rightBearing();
            lastRightPadding = block->rightPadding();
        }
        last = block.get();
    }
    if (lineWidth > 0) {
        minHeight_ += lineHeight ? lineHeight : blockHeight(*last, font_);
        maxWidth_ = std::max(maxWidth_, lineWidth);
    }
    setParagraphDirection(text_.size());
}

void RichText::setTrailingSpace(int width, int height) {
    if (!blocks_.empty() && blocks_.back()->type() == BlockSkip) {
        const auto *skip = static_cast<const SkipBlock *>(blocks_.back().get());
        if (pixelsFloor(skip->width()) == width && skip->height() == height) {
            return;
        }
        text_.chop(1);
        blocks_.pop_back();
    }
    if (text_.size() >= 0xFFFF) {
        return;
    }
    text_.append(QLatin1Char('_'));
    blocks_.emplace_back(new SkipBlock(font_, text_, quint16(text_.size() - 1), width, height, 0));
    measure(false, DirectionAuto);
}

void RichText::removeTrailingSpace() {
    if (!blocks_.empty() && blocks_.back()->type() == BlockSkip) {
        text_.chop(1);
        blocks_.pop_back();
        measure(false, DirectionAuto);
    }
}
