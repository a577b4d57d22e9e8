// One unread-counter update, as every change of the unread count runs it:
// the window's icons with the badge at 16, 32 and 64 px and the two badge
// images of the title bar (-16, -32) for a three-digit count, beside the
// least the same pictures cost: the same icons copied and the same boxes and
// texts drawn with a bare QPainter.
#include "resources/art_resources.h"
#include "style/style_constants.h"
#include "style/style_startup.h"
#include "window/kwindow.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

const int kCount = 123;

struct Ask {
    int size;
    bool smallIcon;
};
const Ask kAsks[] = {{16, true}, {32, true}, {64, false}, {-16, false}, {-32, false}};

void CounterUpdate(benchmark::State &state) {
    initArtResources();
    startStyles();
    KWindow window;
    for (auto _ : state) {
        for (const Ask &ask : kAsks) {
            const QImage icon = window.iconWithCounter(ask.size, kCount, trayCounterBg, ask.smallIcon);
            benchmark::DoNotOptimize(icon.constBits());
        }
    }
}
BENCHMARK(CounterUpdate)->Unit(benchmark::kMicrosecond);

// The same five pictures: a scaled icon copied (or a transparent square),
// one rounded box and one text each, with fonts made once.
void BarePainterBaseline(benchmark::State &state) {
    initArtResources();
    startStyles();
    const QImage original(QStringLiteral(":/gui/art/app_icon_256.png"));
    QImage icons[3];
    QFont fonts[5];
    const int sides[] = {16, 32, 64};
    for (int i = 0; i != 3; ++i) {
        icons[i] = original.scaledToWidth(sides[i], Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const int fontPx[] = {8, 12, 16, 8, 16};
    for (int i = 0; i != 5; ++i) {
        fonts[i].setPixelSize(fontPx[i]);
    }
    const QString texts[] = {QStringLiteral("..3"), QStringLiteral("..3"), QStringLiteral("123"),
                             QStringLiteral("123"), QStringLiteral("123")};
    const QColor bg = trayCounterBg->color, fg = windowCounterFg->color;
    for (auto _ : state) {
        for (int i = 0; i != 5; ++i) {
            const int side = i < 3 ? sides[i] : (i == 3 ? 16 : 32);
            QImage picture = i < 3 ? icons[i].copy() : QImage(side, side, QImage::Format_ARGB32_Premultiplied);
            if (i >= 3) {
                picture.fill(Qt::transparent);
            }
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setFont(fonts[i]);
            const QFontMetrics metrics(fonts[i]);
            const int w = metrics.horizontalAdvance(texts[i]);
            const int h = metrics.height();
            p.setPen(Qt::NoPen);
            p.setBrush(bg);
            p.drawRoundedRect(QRect(side - w - 2, side - h, w + 2, h), 3, 3);
            p.setPen(fg);
            p.drawText(side - w - 1, side - h + metrics.ascent(), texts[i]);
            p.end();
            benchmark::DoNotOptimize(picture.constBits());
        }
    }
}
BENCHMARK(BarePainterBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
