/*
 * Turns a source string into visible text, a run of contiguous blocks and a list of links, in one
 * forward pass over the UTF-16 units. At each position, entity ranges and inline commands are
 * applied first, then one character is copied, then it is tested as the start of an emoji. A
 * change of flags, link or kind first closes the open block, which runs from blockStart_ to the
 * end of the text, so that block keeps the state it was read with. Links are gathered under
 * provisional indexes and become link objects after the pass. The last function stands apart and
 * rewrites bracket tags as the commands this pass obeys.
 */
#include "gui/text/rich_text_reader.h"

#include "gui/text/emoji.h"
#include "gui/text/link_actions.h"
#include "gui/text/text_chars.h"
#include "gui/text/text_entities.h"
#include "gui/text/text_entity_patterns.h"
#include "style/style_screen.h"

#include <algorithm>

namespace {

// Block positions are quint16, so the pass ends soon after the visible text exceeds this.
constexpr int MaxVisibleLength = 0x7FFF;
// Pending indexes run from 0x8001 to 0x8000 + 0x7FFF = 0xFFFF, the last value a quint16 holds. One
// more link would wrap to 0.
constexpr std::size_t MaxPendingLinks = 0x7FFF;
constexpr quint16 PendingLinkBase = 0x8000;

// These are the kinds that applyEntityAt shows as a link with its own copy of the text. The other
// kinds it handles only switch a flag.
bool isLinkEntity(int type) {
    return type == EntityUrl || type == EntityCustomUrl || type == EntityEmail || type == EntityHashtag ||
           type == EntityMention || type == EntityBotCommand;
}

// What a recognised target shows and how its link is made.
int linkDisplayCode(const QString &target, QString *visible) {
    *visible = target;
    // The target's own text decides, not the entity type. An empty target gives a null character,
    // which matches none of the three prefixes.
    const QChar first = target.isEmpty() ? QChar() : target.at(0);
    if (first == QLatin1Char('/')) {
        return -4;
    }
    if (first == QLatin1Char('@')) {
        return -3;
    }
    if (first == QLatin1Char('#')) {
        return -2;
    }
    if (reMailStart.match(target).hasMatch()) {
        return -1;
    }
    *visible = readableLinkForm(target);
    return 1;
}

} // namespace

RichTextReader::RichTextReader(RichText *text, const QString &source, const RichTextOptions &options)
    : t_(text), source_(source) {
    // The search runs on the untrimmed source, so entity offsets and position() count from the
    // same place.
    if (options.flags & RichTextLinks) {
        entities_ = findTextEntities(source_, options.flags, options.flags & RichTextCommands);
    }
    parse(options);
}

RichTextReader::RichTextReader(RichText *text, const QString &source, const TextEntities &preset,
                               const RichTextOptions &options)
    : t_(text), source_(source) {
    // Without RichTextLinks the whole preset is ignored, bold, italic and code ranges included.
    if (options.flags & RichTextLinks) {
        const int flags = options.flags;
        for (const TextEntity &entity : preset) {
            // Stored entities come from peers: only ranges inside the text.
            if (entity.offset < 0 || entity.length <= 0 || entity.offset > source_.size() ||
                entity.length > source_.size() - entity.offset) {
                continue;
            }
            switch (entity.type) {
            case EntityHashtag:
                if (!(flags & RichTextHashtags)) continue;
                break;
            case EntityMention:
                if (!(flags & RichTextMentions)) continue;
                break;
            case EntityBotCommand:
                if (!(flags & RichTextBotCommands)) continue;
                break;
            case EntityBold:
            case EntityItalic:
            case EntityCode:
            case EntityPre:
                if (!(flags & RichTextMono)) continue;
                break;
            case EntityUrl:
            case EntityCustomUrl:
            case EntityEmail:
                break;
            default:
                continue;
            }
            entities_.push_back(entity);
        }
        // applyEntityAt moves through the list only forwards, so offsets must ascend. The stable
        // sort keeps the given order for entities that start at the same offset.
        std::stable_sort(entities_.begin(), entities_.end(),
                         [](const TextEntity &a, const TextEntity &b) { return a.offset < b.offset; });
    }
    parse(options);
}

