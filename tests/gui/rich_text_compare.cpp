/*
 * Compares two laid-out texts from the outside in: characters, block count, the fields of each
 * block, the words inside text blocks, and last the overall measurements. The first difference
 * ends the comparison, and its message shows values from both sides. The order carries the later
 * steps: equal block counts let one index serve both lists, and equal types let both blocks be
 * cast alike.
 */
#include "rich_text_compare.h"

namespace {

testing::AssertionResult sameWords(const TextBlock &x, const TextBlock &y, size_t block) {
    const std::vector<RichTextWord> &xs = x.words();
    const std::vector<RichTextWord> &ys = y.words();
    // Stops at the shorter list, so the first word that differs is reported ahead of a mere
    // difference in count: with 3 words beside 2, two pairs are compared before the sizes are.
    for (size_t k = 0; k < xs.size() && k < ys.size(); ++k) {
        if (xs[k].from != ys[k].from || xs[k].width != ys[k].width || xs[k].rightPadding != ys[k].rightPadding ||
            xs[k].rightBearing != ys[k].rightBearing) {
            return testing::AssertionFailure() << "block " << block << " word at " << xs[k].from << " width "
                                               << xs[k].width << " + " << xs[k].rightPadding << " beside at "
                                               << ys[k].from << " width " << ys[k].width << " + " << ys[k].rightPadding;
        }
    }
    if (xs.size() != ys.size()) {
        return testing::AssertionFailure() << "block " << block << ": " << xs.size() << " words beside " << ys.size();
    }
    return testing::AssertionSuccess();
}

} // namespace

testing::AssertionResult sameLayout(const RichText &a, const RichText &b, int width) {
    if (a.text() != b.text()) {
        return testing::AssertionFailure() << "text " << a.text().toStdString() << " | " << b.text().toStdString();
    }
    if (a.blocks().size() != b.blocks().size()) {
        return testing::AssertionFailure() << a.blocks().size() << " blocks beside " << b.blocks().size();
    }
    for (size_t i = 0; i < a.blocks().size(); ++i) {
        const ITextBlock &x = *a.blocks()[i];
        const ITextBlock &y = *b.blocks()[i];
        // The message prints only from and width; when those match on both sides, the type, the
        // flags or a padding differs.
        if (x.type() != y.type() || x.from() != y.from() || x.flags() != y.flags() || x.width() != y.width() ||
            x.leftPadding() != y.leftPadding() || x.rightPadding() != y.rightPadding()) {
            return testing::AssertionFailure() << "block " << i << " from " << x.from() << " width " << x.width()
                                               << " beside from " << y.from() << " width " << y.width();
        }
        // The type of y was found equal above, so this one test covers both casts.
        if (x.type() == BlockText) {
            const testing::AssertionResult words =
                sameWords(static_cast<const TextBlock &>(x), static_cast<const TextBlock &>(y), i);
            // Passed on as it is, to keep the message naming the word.
            if (!words) {
                return words;
            }
        }
    }
    if (a.maxWidth() != b.maxWidth() || a.minHeight() != b.minHeight() || a.startDirection() != b.startDirection() ||
        a.heightForWidth(width) != b.heightForWidth(width)) {
        return testing::AssertionFailure() << "size " << a.maxWidth() << " x " << a.minHeight() << ", "
                                           << a.heightForWidth(width) << " high at " << width << ", beside "
                                           << b.maxWidth() << " x " << b.minHeight() << ", "
                                           << b.heightForWidth(width);
    }
    return testing::AssertionSuccess();
}
