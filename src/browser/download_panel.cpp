/*
 * Shows the download history and keeps it current by exchanging requests and JSON replies with
 * whoever is connected to its signals. List and progress requests carry a fresh key that is
 * remembered until the matching reply arrives, so stale replies are dropped. File records live in
 * the model's tree, and a map from file key to record finds them again; both must change together.
 * While a record has status 1, a timer asks for progress, and it stops once none is left. Removals
 * take effect when the reply comes, not on the click.
 */
#include "browser/download_panel.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QTimerEvent>
#include <QUuid>
#include <QVBoxLayout>

#include "browser/browser_pixmaps.h"
#include "browser/browser_style.h"
#include "browser/download_model.h"

namespace {

const int kPollMs = 1000;
// Counts unanswered ticks: after a request the count goes 3, 2, 1, 0, and the fourth tick sends a
// new request, about four seconds later.
const int kPollRetryTicks = 3;

// The reply's object when it is one with a "key", else an empty object.
QJsonObject replyObject(const QByteArray& json) {
    // Text that is not JSON, or not an object, ends up as an empty object here, so callers have
    // one case to test.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    return object.contains(QLatin1String("key")) ? object : QJsonObject();
}

}  // namespace

DownloadFileTreeFoot::DownloadFileTreeFoot(QWidget* parent)
    : QWidget(parent), clearButton(BrowserStyle::webFileRemoveAllText()) {
    auto* layout = new QHBoxLayout(this);
    const int side = BrowserStyle::scaled(30);
    const int edge = BrowserStyle::scaled(18);
    layout->setContentsMargins(side, edge, side, edge);
    layout->addWidget(&clearButton, 0, Qt::AlignRight);
    clearButton.setFixedSize(BrowserStyle::scaled(100), BrowserStyle::scaled(44));
    clearButton.setCursor(Qt::PointingHandCursor);
    const QFont font = BrowserStyle::appFont();
    clearButton.setStyleSheet(
        QStringLiteral("border:1px solid lightGray;border-radius:5px;font-size:%1px;font-family:%2;color:#999999")
            .arg(font.pixelSize())
            .arg(font.family()));
    connect(&clearButton, &QPushButton::clicked, this, &DownloadFileTreeFoot::clearAll);
}

void DownloadFileTreeFoot::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    const int shade = BrowserStyle::scaled(5);
    // The gradient runs upwards, from light grey at the strip's lower edge to white at the top of
    // the widget.
    QLinearGradient gradient(0, shade, 0, 0);
    gradient.setColorAt(0, Qt::lightGray);
    gradient.setColorAt(1, Qt::white);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(0, 0, width(), shade), gradient);
}

DownloadFileTree::DownloadFileTree(QWidget* parent) : QWidget(parent), view(this), emptyPicture(this), emptyText(this) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    footer = new DownloadFileTreeFoot();
    layout->addWidget(&view, 0);
    layout->addWidget(footer, 0);
    layout->addWidget(&emptyPicture, 1, Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(&emptyText, 1, Qt::AlignHCenter | Qt::AlignTop);

    footer->setFixedHeight(BrowserStyle::scaled(80));
    footer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(footer, &DownloadFileTreeFoot::clearAll, this, &DownloadFileTree::onClearAll);

    view.setRootIsDecorated(false);
    view.setIndentation(0);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHeaderHidden(true);
    view.setMouseTracking(true);
    view.setFrameShape(QFrame::NoFrame);
    view.setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    connect(&view, &TreeView::openFileFoler, this, &DownloadFileTree::openFileFoler);
    connect(&view, &TreeView::redownloadFile, this, &DownloadFileTree::onRedownloadFile);
    connect(&view, &TreeView::removeDownloadFile, this, &DownloadFileTree::onRemoveDownloadFile);
    view.hide();
    footer->hide();

    const QPixmap& empty = BrowserPixmaps::instance().webFileEmpty();
    emptyPicture.setPixmap(empty);
    // A pixmap's size counts device pixels: 400 wide at ratio 2 takes 200 in the layout.
    const QSize emptySize = empty.size() / empty.devicePixelRatio();
    emptyPicture.resize(emptySize);
    emptyPicture.setMinimumSize(emptySize);
    emptyPicture.setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    emptyText.setText(BrowserStyle::webFileEmptyText());
    QPalette palette = emptyText.palette();
    palette.setColor(QPalette::WindowText, QColor(99, 99, 99));
    emptyText.setPalette(palette);
    QFont font = BrowserStyle::appFont();
    font.setPixelSize(BrowserStyle::scaled(14));
    emptyText.setFont(font);
    emptyText.adjustSize();

    // The root has no QObject parent, so the destructor frees it, and with it the placed records;
    // the model has to go first because it points at the root.
    root = new ModelItemRoot();
    model = new DownloadFileModel(root, this);
    delegate = new DownloadFileDelegate(this);
    view.setModel(model);
    view.setItemDelegate(delegate);
}