void RichTextReader::parse(const RichTextOptions &options) {
    rich_ = options.flags & RichTextCommands;
    multiline_ = options.flags & RichTextMultiline;
    const StyleFont &font = t_->font_;
    // The pass stops once the blocks are wider than the lines that fit, plus one. With maxWidth
    // 100, maxHeight 50 and font height 20 that is 100 * (2 + 1) = 300 pixels.
    if (options.maxWidth > 0 && options.maxHeight > 0 && font->height > 0) {
        stopAfterWidth_ = options.maxWidth * (options.maxHeight / font->height + 1);
    }
    start_ = source_.constData();
    end_ = start_ + source_.size();
    // Only the pointers move when the ends are trimmed. source_ stays whole, so entity offsets
    // remain valid.
    while (start_ < end_ && isTrimmed(*start_, rich_)) {
        ++start_;
    }
    while (end_ > start_ && isTrimmed(*(end_ - 1), rich_)) {
        --end_;
    }
    t_->text_.resize(0);
    t_->text_.reserve(int(end_ - start_));
    checkTilde_ = !retinaFlag && font->size == 13 && font->flags == 0;
    while (waitingEntity_ < entities_.size() && entities_[waitingEntity_].length <= 0) {
        ++waitingEntity_;
    }

    // The bound includes end_: the extra pass there lets applyEntityAt close flags whose range
    // reaches the end or lies in the trimmed tail.
    for (ptr_ = start_; ptr_ <= end_; ++ptr_) {
        // Commands move the position, and an entity may start where they
        // end: it is applied there before the character is read.
        while (true) {
            applyEntities();
            const QChar *before = ptr_;
            if (rich_) {
                readCommands();
            }
            if (ptr_ == before) {
                break;
            }
        }
        parseCurrentChar();
        tryEmoji();
        if (sumFinished_ || t_->text_.size() > MaxVisibleLength) {
            break;
        }
    }
    // Flushes the text read since the last cut. This must come before createLinks, which needs the
    // final maxLinkIndex_ and the full list of blocks.
    createBlock();
    removeFlags_.clear();
    createLinks(options);
    t_->links_.shrink_to_fit();
    t_->blocks_.shrink_to_fit();
    t_->text_.squeeze();
}

void RichTextReader::applyEntities() {
    // A link moves the position to its end, where the next entity may start.
    while (applyEntityAt(position())) {
    }
}

