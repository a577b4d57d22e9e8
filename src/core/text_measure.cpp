#include "core/text_measure.h"

#include <QTextLayout>

#include <cmath>

namespace {

const QString kEllipsis = QStringLiteral("...");

bool fits(const QString& text, const QFont& font, int maxWidth) {
    return App::textWidth(text, font) <= maxWidth;
}

// "..." + text from position `from` on, for the first position that fits.
QString firstFittingTail(const QString& prefix, const QString& text, int from, const QFont& font, int maxWidth) {
    for (int i = from; i < text.size(); ++i) {
        const QString candidate = prefix + kEllipsis + text.mid(i);
        if (fits(candidate, font, maxWidth)) {
            return candidate;
        }
    }
    return QString();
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
    for (int n = text.size() - 1; n >= 0; --n) {
        const QString candidate = text.left(n) + kEllipsis;
        if (fits(candidate, font, maxWidth)) {
            return candidate;
        }
    }
    return QString();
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
    for (int n = k; n >= 0; --n) {
        const QString candidate = text.left(n) + kEllipsis + tail;
        if (fits(candidate, font, maxWidth)) {
            return candidate;
        }
    }
    return firstFittingTail(QString(), text, k + 1, font, maxWidth);
}
