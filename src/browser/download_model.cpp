/*
 * Keeps download records in a tree of day groups and files and presents it to Qt's item views. The
 * items do the sorting and own their children as QObjects, while the model turns item pointers
 * into indexes and announces insertions and removals. A new file runs from addFile() or addFiles()
 * through placeFile(), which finds or makes its day, into insertSorted(). Later changes come in
 * through updateFromJson(), which emits nothing, so the caller has to repaint the row. Size and
 * progress texts and shortened names are built when asked for and then cached.
 */
#include "browser/download_model.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>
#include <QVariant>

#include "browser/browser_pixmaps.h"

ModelItemBase::~ModelItemBase() {
    // The same line without building a text stream, for each of the many
    // items a closed or cleared history deletes.
    qDebug("~ModelItemBase");
}

int ModelItemBase::compare(const ModelItemBase* other) const {
    const quint64 mine = time();
    const quint64 theirs = other->time();
    return mine > theirs ? -1 : (mine < theirs ? 1 : 0);
}

// Returns the row the child got. With times 300 and 200 in the list, 250 fails the quick test and
// is put at row 1, while another 200 is simply appended after its equal. The child's time must be
// set before the call, since it decides the row.
int ModelItemBase::insertSorted(ModelItemBase* child) {
    child->setParent(this);
    // A list arrives newest first: a child not newer than the last goes
    // after it, with nothing to look through.
    if (children.isEmpty() || child->compare(children.last()) != -1) {
        children.append(child);
        return children.size() - 1;
    }
    for (int row = 0; row < children.size(); ++row) {
        if (child->compare(children[row]) == -1) {
            children.insert(row, child);
            return row;
        }
    }
    children.append(child);
    return children.size() - 1;
}

int ModelItemBase::indexOfChild(const ModelItemBase* child) const {
    return children.indexOf(const_cast<ModelItemBase*>(child));
}

bool ModelItemBase::isLastChild(const ModelItemBase* child) const {
    return !children.isEmpty() && children.last() == child;
}

// The row stays put because takeAt() moves the following child into it. A count beyond the end is
// cut short: from row 3 of 5, asking for 4 removes 2. Detaching the child ends this item's
// ownership, so the pending deleteLater() is what frees it and, for a day group, its files.
bool ModelItemBase::removeChildren(int row, int count) {
    bool removed = false;
    while (row >= 0 && row < children.size() && count > 0) {
        ModelItemBase* child = children.takeAt(row);
        child->setParent(nullptr);
        child->deleteLater();
        --count;
        removed = true;
    }
    return removed;
}

ModelItemFile::ModelItemFile(const QString& key) : fileKey(key), elidedMetrics(QFont()) {}

QString ModelItemFile::elidedName(int width, const QFontMetrics& metrics) {
    // Up to four characters there is no five-character tail to split off, and left() with a
    // negative length would return the whole name.
    if (fileName.size() <= 4) {
        return fileName;
    }
    if (elidedCache.isEmpty() || width != elidedWidth || metrics != elidedMetrics) {
        if (metrics != elidedMetrics) {
            prefixWidths.clear();
        }
        elidedWidth = width;
        elidedMetrics = metrics;
        // The probe puts the tail and dots first so that its prefixes stand for candidate results:
        // its first 11 characters are the tail, the dots and 3 characters from the start of the
        // name, about as wide as the same pieces in display order.
        const QString tail = fileName.right(5);
        const QString probe = tail + QStringLiteral("...") + fileName.left(fileName.size() - 5);
        // Each length is measured once for these metrics: a row that
        // changes width looks up what it measured before.
        if (prefixWidths.isEmpty()) {
            prefixWidths.fill(-1, probe.size() + 1);
        }
        const auto prefixWidth = [&](int length) {
            int& known = prefixWidths[length];
            if (known < 0) {
                known = length == probe.size() ? metrics.horizontalAdvance(fileName)
                                               : metrics.horizontalAdvance(probe.left(length));
            }
            return known;
        };
        if (prefixWidth(probe.size()) <= width) {
            elidedCache = fileName;
        } else {
            // A binary search for the longest prefix that fits, relying on width growing with
            // length. The last entry stands for the whole name, which was ruled out above, so the
            // search ends one short of it.
            int low = 0;
            int high = probe.size() - 1;
            int best = low;
            while (low <= high) {
                const int mid = (low + high) / 2;
                const int w = prefixWidth(mid);
                if (w < width) {
                    best = mid;
                    low = mid + 1;
                } else if (w == width) {
                    best = mid;
                    break;
                } else {
                    best = mid - 1;
                    high = mid - 1;
                }
            }
            // Eight of the characters found are the tail and the dots, so a best of 11 keeps 3
            // from the start. Below 8 only the dots and the tail remain, even if they are wider
            // than asked.
            elidedCache = fileName.left(std::max(0, best - 8)) + QStringLiteral("...") + tail;
        }
    }
    return elidedCache;
}

