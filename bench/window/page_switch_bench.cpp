// What a chat switch costs the main widget at 200 % (a 2000 x 1240 window):
// the pictures of the page and of its header and one frame of the slide,
// beside Qt's own grab of the same page and header and one drawing of the
// two pictures; and the chat background made for the chat area from a
// 4000 x 3000 picture, beside QImage::scaled of the same part of it.
#include "app/main_widget_parts.h"
#include "gui/animation.h"
#include "gui/gui_media.h"
#include "resources/art_resources.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "style/style_startup.h"
#include "painting/background_fit.h"
#include "window/main_widget.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include "../support/styles_at_200.h"

namespace {

// A column of text rows, as a chat shows them.
class Rows : public QWidget {
public:
    explicit Rows(QWidget* parent) : QWidget(parent) {
        setAutoFillBackground(true);
        auto* column = new QVBoxLayout(this);
        for (int i = 0; i < 24; ++i) {
            column->addWidget(new QLabel(QStringLiteral("Message %1: the meeting moves to the third floor").arg(i)));
        }
    }
};

class BenchList : public Rows, public App::ChatListPart {
public:
    using Rows::Rows;
    QWidget* widget() override { return this; }
    void refreshPeerRow(const QString&) override {}
    void repaintRow(DialogRow*) override {}
    void removePeerRow(const QString&) override {}
    void loadContacts() override {}
    void loadGroups() override {}
    bool loadDialogs() override { return true; }
    bool loadingDialogs() const override { return false; }
    void clearRows() override {}
    void activate() override {}
    void sortKeyChanged(History*) override {}
};

class BenchPage : public Rows, public App::ChatPagePart {
public:
    using Rows::Rows;
    QWidget* widget() override { return this; }
    void showHistory(const QString& peer, const QString&) override { open = peer; }
    QString openPeerName() const override { return open; }
    bool showsChatToUser() const override { return false; }
    void takeBackground() override {}
    void peerUpdated(Xmpp::Peer*) override {}
    void peerMessagesChanged(const QString&) override {}
    void peerMessagesRemoved(const QString&) override {}
    void itemAttentionChanged(App::MessageItem*) override {}
    void refreshAttentionBar() override {}
    void remoteDestroy(const QString&, const QStringList&) override {}
    void peerRemoteDestroy(const QString&, const QString&, qint64) override {}
    void groupMembersRemoved(const QString&, const QStringList&) override {}
    void clear() override {}
    void focusInput() override {}
    void newUnreadMessage(History*, App::MessageItem*) override {}
    void scrollHistoryToEnd(History*) override {}
    void historyItemsLeft(History*) override {}
    QString open;
};

class BenchHeader : public QWidget, public App::ChatHeaderPart {
public:
    explicit BenchHeader(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }
    QWidget* widget() override { return this; }
    void updateControls() override {}
};

const QSize kWindow(2000, 1240);

struct Fixture {
    Fixture() {
        startStylesAt200();
        App::MainWidgetParts& parts = App::mainWidgetParts();
        parts.createChatList = [](QWidget* parent) { return new BenchList(parent); };
        parts.createChatPage = [](QWidget* parent) { return new BenchPage(parent); };
        parts.createChatHeader = [](QWidget* parent) { return new BenchHeader(parent); };
        main = std::make_unique<MainWidget>(nullptr);
        main->resize(kWindow);
        main->showPeerHistory(QStringLiteral("u1002"), QString());
        main->chatHeader()->widget()->show();
        main->historyWidget()->widget()->show();
        main->showPages();
        sendSyntheticResize(main.get());
    }
    AnimationManager animations;
    std::unique_ptr<MainWidget> main;
};

void PageSwitch(benchmark::State& state) {
    Fixture f;
    // The window's backing store: the pictures' own pixel ratio.
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const QPixmap page = f.main->grabPage();
        const QPixmap header = f.main->grabHeader();
        QPainter p(&frame);
        MainWidget::paintSlideFrame(p, kWindow, page, header, -kWindow.width() / 4, kWindow.width() / 2, 0.5);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(PageSwitch)->Unit(benchmark::kMillisecond);

// The least: Qt's grab of the same page and header, both drawn once.
void GrabAndDrawBaseline(benchmark::State& state) {
    Fixture f;
    QWidget* page = f.main->historyWidget()->widget();
    QWidget* header = f.main->chatHeader()->widget();
    // The window's backing store: the pictures' own pixel ratio.
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const QPixmap under = page->grab();
        const QPixmap over = header->grab();
        QPainter p(&frame);
        p.drawPixmap(0, 0, under);
        p.drawPixmap(kWindow.width() / 2, 0, over);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(GrabAndDrawBaseline)->Unit(benchmark::kMillisecond);

QPixmap bigPicture() {
    QImage picture(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
        }
    }
    return QPixmap::fromImage(picture);
}

void CacheBackground(benchmark::State& state) {
    startStylesAt200();
    const QPixmap picture = bigPicture();
    for (auto _ : state) {
        const App::BackgroundCache cache = App::cacheBackground(picture, false, QSize(2000, 1240), 2, 2.);
        benchmark::DoNotOptimize(cache.picture.cacheKey());
    }
}
BENCHMARK(CacheBackground)->Unit(benchmark::kMillisecond);

// The least: the same part of the picture scaled by Qt to the same size.
void ScaledBaseline(benchmark::State& state) {
    startStylesAt200();
    const QPixmap picture = bigPicture();
    const App::BackgroundFit fit = App::fitBackground(QSize(2000, 1240), picture.size());
    for (auto _ : state) {
        const QImage scaled = picture.toImage().copy(fit.source).scaled(
            fit.target.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(ScaledBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
