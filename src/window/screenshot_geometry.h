#pragma once

#include <QPoint>
#include <QRect>

// The rectangle arithmetic of a capture window's selection, apart from the
// window so that it can be checked and measured on its own. Rectangles have
// inclusive corners (QRect's left, top, right, bottom); an empty selection
// has right < left.
namespace ScreenShot {

// Where a point lies against the selection; first match wins in this order
// of testing: corners, then edges, then inside or outside.
enum class SelectionHit {
    TopEdge = 0,
    BottomEdge = 1,
    LeftEdge = 2,
    RightEdge = 3,
    TopLeft = 4,
    TopRight = 5,
    BottomLeft = 6,
    BottomRight = 7,
    Inside = 8,
    Outside = 9,
};

// Corner squares are handleSize wide, centred on the corner; the edge bands
// reach edgeGrab pixels to either side of the edge.
SelectionHit hitTest(const QRect& selection, const QPoint& point, int handleSize, int edgeGrab);

// The rectangle spanned by two points, minimum to maximum in each axis.
QRect spanned(const QPoint& a, const QPoint& b);

// The rectangle limited to the area (left and top not below the area's,
// right and bottom not past them).
QRect clampedTo(const QRect& rect, const QRect& area);

// The selection shifted by delta, its size kept, so that it stays within
// the area and, when annotations is not empty, still contains it.
QRect moved(const QRect& selection, const QPoint& delta, const QRect& area, const QRect& annotations);

}  // namespace ScreenShot