void ModelItemFile::setName(const QString& name) {
    if (name == fileName) {
        return;
    }
    fileName = name;
    elidedCache.clear();
    prefixWidths.clear();
    typeIcon = fileTypeOfName(name);
}

void ModelItemFile::setFileSize(quint64 bytes) {
    if (bytes == size) {
        return;
    }
    size = bytes;
    sizeLabel.clear();
    sizeKnown = true;
}

const QString& ModelItemFile::sizeText() const {
    // Made when a row shows it: a long list's rows out of sight never do.
    if (sizeLabel.isEmpty() && sizeKnown) {
        sizeLabel = formatFileSize(size);
    }
    return sizeLabel;
}

void ModelItemFile::setDownloadOffset(quint64 bytes) {
    if (bytes == offset) {
        return;
    }
    offset = bytes;
    // Without a size there is nothing to divide by, so the offset is stored but the progress stays
    // as it was.
    if (size == 0) {
        return;
    }
    // Sizes are 64-bit; the product fits for any file below 16 EB / 1000.
    const quint64 permille = std::min<quint64>(offset >= size ? 1000 : offset * 1000 / size, 1000);
    // Whole thousandths give one truncated decimal: 1,500,000 of 4,000,000 bytes is 375, shown as
    // 37.5.
    progress = float(permille) / 10.0f;
    progressLabel.clear();
    progressKnown = true;
}

const QString& ModelItemFile::percentText() const {
    // Made when a row shows it: only running downloads do.
    if (progressLabel.isEmpty() && progressKnown) {
        progressLabel = QStringLiteral("%1 %").arg(double(progress));
    }
    return progressLabel;
}

void ModelItemFile::setFileExists(bool fileExists) {
    if (fileExists == exists) {
        return;
    }
    exists = fileExists;
    // The grey icon needs status 2 to be set already, which is why updateFromJson() applies the
    // status first.
    if (!exists && state == 2) {
        typeIcon = grayFileTypeOfName(fileName);
    }
}

void ModelItemFile::updateFromJson(const QJsonObject& object) {
    if (object.value(QLatin1String("key")).toString() != fileKey) {
        return;
    }
    // Members the object lacks change nothing; the size comes before the
    // offset and the status before the presence.
    auto member = [&](const char* name) { return object.value(QLatin1String(name)); };
    // Going through QVariant accepts both JSON numbers and digits in a string; text that is no
    // number gives 0.
    auto number = [](const QJsonValue& value) { return value.toVariant().toULongLong(); };
    const QJsonValue name = member("name");
    if (!name.isUndefined()) {
        setName(name.toString());
    }
    const QJsonValue createTime = member("createTime");
    if (!createTime.isUndefined()) {
        created = number(createTime);
    }
    const QJsonValue updateTime = member("updateTime");
    if (!updateTime.isUndefined()) {
        updated = number(updateTime);
    }
    const QJsonValue fileSize = member("fileSize");
    if (!fileSize.isUndefined()) {
        setFileSize(number(fileSize));
    }
    const QJsonValue status = member("status");
    if (!status.isUndefined()) {
        setStatus(status.toInt());
    }
    const QJsonValue downloadOffset = member("downloadOffset");
    if (!downloadOffset.isUndefined()) {
        setDownloadOffset(number(downloadOffset));
    }
    const QJsonValue fileExists = member("fileExists");
    if (!fileExists.isUndefined()) {
        setFileExists(fileExists.toBool());
    }
}

