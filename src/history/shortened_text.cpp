#include "history/shortened_text.h"

#include "gui/text/rich_text_cut.h"
#include "gui/text/rich_text_lines.h"
#include "gui/text/text_blocks.h"

#include <QTextBoundaryFinder>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace {

// One text's shortening: its candidates are its first characters with
// "..." after them, fewer by step characters each time, and the longest
// candidate that takes at most the allowed lines is the answer. A shorter
// candidate never takes more lines, unless it cuts into an emoji sequence.
// Each candidate is laid out from the whole text's layout, shaping again
// only its last word beside the "...".
class Shortening {
public:
    Shortening(const QString& whole, const RichText& laidOut, const StyleFont& font, int width, int lines, int step)
        : whole_(whole), laidOut_(laidOut), font_(font), width_(width), limit_(lines * font->height), step_(step),
          most_((whole.size() - 2 + step - 1) / step) {}

    // The answer for a whole text that does not fit.
    RichText shorten();

private:
    QString candidate(int steps) const { return whole_.left(cutAt(steps)) + QStringLiteral("..."); }
    int cutAt(int steps) const { return qMax(0, whole_.size() - steps * step_); }
    int stepsKeeping(int kept) const { return qBound(1, (whole_.size() - kept + step_ - 1) / step_, most_); }

    // About how many characters the candidates keep where the last allowed
    // line leaves room for the "...", read off the whole text's words, the
    // characters of a word taken as equally wide; -1 when the layout's
    // lines do not tell.
    int estimatedKept() const;
    // Whether the candidate cuts between two characters a user sees as
    // two. A cut inside an emoji sequence shows its pieces, which may take
    // more room than the whole: only a cut between clusters that does not
    // fit shows that no longer one does.
    bool cutsBetweenClusters(int steps);
    RichText layOut(int steps) const;
    // Lays the candidate out; the last that fitted is kept.
    bool fits(int steps);
    RichText answer(int steps);
    // The first candidate from `steps` on that fits, down to the shortest.
    RichText firstFitting(int steps);

    const QString& whole_;
    const RichText& laidOut_;
    const StyleFont& font_;
    const int width_;
    const int limit_;
    const int step_;
    const int most_;
    std::unique_ptr<QTextBoundaryFinder> clusters_;
    RichText fitted_;
    int fittedSteps_ = -1;
};

int Shortening::estimatedKept() const {
    const std::vector<int> ends = richTextLineEnds(laidOut_, width_);
    const int count = int(ends.size());
    const int height = laidOut_.heightForWidth(width_);
    if (count < 2 || height % count) {
        return -1;
    }
    const int lineHeight = height / count;
    const int allowed = lineHeight > 0 ? limit_ / lineHeight : 0;
    if (allowed < 1 || allowed >= count) {
        return -1;
    }
    const int from = allowed > 1 ? ends[size_t(allowed - 2)] : 0;
    const int to = ends[size_t(allowed - 1)];
    const FixedWidth room = fixedFromPixels(width_ - font_->elideWidth);
    FixedWidth x = 0;
    const TextBlocks& blocks = laidOut_.blocks();
    // A cut word may fit where the whole one went on to the next line: the
    // walk goes on past the line's end, up to a line feed.
    for (size_t i = 0; i < blocks.size(); ++i) {
        const int blockEnd = i + 1 < blocks.size() ? blocks[i + 1]->from() : whole_.size();
        if (blockEnd <= from) {
            continue;
        }
        if (blocks[i]->type() == BlockNewline) {
            return qMax(int(blocks[i]->from()), to);
        }
        if (blocks[i]->type() != BlockText) {
            x += blocks[i]->width();
            if (x > room) {
                return blocks[i]->from();
            }
            continue;
        }
        const std::vector<RichTextWord>& words = static_cast<const TextBlock&>(*blocks[i]).words();
        for (size_t k = 0; k < words.size(); ++k) {
            const int start = words[k].from;
            const int end = k + 1 < words.size() ? words[k + 1].from : blockEnd;
            if (end <= from) {
                continue;
            }
            const FixedWidth advance = qMax<FixedWidth>(words[k].fullWidth() + words[k].fullPadding(), 1);
            if (x + advance > room) {
                return start + int(qint64(end - start) * qMax<FixedWidth>(room - x, 0) / advance);
            }
            x += advance;
        }
    }
    return whole_.size();
}

bool Shortening::cutsBetweenClusters(int steps) {
    if (!clusters_) {
        clusters_ = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Grapheme, whole_);
    }
    clusters_->setPosition(cutAt(steps));
    return clusters_->isAtBoundary();
}

RichText Shortening::layOut(int steps) const {
    // Positions in the layout are positions in the text only when the text
    // was kept as it was given.
    if (laidOut_.text() != whole_) {
        return RichText(font_, candidate(steps), plainRichTextOptions);
    }
    return cutRichText(laidOut_, cutAt(steps), QStringLiteral("..."));
}

bool Shortening::fits(int steps) {
    RichText shortened = layOut(steps);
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
    return layOut(steps);
}

RichText Shortening::firstFitting(int steps) {
    while (steps < most_ && !fits(steps)) {
        ++steps;
    }
    return answer(steps);
}

RichText Shortening::shorten() {
    // From where the last allowed line leaves room for the "...", shorter
    // candidates until one fits, then longer ones while they still do.
    int kept = estimatedKept();
    if (kept < 0) {
        const RichText::Symbol end = laidOut_.symbolAt(qMax(width_ - 1 - font_->elideWidth, 0), limit_ - 1, width_);
        kept = int(end.symbol) + 1;
    }
    const int steps = stepsKeeping(qBound(0, kept, whole_.size()));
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
    return Shortening(whole, laidOut, font, width, lines, step).shorten();
}
