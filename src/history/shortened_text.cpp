#include "history/shortened_text.h"

#include "gui/text/rich_text_lines.h"
#include "gui/text/text_blocks.h"
#include "gui/text/text_shaping.h"

#include <QTextBoundaryFinder>
#include <QtGlobal>

#include <vector>

namespace {

// Whether the characters from..to lie in one unstyled text block and
// below Hebrew, the first script written right to left or joined.
bool isPlainRun(const RichText& text, int from, int to) {
    const TextBlocks& blocks = text.blocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const int start = blocks[i]->from();
        const int end = i + 1 < blocks.size() ? blocks[i + 1]->from() : text.text().size();
        if (from >= start && from < end) {
            if (blocks[i]->type() != BlockText || blocks[i]->flags() || to > end) {
                return false;
            }
            break;
        }
    }
    for (int i = from; i < to; ++i) {
        if (text.text().at(i).unicode() >= 0x0590) {
            return false;
        }
    }
    return true;
}

// One text's shortening: its candidates are its first characters with
// "..." after them, fewer by step characters each time, and the longest
// candidate that takes at most the allowed lines is the answer. A shorter
// candidate never takes more lines, unless it cuts into an emoji sequence.
class Shortening {
public:
    Shortening(const QString& whole, const StyleFont& font, int width, int lines, int step)
        : whole_(whole), font_(font), width_(width), limit_(lines * font->height), step_(step),
          most_((whole.size() - 2 + step - 1) / step) {}

    // The answer for a whole text that does not fit, laid out.
    RichText shorten(const RichText& laidOut);

private:
    QString candidate(int steps) const { return whole_.left(cutAt(steps)) + QStringLiteral("..."); }
    int cutAt(int steps) const { return qMax(0, whole_.size() - steps * step_); }
    int stepsKeeping(int kept) const { return qBound(1, (whole_.size() - kept + step_ - 1) / step_, most_); }

    // Reads the last allowed line of the whole text off its layout; false
    // when the candidates cannot be told apart there.
    bool findLastLine(const RichText& laidOut);
    // Whether what the candidate leaves on the last allowed line, with the
    // "...", takes one line: 1 yes, 0 no, -1 when the line cannot tell.
    int lastLineFits(int steps) const;
    // Whether the candidate's rest on the last allowed line is, by the
    // line's own advances, wider than the line by more than shaping in
    // another context could change: then it is not laid out to tell.
    bool clearlyTooLong(int steps) const;
    // The candidate the last allowed line points to, the next longer one
    // not fitting there; -1 when the line cannot tell.
    int walkLastLine();
    // Whether the candidate cuts between two characters a user sees as
    // two. A cut inside an emoji sequence shows its pieces, which may take
    // more room than the whole: only a cut between clusters that does not
    // fit shows that no longer one does.
    bool cutsBetweenClusters(int steps);
    // Lays the candidate out whole; the last that fitted is kept.
    bool fits(int steps);
    RichText answer(int steps);
    // The first candidate from `steps` on that fits, down to the shortest.
    RichText firstFitting(int steps);

    const QString& whole_;
    const StyleFont& font_;
    const int width_;
    const int limit_;
    const int step_;
    const int most_;
    int lineStart_ = 0;
    int readTo_ = 0;
    // Of the last allowed line, from its start to readTo_: the grapheme
    // and glyph cluster starts and the advances before each character.
    std::vector<bool> lineClusters_;
    std::vector<bool> glyphClusters_;
    std::vector<FixedWidth> advancesBefore_;
    // The first place after its start where the line may break, and
    // whether it is plain text of one run in a script shaped letter by
    // letter, left to right.
    int firstBreak_ = 0;
    bool plainLine_ = false;
    int lineHeight_ = 0;
    RichText fitted_;
    int fittedSteps_ = -1;
};

bool Shortening::findLastLine(const RichText& laidOut) {
    // Positions in the layout are positions in the text only when the text
    // was kept as it was given.
    if (laidOut.text() != whole_) {
        return false;
    }
    const std::vector<int> ends = richTextLineEnds(laidOut, width_);
    const int count = int(ends.size());
    const int height = laidOut.heightForWidth(width_);
    if (count < 2 || height % count) {
        return false;
    }
    lineHeight_ = height / count;
    const int allowed = lineHeight_ > 0 ? limit_ / lineHeight_ : 0;
    if (allowed < 1 || allowed >= count) {
        return false;
    }
    lineStart_ = allowed > 1 ? ends[size_t(allowed - 2)] : 0;
    // A cut may also keep the start of the next line's first word; the
    // walk reads a few of its characters and tries any further ones.
    readTo_ = qMin(ends[size_t(allowed)], ends[size_t(allowed - 1)] + 8);
    plainLine_ = isPlainRun(laidOut, lineStart_, readTo_);
    return lineStart_ < ends[size_t(allowed - 1)];
}

int Shortening::lastLineFits(int steps) const {
    // The lines above keep their words while the cut lies past the line's
    // start: they break as the whole text's do, and the candidate fits
    // when the rest is one line.
    const int cut = cutAt(steps);
    if (cut <= lineStart_) {
        return -1;
    }
    const QString rest = whole_.mid(lineStart_, cut - lineStart_) + QStringLiteral("...");
    const RichText line(font_, rest, plainRichTextOptions);
    if (line.text() != rest) {
        return -1;
    }
    return line.heightForWidth(width_) <= lineHeight_ ? 1 : 0;
}