namespace {

// Unused extension slots are null and skipped by the search; a seventh extension needs a larger
// array.
struct KindRow
{
    FileIconKind kind;
    const char* extensions[6];
};

// Tested in this order, letter case included.
const KindRow kKinds[] = {
    {FileIconKind::Ppt, {".ppt", ".pptx"}},
    {FileIconKind::Word, {".doc", ".docx"}},
    {FileIconKind::Xls, {".xls", ".xlsx"}},
    {FileIconKind::Pdf, {".pdf"}},
    {FileIconKind::Rar, {".rar", ".zip", ".7z", ".tar", ".tar.gz", ".xz"}},
    {FileIconKind::Music, {".mp3", ".wav"}},
    {FileIconKind::Picture, {".img", ".png", ".gif", ".jpg"}},
    {FileIconKind::Video, {".mp4"}},
    {FileIconKind::Docu, {".txt", ".log"}},
};

// Matches the end of the name, so .tar.gz needs its own entry beside .tar, and photo.JPG falls
// through to Other because case counts.
FileIconKind kindOfName(const QString& name) {
    for (const KindRow& row : kKinds) {
        for (const char* extension : row.extensions) {
            if (extension && name.endsWith(QLatin1String(extension), Qt::CaseSensitive)) {
                return row.kind;
            }
        }
    }
    return FileIconKind::Other;
}

}  // namespace

QPixmap fileTypeOfName(const QString& name) {
    return BrowserPixmaps::instance().fileIcon(kindOfName(name), false);
}

QPixmap grayFileTypeOfName(const QString& name) {
    return BrowserPixmaps::instance().fileIcon(kindOfName(name), true);
}

// Works in tenths to get a decimal without floating point: 1536 bytes become 15360, then 15 after
// one division, giving 1.5 KB. GB is the last unit, so sizes past 1024 GB keep counting in it.
QString formatFileSize(quint64 bytes) {
    static const QStringList units = {QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"),
                                      QStringLiteral("GB")};
    quint64 v = bytes * 10;
    int i = 0;
    while (v >= 10240 && i < units.size() - 1) {
        v /= 1024;
        ++i;
    }
    return QString::number(v / 10) + QLatin1Char('.') + QString::number(v % 10) + QLatin1Char(' ') + units[i];
}

DownloadFileModel::DownloadFileModel(ModelItemRoot* rootItem, QObject* parent)
    : QAbstractItemModel(parent), root(rootItem) {}

// An invalid index stands for the root, as Qt's views expect. The stored pointer is read back as
// ModelItemBase, so createIndex() must be given exactly that type.
ModelItemBase* DownloadFileModel::itemOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<ModelItemBase*>(index.internalPointer()) : root;
}

QModelIndex DownloadFileModel::index(int row, int column, const QModelIndex& parent) const {
    const ModelItemBase* container = itemOf(parent);
    if (!container || row < 0 || row >= container->childItems().size()) {
        return QModelIndex();
    }
    return createIndex(row, column, container->childItems()[row]);
}

