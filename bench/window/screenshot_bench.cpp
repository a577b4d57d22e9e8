// The screenshot tool on a 3840 x 2160 screen (run it on such an X screen,
// for example xvfb-run -s "-screen 0 3840x2160x24" with QT_QPA_PLATFORM=xcb,
// where the grab is real): one mouse move of a selection drag, repainted,
// beside a bare copy of the grab into a picture of its size; and the bytes
// the undo history keeps after 50 strokes beside one full layer.
#include "window/screenshot_bar.h"
#include "window/screenshot_part.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "../support/styles_at_200.h"

namespace {

void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A shown capture window of the primary screen, or null (with the reason
// given to the state) when the screen gives no grab.
std::unique_ptr<ScreenShotPart> capture(benchmark::State& state) {
    startStylesAt100();
    auto part = std::make_unique<ScreenShotPart>(nullptr, false, 0);
    if (part->screenGrab().isNull()) {
        state.SkipWithError("no grab of the screen: run on an X screen");
        return nullptr;
    }
    part->show();
    QApplication::processEvents();
    return part;
}

void SelectionDragMove(benchmark::State& state) {
    std::unique_ptr<ScreenShotPart> part = capture(state);
    if (!part) {
        return;
    }
    send(part.get(), QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const QPoint to(2400 + (step % 200) * 3, 1400 + (step % 150) * 2);
        ++step;
        send(part.get(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        // The repaint the move asked for, onto the screen.
        QApplication::processEvents();
    }
    send(part.get(), QEvent::MouseButtonRelease, {400, 300}, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(SelectionDragMove)->Unit(benchmark::kMillisecond);

void GrabCopyBaseline(benchmark::State& state) {
    std::unique_ptr<ScreenShotPart> part = capture(state);
    if (!part) {
        return;
    }
    const QPixmap& grab = part->screenGrab();
    QImage copy(grab.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&copy);
        p.drawPixmap(0, 0, grab);
        p.end();
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(GrabCopyBaseline)->Unit(benchmark::kMillisecond);

void UndoHistoryAfterFiftyStrokes(benchmark::State& state) {
    std::unique_ptr<ScreenShotPart> part = capture(state);
    if (!part) {
        return;
    }
    send(part.get(), QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    send(part.get(), QEvent::MouseMove, {3700, 2050}, Qt::NoButton, Qt::LeftButton);
    send(part.get(), QEvent::MouseButtonRelease, {3700, 2050}, Qt::LeftButton, Qt::NoButton);
    part->bar()->penButton()->click();
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            // Free-hand lines of a few hundred pixels spread over the screen.
            const QPoint from(200 + (i % 10) * 340, 200 + (i / 10) * 360);
            send(part.get(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            for (int s = 1; s <= 20; ++s) {
                send(part.get(), QEvent::MouseMove, from + QPoint(s * 15, (s % 5) * 12), Qt::NoButton, Qt::LeftButton);
            }
            send(part.get(), QEvent::MouseButtonRelease, from + QPoint(300, 0), Qt::LeftButton, Qt::NoButton);
        }
        state.PauseTiming();
        const double layer = double(part->annotationLayer().sizeInBytes());
        state.counters["history_bytes"] = double(part->strokeHistoryBytes());
        state.counters["layer_bytes"] = layer;
        state.counters["history_per_layer"] = double(part->strokeHistoryBytes()) / layer;
        while (part->undoSteps() > 0) {
            part->undo();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(UndoHistoryAfterFiftyStrokes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
