/*
 * Works out text direction in two stages: embedding levels for each unit of a paragraph, taken
 * from Qt's own itemizer, and then the left-to-right order of runs that carry such levels. A cheap
 * scan of the characters tells whether the first stage is needed for a left-to-right paragraph.
 */
#include "gui/text/text_bidi.h"

#include <QGuiApplication>

#include <private/qtextengine_p.h>

#include <algorithm>

std::vector<quint8> paragraphLevels(const QString &paragraph, int direction) {
    std::vector<quint8> levels(paragraph.size(), 0);
    if (paragraph.isEmpty()) {
        return levels;
    }
    QStackTextEngine engine(paragraph, QFont());
    Qt::LayoutDirection layout = Qt::LeftToRight;
    if (direction == 1) {
        layout = Qt::RightToLeft;
    } else if (direction == 2) {
        // isRightToLeft() is also false when there is no strong character, so the loop below tells
        // that case from real left-to-right text.
        const QChar::Direction first = paragraph.isRightToLeft() ? QChar::DirR : QChar::DirL;
        bool strong = false;
        for (QChar ch : paragraph) {
            const QChar::Direction d = ch.direction();
            if (d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL) {
                strong = true;
                break;
            }
        }
        layout = strong ? (first == QChar::DirR ? Qt::RightToLeft : Qt::LeftToRight)
                        : QGuiApplication::layoutDirection();
    }
    engine.option.setTextDirection(layout);
    engine.itemize();
    const QScriptItemArray &items = engine.layoutData->items;
    for (int i = 0; i < items.size(); ++i) {
        const int from = items[i].position;
        // An item ends where the next begins. Items at 0 with level 0 and at 4 with level 1, in 6
        // units, give 0 0 0 0 1 1.
        const int to = i + 1 < items.size() ? items[i + 1].position : paragraph.size();
        std::fill(levels.begin() + from, levels.begin() + to, quint8(items[i].analysis.bidiLevel));
    }
    return levels;
}

bool needsBidi(const QString &text, int from, int to) {
    const QChar *data = text.constData();
    for (int i = from; i < to; ++i) {
        // Errs on the side of true: many left-to-right scripts lie above this bound too.
        if (data[i].unicode() > 0x058F) {
            return true;
        }
    }
    return false;
}

std::vector<int> visualOrder(const std::vector<quint8> &levels) {
    const int n = int(levels.size());
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) {
        order[i] = i;
    }
    if (n == 0) {
        return order;
    }
    const quint8 highest = *std::max_element(levels.begin(), levels.end());
    // Without an odd level this stays 255 and the logical order is returned unchanged.
    quint8 lowestOdd = 0xFF;
    for (quint8 level : levels) {
        if (level & 1) {
            lowestOdd = std::min(lowestOdd, level);
        }
    }
    // Goes from the deepest level outwards, so nested runs are turned more than once. Levels 1 2 2
    // become 0 2 1 at level 2, then 1 2 0 at level 1.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (int i = 0; i < n;) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            int j = i;
            while (j < n && levels[order[j]] >= level) {
                ++j;
            }
            std::reverse(order.begin() + i, order.begin() + j);
            i = j;
        }
    }
    return order;
}