// Top-level days answer with an invalid index because the root is not shown. For a file, the
// result carries its day's row among the days.
QModelIndex DownloadFileModel::parent(const QModelIndex& index) const {
    if (!index.isValid()) {
        return QModelIndex();
    }
    auto* up = qobject_cast<ModelItemBase*>(itemOf(index)->parent());
    if (!up || up == root) {
        return QModelIndex();
    }
    auto* above = qobject_cast<ModelItemBase*>(up->parent());
    return above ? createIndex(above->indexOfChild(up), 0, up) : QModelIndex();
}

int DownloadFileModel::rowCount(const QModelIndex& parent) const {
    const ModelItemBase* item = itemOf(parent);
    return item ? item->childItems().size() : 0;
}

int DownloadFileModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant DownloadFileModel::data(const QModelIndex&, int) const {
    return QVariant();
}

bool DownloadFileModel::insertRows(int row, int count, const QModelIndex& parent) {
    beginInsertRows(parent, row, row + count - 1);
    endInsertRows();
    return true;
}

bool DownloadFileModel::removeRows(int row, int count, const QModelIndex& parent) {
    ModelItemBase* container = itemOf(parent);
    if (!container) {
        return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    // The kept day may be among the rows going.
    lastGroup = nullptr;
    container->removeChildren(row, count);
    endRemoveRows();
    return true;
}

Qt::ItemFlags DownloadFileModel::flags(const QModelIndex&) const {
    return Qt::ItemIsEnabled;
}

ModelItemDate* DownloadFileModel::placeFile(ModelItemFile* file, bool& newGroup) {
    // Files of one day mostly come together: the last day's range is kept,
    // so a file of that day needs no conversion to local time.
    const qint64 created = qint64(file->createTime());
    if (!lastGroup || created < lastGroupStart || created >= lastGroupEnd) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(created).date();
        lastGroup = nullptr;
        for (ModelItemBase* child : root->childItems()) {
            auto* date = qobject_cast<ModelItemDate*>(child);
            if (date && date->date() == day) {
                lastGroup = date;
                break;
            }
        }
        newGroup = !lastGroup;
        if (newGroup) {
            lastGroup = new ModelItemDate(day);
            root->insertSorted(lastGroup);
        }
        lastGroupStart = qint64(lastGroup->dayStart());
        // Asking for the next day's start instead of adding 24 hours keeps the range right on days
        // of 23 or 25 hours, when clocks change.
        lastGroupEnd = day.addDays(1).startOfDay().toMSecsSinceEpoch();
    } else {
        newGroup = false;
    }
    // The creation time chose the day; within it the update time decides the row.
    lastGroup->insertSorted(file);
    return lastGroup;
}

void DownloadFileModel::addFile(ModelItemFile* file) {
    if (!root || !file) {
        return;
    }
    bool newGroup = false;
    ModelItemDate* group = placeFile(file, newGroup);
    if (newGroup) {
        const int row = root->indexOfChild(group);
        insertRows(row, 1, QModelIndex());
    }
    const int row = group->indexOfChild(file);
    insertRows(row, 1, indexOf(group));
}

// Entries must not be null. The reset makes attached views forget their expanded rows, so the
// caller has to expand them again.
void DownloadFileModel::addFiles(const QList<ModelItemFile*>& files) {
    if (!root || files.isEmpty()) {
        return;
    }
    // One announcement for the whole list instead of one per file.
    beginResetModel();
    for (ModelItemFile* file : files) {
        bool newGroup = false;
        placeFile(file, newGroup);
    }
    endResetModel();
}

// The climb proves that the item hangs under this root, so its parent exists when the row is
// looked up. Null, the root itself and unplaced items give an invalid index.
QModelIndex DownloadFileModel::indexOf(ModelItemBase* item) const {
    ModelItemBase* walk = item;
    while (walk && walk != root) {
        walk = qobject_cast<ModelItemBase*>(walk->parent());
    }
    if (walk != root || item == root || !item) {
        return QModelIndex();
    }
    auto* up = qobject_cast<ModelItemBase*>(item->parent());
    return createIndex(up->indexOfChild(item), 0, item);
}