// Closes the flags that end here, drops entities that can no longer apply, then starts at most one
// entity. Returns true only when a link moved ptr_ and text remains, which tells applyEntities to
// look again at the new position.
bool RichTextReader::applyEntityAt(int position) {
    // Ends are handled before starts, so a range that begins where another of the same flag ends
    // finds the flag off and can set it again.
    while (!removeFlags_.empty() && (removeFlags_.begin()->first <= position || ptr_ >= end_)) {
        for (quint32 flag : removeFlags_.begin()->second) {
            // The flag may be off already: CmdNoItalic, for example, clears BlockItalic before an
            // italic entity ends.
            if (flags_ & flag) {
                createBlock();
                flags_ &= ~flag;
                if (flag == BlockPre) {
                    // The line break after a preformatted range is only noted here. createBlock
                    // inserts it if more text follows and does not begin with a newline itself, so
                    // a range at the very end gets no empty line.
                    newlineAwaited_ = true;
                }
            }
        }
        removeFlags_.erase(removeFlags_.begin());
    }
    // A link shows its own copy of its span, so one that starts in characters
    // already shown (inside the link before it, or inside a surrogate pair or
    // emoji just read) would show them twice; it stays plain text.
    const bool shownBefore = position > int(start_ - source_.constData());
    while (waitingEntity_ < entities_.size()) {
        const TextEntity &next = entities_[waitingEntity_];
        // At position 10, a link over 8 to 13 is dropped, while a bold range over 8 to 13 still
        // applies from 10 on.
        const bool overlapsShown = shownBefore && next.offset < position && isLinkEntity(next.type);
        if (next.offset + next.length > position && !overlapsShown) {
            break;
        }
        ++waitingEntity_;
    }
    // An entity may have started before this position, in trimmed space or in units already read.
    // It then takes effect from here.
    if (waitingEntity_ >= entities_.size() || entities_[waitingEntity_].offset > position || ptr_ >= end_) {
        return false;
    }
    const TextEntity &entity = entities_[waitingEntity_];
    const int entityEnd = entity.offset + entity.length;
    quint32 flag = 0;
    QString target, visible;
    int displayCode = 0;
    switch (entity.type) {
    case EntityCustomUrl:
        target = entity.text;
        visible = source_.mid(entity.offset, entity.length);
        displayCode = -5;
        break;
    case EntityBold:
        flag = BlockSemibold;
        break;
    case EntityItalic:
        flag = BlockItalic;
        break;
    case EntityCode:
        flag = BlockCode;
        break;
    case EntityPre:
        flag = BlockPre;
        createBlock();
        // Preformatted text starts on its own line. No break is added at the very beginning or
        // after an existing newline block.
        if (!t_->blocks_.empty() && t_->blocks_.back()->type() != BlockNewline) {
            createNewlineBlock();
        }
        break;
    default:
        target = source_.mid(entity.offset, entity.length);
        displayCode = linkDisplayCode(target, &visible);
        break;
    }
    bool moved = false;
    if (flag) {
        if (!(flags_ & flag)) {
            createBlock();
            flags_ |= flag;
            removeFlags_[entityEnd].push_back(flag);
        }
    } else {
        // The text before the link must be closed while linkIndex_ still has its old value.
        createBlock();
        startPendingLink(target, displayCode);
        // Block positions are 16-bit: a link text never carries the visible
        // text far past its limit.
        t_->text_.append(visible.leftRef(std::max(MaxVisibleLength + 1 - t_->text_.size(), 1)));
        // The source span is skipped because its display form was appended above, and that form
        // may differ from the source in length. Bold or code ranges inside the span are passed
        // over as well, unless they reach beyond it.
        ptr_ = source_.constData() + entityEnd;
        createBlock();
        linkIndex_ = 0;
        moved = true;
    }
    ++waitingEntity_;
    while (waitingEntity_ < entities_.size()) {
        const TextEntity &next = entities_[waitingEntity_];
        // Once the pending indexes are used up, further link entities are passed over and their
        // text is read as plain characters.
        if (next.length <= 0 || (pendingLinks_.size() >= MaxPendingLinks && isLinkEntity(next.type))) {
            ++waitingEntity_;
        } else {
            break;
        }
    }
    return moved && ptr_ < end_;
}

void RichTextReader::readCommands() {
    while (ptr_ < end_) {
        // The last argument applies the same limit on pending links to commands.
        const QChar *after = skipTextCommand(ptr_, end_, pendingLinks_.size() < MaxPendingLinks);
        if (after == ptr_) {
            return;
        }
        obeyCommand(ptr_);
        ptr_ = after;
    }
}

// Acts on one command that skipTextCommand has already stepped over, so lengths are not checked
// again here. Unit 1 is the code and the arguments start at unit 2. Each case closes the open
// block before changing state, and does nothing if the state would stay the same, which avoids
// needless splits.
void RichTextReader::obeyCommand(const QChar *command) {
    const ushort code = command[1].unicode();
    switch (code) {
    case CmdBold:
    case CmdNoBold:
        setFlag(BlockBold, code == CmdBold);
        break;
    case CmdItalic:
    case CmdNoItalic:
        setFlag(BlockItalic, code == CmdItalic);
        break;
    case CmdUnderline:
    case CmdNoUnderline:
        setFlag(BlockUnderline, code == CmdUnderline);
        break;
    case CmdLinkIndex:
        if (command[2].unicode() != linkIndex_) {
            createBlock();
            linkIndex_ = command[2].unicode();
        }
        break;
    case CmdLinkText:
        createBlock();
        // Unit 2 holds the length of the target and the target follows from unit 3. Unlike a link
        // entity, the visible text is whatever comes next in the source, until another command
        // changes the index.
        startPendingLink(QString(command + 3, command[2].unicode()), 0);
        break;
    case CmdColor: {
        const quint32 color = (quint32(command[2].unicode()) << 24) | (quint32(command[3].unicode()) << 16) |
                              (quint32(command[4].unicode()) << 8) | quint32(command[5].unicode());
        if (!hasColor_ || color != color_) {
            createBlock();
            hasColor_ = true;
            color_ = color;
        }
    } break;
    case CmdNoColor:
        if (hasColor_) {
            createBlock();
            hasColor_ = false;
        }
        break;
    case CmdSkipBlock:
        createBlock();
        createSkipBlock(command[2].unicode(), command[3].unicode());
        break;
    default:
        break;
    }
}

