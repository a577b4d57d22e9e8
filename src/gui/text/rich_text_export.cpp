#include "gui/text/rich_text.h"

#include "gui/text/message_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Whether a link run shows its target, so that exporting it may write the
// target instead.
bool runShowsTarget(const QString &run, const ITextLink &link) {
    const QString display = readableLinkForm(link.text());
    return display.startsWith(run) || link.text().startsWith(run) ||
           (run.size() >= 4 && display.startsWith(run.left(run.size() - 3)));
}

int entityTypeOfTarget(const QString &target) {
    const QChar first = target.at(0);
    if (first == QLatin1Char('@')) {
        return EntityMention;
    }
    if (first == QLatin1Char('#')) {
        return EntityHashtag;
    }
    if (first == QLatin1Char('/')) {
        return EntityBotCommand;
    }
    if (target.indexOf(QLatin1Char('@'), 1) > 0 && !target.contains(QLatin1Char('/'))) {
        return EntityEmail;
    }
    return EntityUrl;
}

// Where a range end that falls inside a character stands: after it. Such an
// end comes from a point past the middle of an emoji, of a character outside
// the basic plane, or within a letter and its combining marks (one glyph
// cluster, its width shared among them), and the selection is painted with
// that whole character on the side before the end; copying up to the end
// itself would split the character.
int characterEnd(const RichText &t, int position) {
    const QString &text = t.text();
    if (position <= 0 || position >= text.size()) {
        return position;
    }
    const TextBlocks &blocks = t.blocks();
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), position,
                                        [](int pos, const TextBlockPtr &block) { return pos < block->from(); });
    const ITextBlock *block = after == blocks.begin() ? nullptr : (after - 1)->get();
    if (block && block->type() == BlockEmoji && position > block->from()) {
        int end = after == blocks.end() ? text.size() : (*after)->from();
        // The space an emoji block takes after its sequence is a character
        // of its own.
        if (text.at(end - 1) == QLatin1Char(' ')) {
            --end;
        }
        if (position < end) {
            return end;
        }
    }
    if (block && block->type() == BlockText && position > block->from()) {
        const int from = block->from();
        const int end = after == blocks.end() ? text.size() : (*after)->from();
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.constData() + from, end - from);
        graphemes.setPosition(position - from);
        if (!graphemes.isAtBoundary()) {
            return from + graphemes.toNextBoundary();
        }
    }
    return position;
}

// Walks the blocks in order, handing each run of blocks with one link (or
// one block without a link) to the caller.
template <typename OnPlain, typename OnLink>
void walkRuns(const RichText &t, OnPlain onPlain, OnLink onLink) {
    const TextBlocks &blocks = t.blocks();
    const int size = t.text().size();
    int runFrom = 0;
    quint16 runLink = 0;
    for (std::size_t i = 0; i <= blocks.size(); ++i) {
        const bool sentinel = i == blocks.size();
        const int from = sentinel ? size : blocks[i]->from();
        const quint16 link = sentinel ? 0 : blocks[i]->linkIndex();
        if (link != runLink || sentinel) {
            if (runLink) {
                const TextLinkPtr target =
                    runLink <= t.links().size() ? t.links()[runLink - 1] : TextLinkPtr();
                onLink(runFrom, from, target);
            }
            runLink = link;
            runFrom = from;
        }
        if (sentinel) {
            break;
        }
        const int to = i + 1 < blocks.size() ? blocks[i + 1]->from() : size;
        if (!link) {
            onPlain(*blocks[i], from, to);
        }
    }
}

} // namespace

quint32 RichText::adjustSelection(quint16 from, quint16 to, int type) const {
    const int size = text_.size();
    int f = from, t = to;
    if (f < size && f <= t && type == SelectLetters) {
        // The end of a letter range is one past its last character, and
        // may be the text's end itself.
        t = std::min(t, size);
    } else if (f < size && f <= t) {
        // Widening looks at the character at `t`, so it must be one.
        t = std::min(t, size - 1);
        auto widen = [&](auto separator) {
            if (!separator(text_.at(f))) {
                while (f > 0 && !separator(text_.at(f - 1))) {
                    --f;
                }
            }
            if (separator(text_.at(t))) {
                ++t;
            } else {
                while (t < size && !separator(text_.at(t))) {
                    ++t;
                }
            }
        };
        if (type == SelectWords) {
            widen([](QChar ch) { return isWordSeparator(ch); });
        } else if (type == SelectParagraphs) {
            widen([](QChar ch) { return ch == QLatin1Char('\n'); });
        }
    }
    return (quint32(quint16(f)) << 16) | quint16(t);
}

QString RichText::exportText(int from, int to, int linkMode) const {
    from = characterEnd(*this, from);
    to = characterEnd(*this, to);
    QString result;
    auto copy = [&](int a, int b) {
        a = std::max(a, from);
        b = std::min(b, to);
        if (a < b) {
            result.append(text_.midRef(a, b - a));
        }
    };
    walkRuns(
        *this,
        [&](const ITextBlock &block, int a, int b) {
            if (block.type() != BlockSkip) {
                copy(a, b);
            }
        },
        [&](int a, int b, const TextLinkPtr &link) {
            if (!linkMode || !link || link->text().isEmpty() || from > a || to < b) {
                copy(a, b);
                return;
            }
            const QString run = text_.mid(a, b - a);
            if (runShowsTarget(run, *link)) {
                result.append(link->text());
            } else if (linkMode == 2) {
                result.append(run + QStringLiteral(" ( ") + link->text() + QStringLiteral(" )"));
            } else {
                result.append(run);
            }
        });
    return result;
}

TextEntities RichText::entities() const {
    TextEntities result;
    int offset = 0;
    struct Style {
        quint32 flag;
        int type;
        int start = -1;
    } styles[] = {{BlockItalic, EntityItalic}, {BlockSemibold, EntityBold}, {BlockCode, EntityCode},
                  {BlockPre, EntityPre}};
    auto applyFlags = [&](quint32 flags) {
        for (Style &style : styles) {
            const bool on = flags & style.flag;
            if (on && style.start < 0) {
                style.start = offset;
            } else if (!on && style.start >= 0) {
                if (offset > style.start) {
                    result.push_back({style.type, style.start, offset - style.start, QString()});
                }
                style.start = -1;
            }
        }
    };
    walkRuns(
        *this,
        [&](const ITextBlock &block, int a, int b) {
            applyFlags(block.flags());
            if (block.type() != BlockSkip) {
                offset += b - a;
            }
        },
        [&](int a, int b, const TextLinkPtr &link) {
            const ITextBlock &first = *blocks_[std::size_t(std::upper_bound(blocks_.begin(), blocks_.end(), a,
                                                                            [](int pos, const TextBlockPtr &blk) {
                                                                                return pos < blk->from();
                                                                            }) -
                                                           blocks_.begin() - 1)];
            applyFlags(first.flags());
            const QString run = text_.mid(a, b - a);
            if (!link || link->text().isEmpty()) {
                offset += run.size();
            } else if (runShowsTarget(run, *link)) {
                result.push_back({entityTypeOfTarget(link->text()), offset, int(link->text().size()), QString()});
                offset += link->text().size();
            } else {
                result.push_back({EntityCustomUrl, offset, int(run.size()), link->text()});
                offset += run.size();
            }
        });
    applyFlags(0);
    std::stable_sort(result.begin(), result.end(),
                     [](const TextEntity &a, const TextEntity &b) { return a.offset < b.offset; });
    return result;
}
