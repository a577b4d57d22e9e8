// Rounded rectangles from corner pictures against Qt's antialiased rounded
// rectangle path, 10,000 per iteration into the same image.
#include "painting/round_rect.h"

#include "style/style_constants.h"
#include "style/style_startup.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Two ways of filling the same 10,000 rounded rectangles are timed on one shared image. Both take
// their places from rectAt and their radius from baseRoundRadius, and prepare styles and colours
// before the timed loop. The image is never cleared, so each round paints over the last.
constexpr int kRects = 10000;

QImage &canvas() {
    static QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    return image;
}

QRect rectAt(int i) {
    // Always inside the 800 by 600 canvas: x + width is at most 699 + 99 and y + height at most
    // 539 + 43. For i = 100 it is 80 by 24 at (200, 440).
    return QRect((i * 37) % 700, (i * 53) % 540, 60 + i % 40, 24 + i % 20);
}

void BM_PaintRoundRect(benchmark::State &state) {
    startStyles();
    const StyleColor color(64, 128, 200);
    // Prepared untimed, under the same 5 that paintRoundRect is given below.
    App::prepareCorners(5, int(baseRoundRadius), color);
    const QBrush brush = color.brush();
    for (auto _ : state) {
        QPainter p(&canvas());
        for (int i = 0; i < kRects; ++i) {
            const QRect r = rectAt(i);
            App::paintRoundRect(p, r.x(), r.y(), r.width(), r.height(), brush, 5);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRects);
}
BENCHMARK(BM_PaintRoundRect)->Unit(benchmark::kMillisecond);

void BM_QPainterDrawRoundedRect(benchmark::State &state) {
    startStyles();
    const QColor color(64, 128, 200);
    const int radius = int(baseRoundRadius);
    for (auto _ : state) {
        QPainter p(&canvas());
        p.setRenderHint(QPainter::Antialiasing);
        // A new painter starts with a thin pen, which would add an outline to the fill.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int i = 0; i < kRects; ++i) {
            p.drawRoundedRect(rectAt(i), radius, radius);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRects);
}
BENCHMARK(BM_QPainterDrawRoundedRect)->Unit(benchmark::kMillisecond);

} // namespace
