// Arbitrary bytes as the messenger's web-file replies to the download
// history: the entries of a list reply and of a progress reply (under the
// awaited keys, so they reach the model), the restart and removal answers,
// and then every row the tree holds painted as the view paints it.
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include "browser/download_model.h"
#include "browser/download_panel.h"
#include "browser/download_row_view.h"
#include "fuzz_browser_app.h"

namespace {

// The reply object of a request key around the fuzzed entries.
QByteArray replyOf(const QString& key, const QByteArray& entries) {
    return "{\"key\":\"" + key.toLatin1() + "\",\"data\":" + entries + "}";
}

void paintRows(DownloadFileModel* model, const QModelIndex& parent, QPainter& painter, int& budget) {
    DownloadFileDelegate delegate;
    for (int row = 0; row < model->rowCount(parent) && budget > 0; ++row, --budget) {
        const QModelIndex index = model->index(row, 0, parent);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), delegate.sizeHint(option, index).expandedTo(QSize(1, 1)));
        delegate.paint(&painter, option, index);
        paintRows(model, index, painter, budget);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startBrowserFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    {
        DownloadFileTree tree;
        QString listKey;
        QString offsetKey;
        QObject::connect(&tree, &DownloadFileTree::requestFileList, [&](const QString& key) { listKey = key; });
        QObject::connect(&tree, &DownloadFileTree::requestFileDownloadOffsetList,
                         [&](const QString& key, const QStringList&) { offsetKey = key; });
        tree.refresh();
        tree.onRequestFileList(replyOf(listKey, bytes));
        tree.pollTick();
        if (!offsetKey.isEmpty()) {
            tree.onRequestFileDownloadOffset(replyOf(offsetKey, bytes));
        }
        tree.onRestartDownloadResponse(bytes);
        tree.onRemoveHistoryResponse(bytes);
        // A second list into the filled history goes the file-by-file way.
        tree.refresh();
        tree.onRequestFileList(replyOf(listKey, bytes));

        QImage canvas(320, 200, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        int budget = 200;
        paintRows(tree.fileModel(), QModelIndex(), painter, budget);
        painter.end();
        tree.onRemoveAllHistoryResponse(bytes);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