void RichTextReader::setFlag(quint32 flag, bool on) {
    if (bool(flags_ & flag) != on) {
        createBlock();
        // The flag is known to differ from the wanted state, so toggling it sets it right.
        flags_ ^= flag;
    }
}

void RichTextReader::startPendingLink(const QString &target, int displayCode) {
    pendingLinks_.push_back({target, displayCode});
    // The size is taken after the push, so the first link gets 0x8001. 0x8000 itself never stands
    // for a pending link.
    linkIndex_ = quint16(PendingLinkBase + pendingLinks_.size());
}

void RichTextReader::parseCurrentChar() {
    ch_ = ptr_ < end_ ? *ptr_ : QChar(0);
    skipBack_ = 0;
    // A low surrogate seen here has no high one before it, since a valid pair is consumed whole
    // below.
    bool skip = isBad(ch_) || ch_.isLowSurrogate();
    if (!skip && isDiacritic(ch_)) {
        // At most two combining marks are kept per character. Marks after an emoji or after a
        // dropped character go too, as they would attach to the wrong thing.
        if (lastSkipped_ || emoji_ || diacritics_ >= 2) {
            skip = true;
        } else {
            ++diacritics_;
        }
    } else if (!skip && ch_.isHighSurrogate()) {
        if (ptr_ + 1 < end_ && ptr_[1].isLowSurrogate()) {
            // The high half is stored now and the low half takes the common path below. skipBack_
            // of -1 makes a cut made in between fall before the pair: with 5 units stored, the
            // block ends at 4.
            t_->text_.append(ch_);
            ++ptr_;
            ch_ = *ptr_;
            skipBack_ = -1;
        } else {
            skip = true;
        }
    }
    lastSkipped_ = skip;
    // Kept apart from lastSkipped_, which createBlock overwrites when a cut is made for this same
    // character.
    charDropped_ = skip;
    if (skip) {
        return;
    }
    if (checkTilde_) {
        const bool tilde = ch_ == QLatin1Char('~');
        // A tilde and the text around it go into separate blocks, so a run of tildes shares one
        // block and the flag flips only at its edges.
        if (tilde != bool(flags_ & BlockTilde)) {
            createBlock(skipBack_);
            flags_ ^= BlockTilde;
        }
    }
    if (isNewline(ch_) && multiline_) {
        createBlock(skipBack_);
        t_->text_.append(QLatin1Char('\n'));
        createBlock();
    } else if (isNewline(ch_) || isSpace(ch_, false)) {
        // A pending emoji is not closed by a space, so spaces that follow it become part of its
        // block.
        t_->text_.append(QLatin1Char(' '));
    } else {
        if (emoji_) {
            createBlock(skipBack_);
        }
        t_->text_.append(ch_);
    }
    if (!isDiacritic(ch_)) {
        diacritics_ = 0;
    }
}

// Runs after parseCurrentChar has stored the current character. It adds the rest of the sequence,
// closes the text before it and leaves emoji_ set. The emoji's own block is made by the next
// createBlock that finds something to close.
void RichTextReader::tryEmoji() {
    if (charDropped_ || ptr_ >= end_) {
        return;
    }
    // The current character starts one unit earlier when it was a pair.
    const QChar *current = ptr_ + skipBack_;
    int length = 0;
    const EmojiPtr found = emojiAtText(current, end_, &length);
    if (!found || length <= 0) {
        return;
    }
    const QChar *afterEmoji = std::min(current + length, end_);
    for (const QChar *unit = ptr_ + 1; unit < afterEmoji; ++unit) {
        t_->text_.append(*unit);
    }
    // Points at the last unit of the emoji because the loop in parse steps forward once more.
    ptr_ = afterEmoji - 1;
    // Counts the emoji's units in text_, not in the source, since a missing postfix is added. For
    // a two-unit emoji that lacks its postfix this gives 3, and createBlock(-3) ends the earlier
    // text just before it.
    int shown = int(afterEmoji - current);
    if (found->postfix && t_->text_.back().unicode() != found->postfix) {
        t_->text_.append(QChar(found->postfix));
        ++shown;
    }
    createBlock(-shown);
    emoji_ = found;
}

