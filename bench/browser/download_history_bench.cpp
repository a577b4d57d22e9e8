// The download history: 1000 file rows painted into a picture while the
// width changes 100 times (each change invalidates the shortened names),
// against drawText of the same names and sizes; and a 1000-file list of one
// day applied to an empty panel, against appending the same rows to a
// QStandardItemModel.
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <benchmark/benchmark.h>

#include "browser/browser_style.h"
#include "browser/download_model.h"
#include "browser/download_panel.h"
#include "browser/download_row_view.h"

namespace {

// Both pairs of benchmarks draw on the records that entryOf makes. For painting, the records
// become ModelItemFile objects in a model whose rows the delegate paints one by one, while the
// baseline draws ready-made strings with the same names and sizes. For applying, listReply wraps
// the records into one JSON reply, which DownloadFileTree takes whole and the baseline parses into
// items itself. Each benchmark starts with BrowserStyle::initFor, because sizes and fonts are
// taken from BrowserStyle afterwards.
constexpr int kFiles = 1000;
constexpr int kWidths = 100;
// Each file's time is this plus its number, so the last is only 999 above the first. They must
// share one day, because the paint benchmark looks for all of them under the first group.
const quint64 kDay = 1772416800000ULL;

QString nameOf(int i) {
    return QStringLiteral("quarterly report of the department number %1 with appendix.pdf").arg(i);
}

// The key is the number padded with zeros to 32 digits, so each file has its own; 42 gives thirty
// zeros and then 42. The times go in as double, which holds whole numbers of this size exactly.
QJsonObject entryOf(int i) {
    return QJsonObject{{"key", QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0'))},
                       {"name", nameOf(i)},
                       {"createTime", double(kDay + i)},
                       {"updateTime", double(kDay + i)},
                       {"fileSize", 1400000 + i},
                       {"status", 2},
                       {"downloadOffset", 1400000 + i},
                       {"fileExists", true}};
}

void BM_DownloadRowsPaint(benchmark::State& state) {
    BrowserStyle::initFor(96, 1.0);
    ModelItemRoot root;
    DownloadFileModel model(&root);
    for (int i = 0; i < kFiles; ++i) {
        auto* file = new ModelItemFile(entryOf(i).value("key").toString());
        file->updateFromJson(entryOf(i));
        model.addFile(file);
    }
    DownloadFileDelegate delegate;
    const QModelIndex day = model.index(0, 0);
    const int height = BrowserStyle::scaled(120);
    // The widest row is 400 + 99 * 3 = 697, so a canvas of 700 holds them all.
    QImage canvas(700, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int w = 0; w < kWidths; ++w) {
            QPainter painter(&canvas);
            QStyleOptionViewItem option;
            // No two passes in a row have the same width, even from 697 back to 400 in the next
            // iteration, so names shortened for the last pass cannot serve this one. All rows land
            // on the same spot.
            option.rect = QRect(0, 0, 400 + w * 3, height);
            for (int i = 0; i < kFiles; ++i) {
                delegate.paint(&painter, option, model.index(i, 0, day));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles * kWidths);
    state.SetLabel("against BM_DrawTextRows");
}
BENCHMARK(BM_DownloadRowsPaint)->Unit(benchmark::kMillisecond);

void BM_DrawTextRows(benchmark::State& state) {
    BrowserStyle::initFor(96, 1.0);
    QFont font = BrowserStyle::appFont();
    font.setPixelSize(14);
    QStringList names;
    QStringList sizes;
    for (int i = 0; i < kFiles; ++i) {
        names << nameOf(i);
        sizes << formatFileSize(quint64(1400000 + i));
    }
    const int height = BrowserStyle::scaled(120);
    QImage canvas(700, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int w = 0; w < kWidths; ++w) {
            QPainter painter(&canvas);
            painter.setFont(font);
            for (int i = 0; i < kFiles; ++i) {
                painter.drawText(100, 50, names[i]);
                painter.drawText(100, 80, sizes[i]);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles * kWidths);
}
BENCHMARK(BM_DrawTextRows)->Unit(benchmark::kMillisecond);

QByteArray listReply(const QString& key) {
    QJsonArray data;
    for (int i = 0; i < kFiles; ++i) {
        data.append(entryOf(i));
    }
    return QJsonDocument(QJsonObject{{"key", key}, {"data", data}}).toJson(QJsonDocument::Compact);
}

void BM_FileListApply(benchmark::State& state) {
    BrowserStyle::initFor(96, 1.0);
    for (auto _ : state) {
        state.PauseTiming();
        // The tree is destroyed at the end of the loop body with the clock running, as the
        // baseline's model is, so teardown counts on both sides.
        DownloadFileTree tree;
        QString key;
        // The key is needed as soon as refresh returns, so the signal has to arrive during that
        // call.
        QObject::connect(&tree, &DownloadFileTree::requestFileList, [&](const QString& k) { key = k; });
        tree.refresh();
        const QByteArray reply = listReply(key);
        state.ResumeTiming();
        tree.onRequestFileList(reply);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.SetLabel("against BM_StandardModelAppend");
}
BENCHMARK(BM_FileListApply)->Unit(benchmark::kMillisecond);

void BM_StandardModelAppend(benchmark::State& state) {
    BrowserStyle::initFor(96, 1.0);
    for (auto _ : state) {
        state.PauseTiming();
        QStandardItemModel model;
        auto* dayItem = new QStandardItem(QStringLiteral("03-02"));
        model.appendRow(dayItem);
        const QByteArray reply = listReply(QStringLiteral("k"));
        state.ResumeTiming();
        // Parsing is timed here because onRequestFileList also starts from the raw bytes.
        const QJsonArray data = QJsonDocument::fromJson(reply).object().value("data").toArray();
        for (const QJsonValue& value : data) {
            const QJsonObject object = value.toObject();
            auto* row = new QStandardItem(object.value("name").toString());
            row->setData(object.value("key").toString(), Qt::UserRole);
            row->setData(formatFileSize(quint64(object.value("fileSize").toDouble())), Qt::UserRole + 1);
            dayItem->appendRow(row);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_StandardModelAppend)->Unit(benchmark::kMillisecond);

}  // namespace
