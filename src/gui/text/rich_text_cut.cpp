#include "gui/text/rich_text_cut.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Characters a shaper sets from their own glyphs and kerning alone, left to
// right, at an advance that does not depend on where the line puts them:
// printable Latin, Greek and Cyrillic, common punctuation, and the CJK
// ideographs, kana and full-width forms. Not tabs, soft hyphens or format
// characters, nor scripts that join or reorder.
bool shapesAlone(QChar c) {
    const ushort u = c.unicode();
    return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x0590 && u != 0xAD) || (u >= 0x2010 && u <= 0x2027) ||
           (u >= 0x2030 && u <= 0x205E) || (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

bool shapeAlone(const QString &text, int from, int to) {
    for (int i = from; i < to; ++i) {
        if (!shapesAlone(text.at(i))) {
            return false;
        }
    }
    return true;
}

// Whether nothing in text before `to` is written right to left or sets a
// direction: then each paragraph runs left to right whatever follows.
bool leftToRightBefore(const QString &text, int to) {
    for (const uint code : text.left(to).toUcs4()) {
        switch (QChar::direction(code)) {
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirNSM:
        case QChar::DirBN:
        case QChar::DirB:
        case QChar::DirS:
        case QChar::DirWS:
        case QChar::DirON:
            break;
        default:
            return false;
        }
    }
    return true;
}

// The plain text block of text that holds position at, or null.
const TextBlock *plainBlockAt(const TextBlocks &blocks, int at) {
    const ITextBlock *found = nullptr;
    for (const TextBlockPtr &block : blocks) {
        if (block->from() > at) {
            break;
        }
        found = block.get();
    }
    if (!found || found->type() != BlockText || found->flags() || found->linkIndex()) {
        return nullptr;
    }
    return static_cast<const TextBlock *>(found);
}

// The first of the words that touch word k, with no space between them.
size_t touchingFrom(const std::vector<RichTextWord> &words, size_t k) {
    while (k > 0 && words[k - 1].rightPadding == 0) {
        --k;
    }
    return k;
}

bool sameWord(const RichTextWord &shaped, int shift, const RichTextWord &held) {
    return shaped.from + shift == held.from && shaped.width == held.width && shaped.rightPadding == held.rightPadding &&
           shaped.rightBearing == held.rightBearing;
}

} // namespace

RichText cutRichText(const RichText &text, int cut, const QString &append) {
    const QString &whole = text.text_;
    auto readWhole = [&] { return RichText(text.font_, whole.left(cut) + append, plainRichTextOptions); };
    // A text read from one that began with bad characters may begin with a
    // space, which reading the cut text drops.
    if (cut <= 0 || cut > whole.size() || cut + append.size() >= 0xFFFF || !text.links_.empty() ||
        whole.at(0).isSpace() || !shapeAlone(append, 0, append.size()) || !leftToRightBefore(whole, cut)) {
        return readWhole();
    }
    const TextBlock *holding = plainBlockAt(text.blocks_, cut - 1);
    if (!holding || holding->words().empty() || holding->words().front().from > cut - 1) {
        return readWhole();
    }
    const std::vector<RichTextWord> &held = holding->words();
    for (const RichTextWord &word : held) {
        if (word.isPiece()) {
            return readWhole();
        }
    }
    // The touching words that hold the last character kept are shaped again
    // beside the "...", and so are the touching words before them: where a
    // line may break inside a run of touching words, as in a number, and
    // how its first word is shaped depend on what stands before it.
    size_t last = 0;
    while (last + 1 < held.size() && held[last + 1].from <= cut - 1) {
        ++last;
    }
    const size_t again = touchingFrom(held, last);
    const size_t context = again > 0 ? touchingFrom(held, again - 1) : 0;
    const int at = held[again].from;
    const int from = again > 0 ? held[context].from : holding->from();
    if (from == 0 || !shapeAlone(whole, at, cut)) {
        return readWhole();
    }
    const QString rest = whole.mid(from, cut - from) + append;
    const RichText tail(text.font_, rest, plainRichTextOptions);
    if (tail.text_ != rest || tail.blocks_.size() != 1 || !tail.links_.empty() ||
        tail.minResizeWidth_ != text.minResizeWidth_) {
        return readWhole();
    }
    const ITextBlock &restBlock = *tail.blocks_.front();
    if (restBlock.type() != BlockText || restBlock.flags() || restBlock.linkIndex() || restBlock.leftPadding()) {
        return readWhole();
    }
    // The words before `at` must come out as the whole text has them, and a
    // word must start at `at`.
    const std::vector<RichTextWord> &shaped = static_cast<const TextBlock &>(restBlock).words();
    const size_t before = again - context;
    if (shaped.size() <= before || shaped[before].from + from != at) {
        return readWhole();
    }
    for (size_t k = 0; k < before; ++k) {
        if (!sameWord(shaped[k], from, held[context + k])) {
            return readWhole();
        }
    }
    std::vector<RichTextWord> words(held.begin(), held.begin() + std::ptrdiff_t(context));
    for (RichTextWord word : shaped) {
        word.from = quint16(word.from + from);
        words.push_back(word);
    }
    RichText result;
    result.minResizeWidth_ = text.minResizeWidth_;
    result.font_ = text.font_;
    result.text_ = whole.left(from) + rest;
    for (const TextBlockPtr &block : text.blocks_) {
        if (block.get() == holding) {
            break;
        }
        result.blocks_.emplace_back(block->clone());
    }
    const quint16 start = holding->from();
    result.blocks_.emplace_back(new TextBlock(result.font_, result.text_, start, quint16(result.text_.size() - start),
                                              0, 0, holding->leftPadding(), std::move(words)));
    result.measure(true, DirectionAuto);
    return result;
}