DownloadFileTree::~DownloadFileTree() {
    delete footer;
    // The view and its header let go of a destroyed model by themselves,
    // which costs less than handing them an empty one.
    delete model;
    delete root;
}

QString DownloadFileTree::newRequestKey() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

// Replacing the key abandons a list request still under way: its reply will no longer match.
void DownloadFileTree::refresh() {
    fileListKey = newRequestKey();
    emit requestFileList(fileListKey);
}

void DownloadFileTree::onRequestFileList(const QByteArray& json) {
    if (json.isEmpty() || fileListKey.isEmpty()) {
        return;
    }
    const QJsonObject object = replyObject(json);
    if (object.isEmpty() || object.value(QLatin1String("key")).toString() != fileListKey) {
        return;
    }
    // Cleared before the data is applied, so a second copy of the same reply is ignored.
    fileListKey.clear();
    applyFileList(object.value(QLatin1String("data")).toArray());
    if (model->rowCount() > 0) {
        showList();
        // Day groups start out collapsed and a model reset collapses them again, hence the
        // expansion after a list is applied.
        view.expandAll();
    }
}

void DownloadFileTree::repaintItem(ModelItemFile* file) {
    view.update(model->indexOf(file));
}

void DownloadFileTree::applyFileList(const QJsonArray& data) {
    // Into an empty history the whole list goes in at once.
    bool fresh = model->rowCount() == 0;
    QList<ModelItemFile*> added;
    for (const QJsonValue& value : data) {
        const QJsonObject object = value.toObject();
        const QString key = object.value(QLatin1String("key")).toString();
        // One search finds a known key and the place of a new one.
        const auto place = items.lowerBound(key);
        if (place != items.end() && place.key() == key) {
            ModelItemFile* known = place.value();
            // A key listed twice changes the placed file, as one by one.
            if (fresh) {
                // For keys A, B, A the third entry finds A while A and B are still only collected.
                // They are placed first, then A is updated, and later records go in one by one.
                model->addFiles(added);
                added.clear();
                fresh = false;
            }
            known->updateFromJson(object);
            repaintItem(known);
            continue;
        }
        auto* file = new ModelItemFile(key);
        // Filled in before it is placed, because the creation time picks the day and the update
        // time the row within it.
        file->updateFromJson(object);
        if (fresh) {
            added.append(file);
        } else {
            model->addFile(file);
        }
        // The iterator from lowerBound() serves as the insertion hint, so the map must not change
        // between the two.
        items.insert(place, key, file);
    }
    model->addFiles(added);
    startPolling();
}

void DownloadFileTree::startPolling() {
    if (pollTimerId == 0) {
        pollTimerId = startTimer(kPollMs, Qt::CoarseTimer);
    }
}

void DownloadFileTree::timerEvent(QTimerEvent* event) {
    if (event->timerId() != pollTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    pollTick();
}

void DownloadFileTree::pollTick() {
    // An empty key means no request is waiting for its reply, so this tick may ask at once;
    // otherwise the countdown runs first.
    if (offsetKey.isEmpty() || pollCountdown <= 0) {
        pollOffsets();
    } else {
        --pollCountdown;
    }
}

void DownloadFileTree::pollOffsets() {
    QStringList running;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it.value()->status() == 1) {
            running << it.key();
        }
    }
    if (running.isEmpty()) {
        if (pollTimerId != 0) {
            killTimer(pollTimerId);
        }
        // The zero id is what lets startPolling() start a timer again later.
        pollTimerId = 0;
        return;
    }
    pollCountdown = kPollRetryTicks;
    offsetKey = newRequestKey();
    emit requestFileDownloadOffsetList(offsetKey, running);
}

