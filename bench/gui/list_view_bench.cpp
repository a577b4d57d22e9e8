// A ListView of 10,000 rows of varying height painted while scrolling
// through, against a QListView (uniform sizes off) over the same rows with
// the same row painting.
#include "gui/list_view.h"

#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;
constexpr int kWidth = 400, kHeight = 600;

// Heights run from 24 to 63 and repeat every 40 rows: row 10 gets 24 + 70 % 40 = 54. A cycle is
// 1,740 pixels, so the 10,000 rows add up to 435,000.
int rowHeight(int row) {
    return 24 + (row * 7) % 40;
}

void paintRow(QPainter &p, const QRect &r, int row, bool selected) {
    p.fillRect(r, selected ? QColor(220, 230, 240) : (row % 2 ? QColor(250, 250, 250) : Qt::white));
    p.setPen(Qt::black);
    p.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Row %1").arg(row));
}

class Rows : public ListViewDelegate, public ListViewDataSource {
public:
    void paintItem(QPainter &p, ListView *view, int index, int state) override {
        // The rectangle starts at 0, 0, so this relies on the painter having been moved to the
        // row, where RowDelegate gets a rectangle already placed.
        const ListViewItem *item = view->inner().item(index);
        paintRow(p, QRect(0, 0, item->width, item->height), index, state & ItemStateSelected);
    }
    int itemCount(ListView *) override { return kRows; }
    // Takes its height from rowHeight, as RowDelegate::sizeHint does; both lists must be equally
    // tall for the scrolling to compare.
    void setupItem(ListView *view, int index, int) override { view->inner().item(index)->height = rowHeight(index); }
};

class RowDelegate : public QStyledItemDelegate {
public:
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        paintRow(*p, option.rect, index.row(), option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override {
        return QSize(kWidth, rowHeight(index.row()));
    }
};

void BM_ListViewScrollPaint(benchmark::State &state) {
    Rows rows;
    // One object is both delegate and data source. It is declared before the view, so it outlives
    // it.
    ListView view(nullptr, &rows, &rows);
    view.resize(kWidth, kHeight);
    view.show();
    view.reload();
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ScrollArea &scroll = view.scroll();
    for (auto _ : state) {
        // Steps of 300 pixels, half the view height, so neighbouring positions share half of their
        // rows.
        for (int top = 0; top <= scroll.maxScrollTop(); top += kHeight / 2) {
            scroll.scrollToY(top);
            view.render(&canvas);
        }
    }
}
BENCHMARK(BM_ListViewScrollPaint)->Unit(benchmark::kMillisecond);

void BM_QListViewScrollPaint(benchmark::State &state) {
    QStringList texts;
    for (int i = 0; i < kRows; ++i) {
        texts << QStringLiteral("Row %1").arg(i);
    }
    QStringListModel model(texts);
    RowDelegate delegate;
    QListView view;
    view.setUniformItemSizes(false);
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(kWidth, kHeight);
    view.show();
    // Lays the rows out now, ahead of the timed loop.
    view.doItemsLayout();
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = view.verticalScrollBar();
    // With per-pixel scrolling a bar value is a pixel offset, as in the loop above. Counted in
    // items, a step of 300 would jump 300 rows.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (auto _ : state) {
        for (int top = 0; top <= bar->maximum(); top += kHeight / 2) {
            bar->setValue(top);
            view.render(&canvas);
        }
    }
}
BENCHMARK(BM_QListViewScrollPaint)->Unit(benchmark::kMillisecond);

} // namespace
