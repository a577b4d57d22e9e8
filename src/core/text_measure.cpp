#include "core/text_measure.h"

#include <QTextLayout>

#include <cmath>
#include <functional>

namespace {

const QString kEllipsis = QStringLiteral("...");

bool fits(const QString& text, const QFont& font, int maxWidth) {
    return App::textWidth(text, font) <= maxWidth;
}

// The largest n in [known, most] for which fitsWith(n), given that known
// fits and that a larger n is never narrower. The probes go out in doubling
// steps and then halve the gap, so they stay about as long as the answer:
// a text of tens of thousands of characters (a draft, a name a peer picked)
// costs a few short layouts instead of one per character.
int longestFitting(int known, int most, const std::function<bool(int)>& fitsWith) {
    int tooLong = most + 1;
    for (int step = 1; known < most; step *= 2) {
        const int probe = qMin(most, known + step);
        if (!fitsWith(probe)) {
            tooLong = probe;
            break;
        }
        known = probe;
    }
    while (tooLong - known > 1) {
        const int middle = known + (tooLong - known) / 2;
        (fitsWith(middle) ? known : tooLong) = middle;
    }
    return known;
}

// prefix + "..." + the longest tail of the text from position `from` on
// that fits, of one character at least; empty when none does.
QString firstFittingTail(const QString& prefix, const QString& text, int from, const QFont& font, int maxWidth) {
    const auto withTail = [&](int length) { return prefix + kEllipsis + text.right(length); };
    const auto fitsWith = [&](int length) { return fits(withTail(length), font, maxWidth); };
    if (from >= text.size() || !fitsWith(1)) {
        return QString();
    }
    return withTail(longestFitting(1, text.size() - from, fitsWith));
}

}  // namespace

namespace App {

int textWidth(const QString& text, const QFont& font) {
    if (text.isEmpty()) {
        return 0;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(text.size());
    layout.endLayout();
    return static_cast<int>(std::ceil(line.naturalTextWidth() - 1e-9));
}

QString elideText(const QString& text, const QFont& font, int maxWidth) {
    if (text.isEmpty() || fits(text, font, maxWidth)) {
        return text;
    }
    if (!fits(kEllipsis, font, maxWidth)) {
        return QString();
    }
    return firstFittingTail(QString(), text, 0, font, maxWidth);
}

QString elideTextLeft(const QString& text, const QFont& font, int maxWidth) {
    if (text.isEmpty() || fits(text, font, maxWidth)) {
        return text;
    }
    if (!fits(kEllipsis, font, maxWidth)) {
        return QString();
    }
    const auto fitsWith = [&](int n) { return fits(text.left(n) + kEllipsis, font, maxWidth); };
    return text.left(longestFitting(0, text.size() - 1, fitsWith)) + kEllipsis;
}

}  // namespace App

QString elideText(const QString& text, const QFont& font, int splitIndex, int maxWidth) {
    if (text.isEmpty() || fits(text, font, maxWidth)) {
        return text;
    }
    if (!fits(kEllipsis, font, maxWidth)) {
        return QString();
    }
    const int k = qBound(-1, splitIndex, text.size() - 1);
    const QString tail = text.mid(k + 1);
    if (!fits(tail, font, maxWidth)) {
        return firstFittingTail(text.left(2), text, k + 1, font, maxWidth);
    }
    const auto withHead = [&](int n) { return text.left(n) + kEllipsis + tail; };
    const auto fitsWith = [&](int n) { return fits(withHead(n), font, maxWidth); };
    if (!fitsWith(0)) {
        return firstFittingTail(QString(), text, k + 1, font, maxWidth);
    }
    return withHead(longestFitting(0, k, fitsWith));
}