// Closes the text from blockStart_ to the end, less the units that skipBack (zero or negative)
// leaves for the next block. An empty range makes no block, so callers may call this before any
// change of state.
void RichTextReader::createBlock(int skipBack) {
    if (linkIndex_ < PendingLinkBase && linkIndex_ > maxLinkIndex_) {
        maxLinkIndex_ = linkIndex_;
    }
    const int length = t_->text_.size() + skipBack - blockStart_;
    if (length <= 0) {
        return;
    }
    const bool newline = !emoji_ && length == 1 && t_->text_.at(blockStart_) == QLatin1Char('\n');
    if (newlineAwaited_) {
        newlineAwaited_ = false;
        if (!newline) {
            // The insertion moves the closed text one unit on. addBlock advances blockStart_ by
            // the same unit, so the length computed above still fits.
            t_->text_.insert(blockStart_, QLatin1Char('\n'));
            addBlock(new NewlineBlock(t_->font_, t_->text_, blockStart_, 1), 1);
        }
    }
    lastSkipped_ = false;
    ITextBlock *block = nullptr;
    if (emoji_) {
        block = new EmojiBlock(t_->font_, t_->text_, blockStart_, quint16(length), flags_, linkIndex_, emoji_);
        emoji_ = nullptr;
        // Makes a combining mark right after the emoji count as following a dropped character.
        lastSkipped_ = true;
    } else if (newline) {
        block = new NewlineBlock(t_->font_, t_->text_, blockStart_, 1);
    } else {
        block = new TextBlock(t_->font_, t_->text_, t_->minResizeWidth_, blockStart_, quint16(length), flags_,
                              linkIndex_);
    }
    addBlock(block, length);
}

void RichTextReader::addBlock(ITextBlock *block, int length) {
    t_->blocks_.emplace_back(block);
    // Blocks lie end to end: each starts where the last one ended, so the length must match the
    // units it covers in text_.
    blockStart_ = quint16(blockStart_ + length);
    sumWidth_ += block->width();
    if (pixelsFloor(sumWidth_) > stopAfterWidth_) {
        sumFinished_ = true;
    }
}

void RichTextReader::createNewlineBlock() {
    createBlock();
    t_->text_.append(QLatin1Char('\n'));
    createBlock();
}

void RichTextReader::createSkipBlock(int width, int height) {
    createBlock();
    // One placeholder unit gives the block a place in the text. addBlock is called directly
    // because createBlock would make a text block of it.
    t_->text_.append(QLatin1Char('_'));
    addBlock(new SkipBlock(t_->font_, t_->text_, blockStart_, width, height, linkIndex_), 1);
}

void RichTextReader::createLinks(const RichTextOptions &options) {
    std::vector<TextLinkPtr> &links = t_->links_;
    // Slots for indexes set by CmdLinkIndex come first and stay null here. Pending links are
    // placed after them.
    links.assign(maxLinkIndex_, TextLinkPtr());
    const LinkActions &settings = linkActions();
    for (TextBlockPtr &block : t_->blocks_) {
        const quint16 index = block->linkIndex();
        if (index <= PendingLinkBase) {
            continue;
        }
        // With maxLinkIndex_ 2, the second pending link, 0x8002, gives pending 1 and final index
        // 4, stored in links[3].
        const std::size_t pending = index - PendingLinkBase - 1;
        const std::size_t finalIndex = maxLinkIndex_ + pending + 1;
        // Pending indexes only grow along the blocks, so the first block of a link creates it and
        // later blocks of the same link just take its number. A pending link that no block uses
        // leaves a null slot if a later one follows.
        if (links.size() < finalIndex) {
            links.resize(finalIndex);
            const PendingLink &data = pendingLinks_[pending];
            const QString &target = data.target;
            TextLinkPtr link;
            switch (data.displayCode) {
            case -5:
                link = std::make_shared<CustomTextLink>(target, false);
                break;
            case -4:
                link = std::make_shared<BotCommandLink>(target);
                break;
            case -3:
                if (options.flags & RichTextProfileLinksA) {
                    // mid(1) drops the leading @ that linkDisplayCode recognised.
                    link = std::make_shared<TextLink>(settings.profileServiceA + target.mid(1), true);
                } else if (options.flags & RichTextProfileLinksB) {
                    link = std::make_shared<TextLink>(settings.profileServiceB + target.mid(1) + QLatin1Char('/'),
                                                      true);
                } else {
                    link = std::make_shared<MentionLink>(target);
                }
                break;
            case -2:
                if (options.flags & RichTextProfileLinksA) {
                    link = std::make_shared<TextLink>(settings.profileServiceA + QStringLiteral("hashtag/") +
                                                          target.mid(1) + QStringLiteral("?src=hash"),
                                                      true);
                } else if (options.flags & RichTextProfileLinksB) {
                    link = std::make_shared<TextLink>(settings.profileServiceB + QStringLiteral("explore/tags/") +
                                                          target.mid(1) + QLatin1Char('/'),
                                                      true);
                } else {
                    link = std::make_shared<HashtagLink>(target);
                }
                break;
            case -1:
                link = std::make_shared<EmailLink>(target);
                break;
            default:
                link = std::make_shared<TextLink>(target, data.displayCode > 0);
                break;
            }
            links[finalIndex - 1] = link;
        }
        block->setLinkIndex(quint16(finalIndex));
    }
}

