/*
 * Works out, without any state, what a press on the selection grabs and where the selection may
 * go. Rectangles follow QRect's inclusive edges: right() is left() + width() - 1, which explains
 * the ones added and taken away below.
 */
#include "window/screenshot_geometry.h"

#include <algorithm>

namespace ScreenShot {
namespace {

bool within(int value, int from, int to) {
    return value >= from && value <= to;
}

}  // namespace

SelectionHit hitTest(const QRect& selection, const QPoint& point, int handleSize, int edgeGrab) {
    const int g = handleSize / 2;
    const int s = handleSize;
    const struct {
        QPoint corner;
        SelectionHit hit;
    } corners[] = {
        {selection.topLeft(), SelectionHit::TopLeft},
        {selection.topRight(), SelectionHit::TopRight},
        {selection.bottomLeft(), SelectionHit::BottomLeft},
        {selection.bottomRight(), SelectionHit::BottomRight},
    };
    // Corners are tried before edges and in this order, so on a tiny selection the top left wins.
    // A handle of 8 at (100, 100) takes 96 to 103 both ways.
    for (const auto& c : corners) {
        if (QRect(c.corner.x() - g, c.corner.y() - g, s, s).contains(point)) {
            return c.hit;
        }
    }
    const int e = edgeGrab;
    const int x = point.x();
    const int y = point.y();
    // The edge bands stop short of the corners. With a grab of 4 and a top of 100, the top edge
    // takes y from 96 to 103.
    const bool betweenSides = within(x, selection.left() + e, selection.right() - e);
    if (betweenSides && within(y, selection.top() - e, selection.top() + e - 1)) {
        return SelectionHit::TopEdge;
    }
    if (betweenSides && within(y, selection.bottom() - e, selection.bottom() + e - 1)) {
        return SelectionHit::BottomEdge;
    }
    const bool betweenEnds = within(y, selection.top() + e, selection.bottom() - e);
    if (betweenEnds && within(x, selection.left() - e, selection.left() + e - 1)) {
        return SelectionHit::LeftEdge;
    }
    if (betweenEnds && within(x, selection.right() - e, selection.right() + e - 1)) {
        return SelectionHit::RightEdge;
    }
    return selection.contains(point) ? SelectionHit::Inside : SelectionHit::Outside;
}

// Accepts the points in any order: (5, 9) and (2, 3) give (2, 3) of 4 by 7, and equal points give
// 1 by 1.
QRect spanned(const QPoint& a, const QPoint& b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Rectangles that do not meet give an inverted result, for which isEmpty() is true.
QRect clampedTo(const QRect& rect, const QRect& area) {
    QRect result = rect;
    result.setLeft(std::max(result.left(), area.left()));
    result.setTop(std::max(result.top(), area.top()));
    result.setRight(std::min(result.right(), area.right()));
    result.setBottom(std::min(result.bottom(), area.bottom()));
    return result;
}

QRect moved(const QRect& selection, const QPoint& delta, const QRect& area, const QRect& annotations) {
    int minX = area.left();
    int maxX = area.right() - selection.width() + 1;
    int minY = area.top();
    int maxY = area.bottom() - selection.height() + 1;
    // The moved selection must still hold all annotations. For a selection from 100 to 299 and
    // annotations from 150 to 250, left may run from 51 to 150, so a move by 80 ends at 150.
    if (!annotations.isEmpty()) {
        minX = std::max(minX, selection.left() + annotations.right() - selection.right());
        maxX = std::min(maxX, annotations.left());
        minY = std::max(minY, selection.top() + annotations.bottom() - selection.bottom());
        maxY = std::min(maxY, annotations.top());
    }
    QRect result = selection;
    const QPoint wanted = selection.topLeft() + delta;
    // An empty range (an annotation wider than the area) keeps the selection.
    const int x = minX <= maxX ? std::clamp(wanted.x(), minX, maxX) : selection.left();
    const int y = minY <= maxY ? std::clamp(wanted.y(), minY, maxY) : selection.top();
    result.moveTopLeft(QPoint(x, y));
    return result;
}

}  // namespace ScreenShot