void DownloadFileTree::onRequestFileDownloadOffset(const QByteArray& json) {
    if (json.isEmpty() || offsetKey.isEmpty()) {
        return;
    }
    const QJsonObject object = replyObject(json);
    if (object.isEmpty() || object.value(QLatin1String("key")).toString() != offsetKey) {
        return;
    }
    offsetKey.clear();
    applyOffsets(object.value(QLatin1String("data")).toArray());
}

void DownloadFileTree::applyOffsets(const QJsonArray& data) {
    for (const QJsonValue& value : data) {
        const QJsonObject object = value.toObject();
        // A file removed since the request is no longer in the map and is skipped.
        if (ModelItemFile* file = items.value(object.value(QLatin1String("key")).toString())) {
            file->updateFromJson(object);
            repaintItem(file);
        }
    }
}

void DownloadFileTree::onRedownloadFile(const QString& fileKey) {
    // The request key is not kept; the reply is matched by its fileKey instead.
    emit redownloadFile(newRequestKey(), fileKey);
}

void DownloadFileTree::onRemoveDownloadFile(const QString& fileKey) {
    emit removeDownloadFile(newRequestKey(), fileKey);
}

void DownloadFileTree::onClearAll() {
    const QString key = newRequestKey();
    qDebug() << "onClearAll:" << key;
    emit removeAllDownloadFile(key);
}

void DownloadFileTree::onRestartDownloadResponse(const QByteArray& json) {
    const QString fileKey = replyObject(json).value(QLatin1String("fileKey")).toString();
    if (fileKey.isEmpty()) {
        return;
    }
    if (ModelItemFile* file = items.value(fileKey)) {
        // pollOffsets() asks just about records with status 1, so without this the first tick
        // could find nothing running and stop the timer.
        file->setStatus(1);
        startPolling();
    }
}

void DownloadFileTree::onRemoveHistoryResponse(const QByteArray& json) {
    const QString fileKey = replyObject(json).value(QLatin1String("fileKey")).toString();
    if (!fileKey.isEmpty()) {
        removeFile(fileKey);
    }
}

void DownloadFileTree::onRemoveAllHistoryResponse(const QByteArray& json) {
    if (!replyObject(json).isEmpty()) {
        removeAll();
    }
}

void DownloadFileTree::removeFile(const QString& fileKey) {
    if (fileKey.isEmpty() || !items.contains(fileKey)) {
        return;
    }
    // Out of the map first, since removing the row schedules the record's deletion.
    ModelItemFile* file = items.take(fileKey);
    const QModelIndex index = model->indexOf(file);
    if (!index.isValid()) {
        return;
    }
    const QModelIndex day = index.parent();
    // Each step runs only if the one before succeeded and left nothing: the last file takes its
    // day along, and the last day brings up the empty page. With two days, one holding a single
    // file, that file and its day go and the list stays.
    if (model->removeRow(index.row(), day) && model->rowCount(day) == 0 &&
        model->removeRow(day.row(), QModelIndex()) && model->rowCount() == 0) {
        showEmpty();
    }
}

void DownloadFileTree::removeAll() {
    // Qt does not accept an empty removal range, which removeRows(0, 0) would announce as rows 0
    // to -1.
    if (model->rowCount() > 0) {
        model->removeRows(0, model->rowCount());
    }
    items.clear();
    if (model->rowCount() == 0) {
        showEmpty();
    }
}

void DownloadFileTree::showList() {
    view.show();
    footer->show();
    emptyPicture.hide();
    emptyText.hide();
}

void DownloadFileTree::showEmpty() {
    view.hide();
    footer->hide();
    emptyPicture.show();
    emptyText.show();
}