// Scans once from left to right. A backslash makes the next character literal, so \[b] yields the
// text [b]. Built-in tags are tried before custom ones, and a bracket that matches nothing is
// copied as it is.
QString bracketTagsToCommands(const QString &text, const RichTextCustomTags &customTags) {
    QString result;
    result.reserve(text.size());
    const QChar *ch = text.constData();
    const QChar *end = ch + text.size();
    auto startsWith = [&](const QChar *at, QLatin1String what) {
        return end - at >= what.size() && QStringView(at, what.size()) == what;
    };
    auto command = [](ushort code) {
        const QChar units[] = {QChar(TextCommand), QChar(code), QChar(TextCommand)};
        return QString(units, 3);
    };
    // The order must follow the command codes counted up from CmdBold, since the index is added to
    // it: [/i] is entry 3 and gives CmdBold + 3.
    static const char *const simple[] = {"[b]", "[/b]", "[i]", "[/i]", "[u]", "[/u]"};
    while (ch < end) {
        if (*ch == QLatin1Char('\\')) {
            if (ch + 1 < end) {
                result.append(ch[1]);
            }
            ch += 2;
            continue;
        }
        if (*ch != QLatin1Char('[')) {
            result.append(*ch++);
            continue;
        }
        bool matched = false;
        for (int i = 0; i < 6 && !matched; ++i) {
            const QLatin1String tag(simple[i]);
            if (startsWith(ch, tag)) {
                result.append(command(ushort(CmdBold + i)));
                ch += tag.size();
                matched = true;
            }
        }
        if (matched) {
            continue;
        }
        if (startsWith(ch, QLatin1String("[/a]"))) {
            result.append(linkEndCommandText());
            ch += 4;
            continue;
        }
        if (startsWith(ch, QLatin1String("[a "))) {
            const QChar *at = ch + 2;
            while (at < end && *at == QLatin1Char(' ')) {
                ++at;
            }
            if (end - at >= 6 && startsWith(at, QLatin1String("href=\""))) {
                const QChar *url = at + 6;
                const QChar *quote = url;
                while (quote < end && *quote != QLatin1Char('"')) {
                    ++quote;
                }
                // The closing quote must be followed directly by the bracket. Otherwise nothing is
                // consumed and the tag falls through to be copied as text.
                if (quote + 1 < end && quote[1] == QLatin1Char(']')) {
                    result.append(linkCommandText(QString(url, int(quote - url))));
                    ch = quote + 2;
                    continue;
                }
            }
        }
        const bool closing = ch + 1 < end && ch[1] == QLatin1Char('/');
        const QChar *tag = ch + (closing ? 2 : 1);
        // Custom tags are a single character: [x] gives the first string of its pair and [/x] the
        // second.
        if (tag + 1 < end && tag[1] == QLatin1Char(']')) {
            auto custom = customTags.constFind(*tag);
            if (custom != customTags.cend()) {
                result.append(closing ? custom->second : custom->first);
                ch = tag + 2;
                continue;
            }
        }
        result.append(*ch++);
    }
    return result;
}