bool Shortening::clearlyTooLong(int steps) const {
    // The line keeps the advances it has in the whole text up to the last
    // character before the cut, which is shaped again beside the "...":
    // only a pair of glyphs may be set closer there (kerned), and that
    // pair is what is measured.
    const int cut = cutAt(steps);
    const int kept = cut - lineStart_;
    if (!plainLine_ || kept < 2 || cut >= readTo_ || firstBreak_ >= kept - 1 || !glyphClusters_[size_t(kept)] ||
        !glyphClusters_[size_t(kept - 1)]) {
        return false;
    }
    const ShapedText end(whole_.mid(cut - 1, 1) + QStringLiteral("..."), font_->font);
    const FixedWidth width = advancesBefore_[size_t(kept - 1)] + end.width(0, end.size()) -
                             qMin<FixedWidth>(end.rightBearing(end.size() - 1), 0);
    // An eighth of a pixel to spare, for a font that sets a glyph by more
    // than its next neighbour.
    return width > fixedFromPixels(width_) + fixedFromPixels(1) / 8;
}

bool Shortening::cutsBetweenClusters(int steps) {
    const int cut = cutAt(steps);
    if (cut > lineStart_ && cut < readTo_) {
        return lineClusters_[size_t(cut - lineStart_)];
    }
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, whole_);
    clusters.setPosition(cut);
    return clusters.isAtBoundary();
}

int Shortening::walkLastLine() {
    // Where the line's characters, one after another, leave room for the
    // "...": the candidate the walk starts from, the longer ones on the line
    // being tried only while they fit. One shaping gives both.
    const int length = readTo_ - lineStart_;
    const ShapedText shaped(whole_.mid(lineStart_, length) + QStringLiteral("..."), font_->font);
    // A glyph's overhang to the right counts, as the layout counts it, only
    // when it reaches past the advance.
    const FixedWidth room = fixedFromPixels(width_) - shaped.width(length, shaped.size()) +
                            qMin<FixedWidth>(shaped.rightBearing(shaped.size() - 1), 0);
    lineClusters_.resize(size_t(length));
    glyphClusters_.resize(size_t(length));
    advancesBefore_.assign(size_t(length) + 1, 0);
    firstBreak_ = length;
    for (int i = 0; i < length; ++i) {
        lineClusters_[size_t(i)] = shaped.isGraphemeStart(i);
        glyphClusters_[size_t(i)] = shaped.isClusterStart(i);
        advancesBefore_[size_t(i) + 1] = advancesBefore_[size_t(i)] + shaped.advance(i);
        if (i > 0 && firstBreak_ == length && (shaped.isLineBreak(i) || shaped.isWhiteSpace(i))) {
            firstBreak_ = i;
        }
    }
    int kept = 0;
    while (kept < length && advancesBefore_[size_t(kept) + 1] <= room) {
        ++kept;
    }
    int steps = stepsKeeping(lineStart_ + kept);
    for (int longer = steps - 1; longer >= 1; --longer) {
        const int fits = clearlyTooLong(longer) ? 0 : lastLineFits(longer);
        if (fits < 0) {
            return -1;
        }
        if (fits) {
            steps = longer;
        } else if (cutsBetweenClusters(longer)) {
            break;
        }
    }
    return steps;
}

bool Shortening::fits(int steps) {
    RichText shortened(font_, candidate(steps), plainRichTextOptions);
    if (shortened.heightForWidth(width_) > limit_) {
        return false;
    }
    fitted_ = std::move(shortened);
    fittedSteps_ = steps;
    return true;
}

RichText Shortening::answer(int steps) {
    if (fittedSteps_ == steps) {
        return std::move(fitted_);
    }
    return RichText(font_, candidate(steps), plainRichTextOptions);
}

RichText Shortening::firstFitting(int steps) {
    while (steps < most_ && !fits(steps)) {
        ++steps;
    }
    return answer(steps);
}

RichText Shortening::shorten(const RichText& laidOut) {
    // Usually the answer is read off the whole text's last allowed line,
    // trying only what the longer candidates leave on that line; the one
    // candidate laid out whole confirms it, or shows that the answer is
    // shorter still.
    if (findLastLine(laidOut)) {
        const int steps = walkLastLine();
        if (steps > 0) {
            return steps == most_ || fits(steps) ? answer(steps) : firstFitting(steps + 1);
        }
    }
    // Otherwise whole candidates, from where the last allowed line leaves
    // room for the "...".
    const RichText::Symbol end = laidOut.symbolAt(qMax(width_ - 1 - font_->elideWidth, 0), limit_ - 1, width_);
    const int steps = stepsKeeping(qBound(0, int(end.symbol) + 1, whole_.size()));
    if (steps < most_ && !fits(steps)) {
        // Every count below this one was too long as well.
        return firstFitting(steps + 1);
    }
    int longest = steps;
    for (int longer = steps - 1; longer >= 1; --longer) {
        if (fits(longer)) {
            longest = longer;
        } else if (cutsBetweenClusters(longer)) {
            break;
        }
    }
    return answer(longest);
}

}  // namespace

RichText shortenedText(const QString& text, const StyleFont& font, int width, int lines, int cut, int step) {
    const QString whole = text.left(cut);
    RichText laidOut(font, whole, plainRichTextOptions);
    if (whole.size() <= 2 || laidOut.heightForWidth(width) <= lines * font->height) {
        return laidOut;
    }
    return Shortening(whole, font, width, lines, step).shorten(laidOut);
}
