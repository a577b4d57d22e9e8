// The attention list: scrolling 5,000 text rows one viewport per frame,
// beside a plain QTreeView whose delegate paints the same rows' bubbles and
// texts; and 60 resizes of a 2560 x 1440 list at double density with the
// group watermark, beside a plain tiled fill of the same background.
#include "historyUI/attention_delegate.h"
#include "historyUI/attention_model.h"
#include "historyUI/attention_text_node.h"
#include "historyUI/attention_tree_view.h"
#include "historyUI/attention_watermark.h"
#include "style/style_constants.h"
#include "../support/history_styles.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 5000;
constexpr int kWidth = 600;
constexpr int kHeight = 800;

QString rowText(int i) {
    return QStringLiteral("%1 please check the figures of the quarterly report before the meeting").arg(i);
}

// Five rows a day, a minute apart, over 1,000 days.
qint64 rowTime(int i) {
    return QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addDays(i / 5).addSecs(60 * (i % 5)).toMSecsSinceEpoch();
}

// Renders the viewport one page further down per frame, from the top again
// at the end.
template <typename View>
void scrollFrames(benchmark::State& state, View& view) {
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        view.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_AttentionListScroll(benchmark::State& state) {
    startHistoryStyles();
    HistoryModel model;
    HistoryDelegate delegate;
    HistoryTreeView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(kWidth, kHeight);
    model.setWidth(kWidth);
    for (int i = 0; i < kRows; ++i) {
        auto* node = new HistoryItemText(QStringLiteral("m%1").arg(i));
        node->chatId = QStringLiteral("u2");
        node->senderId = QStringLiteral("u2");
        node->setTime(rowTime(i));
        node->setText(rowText(i));
        model.addItem(node);
    }
    view.expandAll();
    view.show();
    scrollFrames(state, view);
}
BENCHMARK(BM_AttentionListScroll)->Unit(benchmark::kMillisecond);

// The baseline's rows: a bubble and its text, as tall as the attention rows.
class PlainBubbleDelegate : public QStyledItemDelegate {
public:
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), 60);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect bubble = option.rect.adjusted(13, 4, -73, -4);
        p->fillRect(bubble, historyMsgInBg.brush());
        p->setFont(baseMessageFont->font);
        p->setPen(historyMsgTextFg.pen());
        p->drawText(bubble.adjusted(13, 7, -13, -8), Qt::TextWordWrap, index.data().toString());
    }
};

void BM_PlainTreeViewScroll(benchmark::State& state) {
    startHistoryStyles();
    QStandardItemModel model;
    for (int i = 0; i < kRows; ++i) {
        model.appendRow(new QStandardItem(rowText(i)));
    }
    PlainBubbleDelegate delegate;
    QTreeView view;
    view.setHeaderHidden(true);
    view.setRootIsDecorated(false);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(kWidth, kHeight);
    view.show();
    scrollFrames(state, view);
}
BENCHMARK(BM_PlainTreeViewScroll)->Unit(benchmark::kMillisecond);

// Double density for the scope: the pictures are made at twice the size.
struct DoubleDensity {
    DoubleDensity() {
        retinaFlag = true;
        retinaFactor = 2.;
        intRetinaFactor = 2;
    }
    ~DoubleDensity() {
        retinaFlag = false;
        retinaFactor = 1.;
        intRetinaFactor = 1;
    }
};

// 60 sizes between 2500 x 1380 and 2560 x 1440.
QSize resizeStep(int i) {
    return QSize(2500 + i, 1380 + i);
}

void BM_AttentionViewResizeWithWatermark(benchmark::State& state) {
    startHistoryStyles();
    DoubleDensity density;
    HistoryTreeView view;
    const QString text = QStringLiteral("Engineering - Ada Lovelace  4567");
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            // What a resize does with the watermark on: the background for
            // the new size and the watermark layer over it.
            view.resize(resizeStep(i));
            const QPixmap layer = paintWatermarkLayer(resizeStep(i), text);
            benchmark::DoNotOptimize(layer.cacheKey());
        }
    }
}
BENCHMARK(BM_AttentionViewResizeWithWatermark)->Unit(benchmark::kMillisecond);

void BM_PlainTiledBackgroundFill(benchmark::State& state) {
    startHistoryStyles();
    DoubleDensity density;
    const QPixmap& tile = App::chatBackground().picture;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            QPixmap filled(resizeStep(i) * 2);
            filled.setDevicePixelRatio(2.);
            QPainter p(&filled);
            p.drawTiledPixmap(QRect(QPoint(), resizeStep(i)), tile);
            p.end();
            benchmark::DoNotOptimize(filled.cacheKey());
        }
    }
}
BENCHMARK(BM_PlainTiledBackgroundFill)->Unit(benchmark::kMillisecond);

}  // namespace
