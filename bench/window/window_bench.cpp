// What a user waits on when a box opens or a page slides in, at 200 %
// (a 2000 x 1240 window): one frame of the dimmed layer with the box's
// shadow beside filling the same area at the same opacity, and the picture
// of the current page beside Qt's own grab of the same page.
#include "app/window_pages.h"
#include "boxes/confirm_box.h"
#include "gui/flat_label.h"
#include "gui/gui_media.h"
#include "resources/art_resources.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "style/style_startup.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/layer_owner.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "../support/styles_at_200.h"

namespace {

class NoOwner : public LayerOwner {
public:
    bool isCurrentLayer(const BackgroundWidget *) const override { return true; }
    void forgetLayer(const BackgroundWidget *) override {}
    void queueLayerHidden(const BackgroundWidget *) override {}
    void setInnerFocus() override {}
};

const QSize kWindow(2000, 1240);

void LayerFrame(benchmark::State &state) {
    startStylesAt200();
    QWidget window;
    window.resize(kWindow);
    NoOwner owner;
    BackgroundWidget layer(&window, &owner, new InformBox(QStringLiteral("The file was sent.")), true);
    layer.finishAppearance();
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The layer's own painting, as the window's backing store asks for
        // it: no background of its own, its box painted by the box.
        layer.render(&frame, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(LayerFrame)->Unit(benchmark::kMicrosecond);

// The least a dimmed frame costs: the same area filled at the same opacity.
void FillRectBaseline(benchmark::State &state) {
    startStylesAt200();
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        p.setOpacity(layerAlpha);
        p.fillRect(QRect(QPoint(), kWindow), layerBg.brush());
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(FillRectBaseline)->Unit(benchmark::kMicrosecond);

// A page with a column of labels on the window's page colour.
class Page : public QWidget, public App::WindowPage {
public:
    explicit Page(QWidget *parent) : QWidget(parent) {
        setAutoFillBackground(true);
        for (int i = 0; i < 30; ++i) {
            auto *label = new FlatLabel(this, QString(), baseBoxLabel, baseBoxTextPalette);
            label->setText(QStringLiteral("A line of the page, number %1").arg(i));
            label->move(40, 20 + i * 38);
        }
    }
    QWidget *pageWidget() override { return this; }
    void slideIn(const QPixmap &, bool) override {}
    void stopAnimation() override {}
    void setInnerFocus() override {}
};

struct WindowWithPage {
    WindowWithPage() {
        startStylesAt200();
        App::windowPages().createMain = [](QWidget *parent) { return new Page(parent); };
        window.prepareWindow();
        window.resize(kWindow.width(), kWindow.height() + int(titleHeight));
        window.setupMain(false);
    }
    KWindow window;
};

void GrabCurrentPage(benchmark::State &state) {
    WindowWithPage fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.window.grabCurrentPage());
    }
}
BENCHMARK(GrabCurrentPage)->Unit(benchmark::kMillisecond);

void WidgetGrabBaseline(benchmark::State &state) {
    WindowWithPage fixture;
    QWidget *page = fixture.window.mainPage()->pageWidget();
    for (auto _ : state) {
        benchmark::DoNotOptimize(page->grab());
    }
}
BENCHMARK(WidgetGrabBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
