/*
 * Keeps the history of files that pages asked for, runs their downloads and writes the JSON
 * answers about them. addDownload records an entry; beginDownload starts a WebFileDownload whose
 * signals lead to downloadProgress, downloadFinished or downloadFailed, and these change the
 * entry. Entries live in items_, filled on demand from a LevelDB database, and fileKeys_ keeps the
 * order of the list, newest first. Without a database all this still works, but in memory alone.
 * Only the making of the instance is guarded against several threads; the other methods take no
 * lock.
 */
#include "webbroswer/webfile_manager.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QUrl>

#include <leveldb/db.h>

#include <algorithm>
#include <mutex>

#include "core/hashing.h"
#include "core/logs.h"
#include "core/path_helpers.h"
#include "core/working_folder.h"
#include "platform/shell_open.h"
#include "webbroswer/link/link_names.h"
#include "webbroswer/webfile_download.h"

namespace {

using Status = BrowserLink::DownloadStatus;

const char kListKey[] = "webfile:list";
const QString kItemPrefix = QStringLiteral("webfile:item:");
// Entries one file list names at most.
const int kListBudget = 1000;
// Entries not yet in memory from which they are read in one pass.
const int kBulkLoad = 16;
// The toolkit's data stream format the stored values keep (Qt 5.4 and 5.5).
const int kStreamVersion = 16;

int status(Status value) {
    return int(value);
}

// The slice only points into the bytes, so they must live until the database call returns; a
// temporary made in the same statement does.
leveldb::Slice slice(const QByteArray& bytes) {
    return leveldb::Slice(bytes.constData(), size_t(bytes.size()));
}

quint32 bigEndian32(const char* data) {
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | quint32(bytes[3]);
}

// A stored value's bytes read back; invalid when they do not read whole.
QVariant storedVariant(const char* data, size_t size) {
    // The entries' own form, a byte array that fills the value exactly, is
    // read without a data stream: type 12, a zero null flag, the length.
    if (size >= 9 && bigEndian32(data) == quint32(QMetaType::QByteArray) && data[4] == 0 &&
        bigEndian32(data + 5) == size - 9) {
        // The bytes {} are stored in 11: 4 for the type, 1 for the flag, 4 for the length 2, then
        // the 2 themselves, and 11 - 9 = 2 fits. They are copied, so the result outlives the
        // database's buffer.
        return QByteArray(data + 9, int(size - 9));
    }
    QDataStream stream(QByteArray::fromRawData(data, int(size)));
    stream.setVersion(kStreamVersion);
    QVariant value;
    stream >> value;
    return stream.status() == QDataStream::Ok ? value : QVariant();
}

}  // namespace

WebFileManager* WebFileManager::instance() {
    static std::once_flag once;
    static WebFileManager* manager = nullptr;
    std::call_once(once, [] { manager = new WebFileManager(workingFolder()); });
    return manager;
}

WebFileManager::WebFileManager(const QString& workingFolder, QObject* parent)
    : QObject(parent), showInFolder_(psShowInFolder) {
    openDatabase(workingFolder);
}

WebFileManager::~WebFileManager() {
    // The downloads are children of this object, so QObject's destructor would delete them too,
    // but only after downloads_ and items_ are gone.
    for (WebFileDownload* download : qAsConst(downloads_)) {
        download->disconnect(this);
        delete download;
    }
}

void WebFileManager::openDatabase(const QString& workingFolder) {
    // workingFolder must end in a slash, as the name is joined on directly: /a/ gives /a/kdata/.
    const QString base = workingFolder + QStringLiteral("kdata/");
    const QString path = base + QString::fromLatin1(hashMd5Hex(QByteArrayLiteral("webfiledb")));
    QDir().mkpath(path);
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB* opened = nullptr;
    const leveldb::Status result = leveldb::DB::Open(options, App::nativePathBytes(path).toStdString(), &opened);
    if (!result.ok()) {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Error,
                     QStringLiteral("open web file db failed: %1").arg(QString::fromStdString(result.ToString())));
        return;
    }
    db_.reset(opened);
    loadFileKeys();
}

QByteArray WebFileManager::serialisedVariant(const QVariant& value) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << value;
    return bytes;
}

bool WebFileManager::putValue(const QString& key, const QVariant& value) {
    if (!db_ || key.isEmpty()) {
        return false;
    }
    // Default write options do not wait for the disk: the last writes survive a crash of the
    // process but may be lost when the machine goes down.
    return db_->Put(leveldb::WriteOptions(), slice(key.toUtf8()), slice(serialisedVariant(value))).ok();
}

QVariant WebFileManager::getValue(const QString& key) {
    if (!db_ || key.isEmpty()) {
        return QVariant();
    }
    std::string bytes;
    if (!db_->Get(leveldb::ReadOptions(), slice(key.toUtf8()), &bytes).ok()) {
        return QVariant();
    }
    return storedVariant(bytes.data(), bytes.size());
}

bool WebFileManager::removeValue(const QString& key) {
    if (!db_ || key.isEmpty()) {
        return false;
    }
    return db_->Delete(leveldb::WriteOptions(), slice(key.toUtf8())).ok();
}

void WebFileManager::loadFileKeys() {
    const QVariant stored = getValue(QLatin1String(kListKey));
    fileKeys_ = stored.type() == QVariant::StringList ? stored.toStringList() : QStringList();
}

void WebFileManager::saveFileKeys() {
    putValue(QLatin1String(kListKey), fileKeys_);
}

void WebFileManager::store(const WebFileItem& item) {
    putValue(kItemPrefix + item.key, item.toStoredJson());
}

// The entry stays owned by items_, so the pointer is good until the entry is removed. A key not
// found is not remembered, and the next call asks the database again.
WebFileItem* WebFileManager::findOrLoad(const QString& fileKey) {
    if (fileKey.isEmpty()) {
        return nullptr;
    }
    const auto found = items_.constFind(fileKey);
    if (found != items_.constEnd()) {
        return found->get();
    }
    return loadItem(fileKey, getValue(kItemPrefix + fileKey));
}

WebFileItem* WebFileManager::loadItem(const QString& fileKey, const QVariant& stored) {
    const QByteArray bytes = stored.type() == QVariant::ByteArray ? stored.toByteArray() : QByteArray();
    // Nothing stored, or a value of another type. Bytes that are no valid JSON pass and give an
    // entry with empty members.
    if (bytes.isEmpty()) {
        return nullptr;
    }
    auto item = std::make_shared<WebFileItem>(fileKey);
    item->fromStoredJson(bytes);
    // Running when the messenger stopped: not running now. Stored with the
    // entry's next change.
    if (item->status == status(Status::Running)) {
        // Left as running, beginDownload would return at once, though no download exists for the
        // entry.
        item->status = status(Status::Failed);
    }
    items_.insert(fileKey, item);
    return item.get();
}

void WebFileManager::loadItems(const QStringList& fileKeys) {
    QSet<QString> wanted;
    for (const QString& key : fileKeys) {
        if (!items_.contains(key)) {
            wanted.insert(key);
        }
    }
    // Single entries are read one by one; many at once in one pass over the
    // database's entries, which reads far less than a lookup per key.
    if (!db_ || wanted.size() < kBulkLoad) {
        // 15 keys are left to findOrLoad, 16 start the pass; repeated keys count once.
        return;
    }
    const QByteArray prefix = kItemPrefix.toUtf8();
    std::unique_ptr<leveldb::Iterator> entry(db_->NewIterator(leveldb::ReadOptions()));
    // Keys are sorted, so the item keys lie together: Seek finds the first, and the first key
    // without the prefix ends the pass.
    for (entry->Seek(slice(prefix)); entry->Valid() && !wanted.isEmpty(); entry->Next()) {
        const leveldb::Slice key = entry->key();
        if (!key.starts_with(slice(prefix))) {
            break;
        }
        const QString fileKey = QString::fromUtf8(key.data() + prefix.size(), int(key.size()) - prefix.size());
        // wanted holds only keys not in memory, so loadItem never replaces an entry in use here.
        if (wanted.remove(fileKey)) {
            loadItem(fileKey, storedVariant(entry->value().data(), entry->value().size()));
        }
    }
}

QString WebFileManager::addDownload(const QString& url, const QString& name) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString key = QString::fromLatin1(hashMd5Hex((url + name + QString::number(now)).toUtf8()));
    auto item = std::make_shared<WebFileItem>(key);
    item->createTime = item->updateTime = now;
    item->url = url;
    item->name = name;
    items_.insert(key, item);
    // Stored before the list names it: a stop in between leaves an unlisted entry, not a key
    // without one.
    store(*item);
    fileKeys_.prepend(key);
    saveFileKeys();
    return key;
}

void WebFileManager::beginDownload(const QString& fileKey, const QString& savePath) {
    WebFileItem* item = findOrLoad(fileKey);
    if (!item || item->status == status(Status::Running)) {
        return;
    }
    if (item->status == status(Status::Finished)) {
        showInFolder_(item->savedPath);
        return;
    }
    // Always a fresh download: one that failed before is not taken up again.
    stopDownload(fileKey);
    item->downloadOffset = 0;
    item->status = status(Status::Running);
    // Stored as running before the transfer begins, so a crash leaves a mark that loadItem turns
    // into failed.
    store(*item);
    auto* download = new WebFileDownload(QUrl(item->url), savePath, this);
    downloads_.insert(fileKey, download);
    // The handlers get the key, not the item pointer, and look the entry up each time, since it
    // can be removed meanwhile.
    connect(download, &WebFileDownload::progress, this,
            [this, fileKey](qint64 received, qint64 total) { downloadProgress(fileKey, received, total); });
    connect(download, &WebFileDownload::finished, this,
            [this, fileKey](const QString& path) { downloadFinished(fileKey, path); });
    connect(download, &WebFileDownload::failed, this, [this, fileKey] { downloadFailed(fileKey); });
    download->start();
}

void WebFileManager::stopDownload(const QString& fileKey) {
    WebFileDownload* download = downloads_.take(fileKey);
    if (!download) {
        return;
    }
    // Disconnected first, so no late signal changes the entry; the status is set below instead.
    download->disconnect(this);
    download->cancel();
    download->deleteLater();
    if (WebFileItem* item = findOrLoad(fileKey)) {
        if (item->status == status(Status::Running)) {
            // Changed only in memory: beginDownload stores the entry next, and the removals delete
            // it.
            item->status = status(Status::Failed);
        }
    }
}

void WebFileManager::downloadProgress(const QString& fileKey, qint64 received, qint64 total) {
    WebFileItem* item = findOrLoad(fileKey);
    if (!item) {
        return;
    }
    // Only a new total is worth a write; the received count stays in memory.
    if (total != item->fileSize) {
        // From a size of 0, progress of 1000 and then 3000 out of 5000 bytes writes once, at the
        // first.
        item->fileSize = total;
        store(*item);
    }
    item->downloadOffset = received;
}

void WebFileManager::downloadFinished(const QString& fileKey, const QString& path) {
    if (WebFileDownload* download = downloads_.take(fileKey)) {
        // The download is still inside its own signal, so it must not be deleted at once.
        download->deleteLater();
    }
    WebFileItem* item = findOrLoad(fileKey);
    if (!item) {
        return;
    }
    item->savedPath = path;
    item->status = status(Status::Finished);
    store(*item);
}

void WebFileManager::downloadFailed(const QString& fileKey) {
    if (WebFileDownload* download = downloads_.take(fileKey)) {
        download->deleteLater();
    }
    WebFileItem* item = findOrLoad(fileKey);
    if (!item) {
        return;
    }
    item->status = status(Status::Failed);
    store(*item);
}

QString WebFileManager::fileName(const QString& fileKey) {
    const WebFileItem* item = findOrLoad(fileKey);
    return item ? item->name : QString();
}

bool WebFileManager::startsDownload(const QString& fileKey) {
    const WebFileItem* item = findOrLoad(fileKey);
    // The same tests as in beginDownload: true when that call would start a transfer.
    return item && item->status != status(Status::Running) && item->status != status(Status::Finished);
}

QByteArray WebFileManager::fileListJson() {
    loadItems(fileKeys_.mid(0, kListBudget));
    QByteArray json;
    // About what an entry takes, so the bytes are seldom moved.
    json.reserve(256 * std::min(kListBudget, fileKeys_.size()) + 2);
    json.append('[');
    QStringList missing;
    int budget = kListBudget;
    for (const QString& key : qAsConst(fileKeys_)) {
        // The budget counts entries written, not keys tried: of 1002 keys with 2 missing, 1000 are
        // listed.
        if (budget == 0) {
            break;
        }
        if (const WebFileItem* item = findOrLoad(key)) {
            if (budget != kListBudget) {
                json.append(',');
            }
            item->appendListEntry(json);
            --budget;
        } else {
            // Gathered for later, as removing from fileKeys_ here would change the list under the
            // loop.
            missing.append(key);
        }
    }
    if (!missing.isEmpty()) {
        for (const QString& key : qAsConst(missing)) {
            fileKeys_.removeAll(key);
        }
        saveFileKeys();
    }
    return json.append(']');
}

// Answers in the order asked and leaves out unknown keys, so the result can be shorter than
// fileKeys; each entry carries its key.
QByteArray WebFileManager::downloadOffsetJson(const QStringList& fileKeys) {
    loadItems(fileKeys);
    QByteArray json = "[";
    for (const QString& key : fileKeys) {
        if (const WebFileItem* item = findOrLoad(key)) {
            if (json.size() > 1) {
                json.append(',');
            }
            item->appendProgressEntry(json);
        }
    }
    return json.append(']');
}

void WebFileManager::openFileFolder(const QString& fileKey) {
    const WebFileItem* item = findOrLoad(fileKey);
    if (item && !item->savedPath.isEmpty()) {
        showInFolder_(item->savedPath);
    }
}

void WebFileManager::removeHistory(const QString& fileKey) {
    // Comes first, because it looks the entry up and could load it back into items_ after the
    // removal.
    stopDownload(fileKey);
    if (fileKeys_.removeAll(fileKey) > 0) {
        saveFileKeys();
    }
    items_.remove(fileKey);
    // Only the record goes; a file already saved stays on the disk.
    removeValue(kItemPrefix + fileKey);
}

void WebFileManager::removeAllHistory() {
    const QStringList keys = fileKeys_;
    fileKeys_.clear();
    // The empty list is saved first, so a stop partway leaves unlisted entries, not listed keys
    // without one.
    saveFileKeys();
    for (const QString& key : keys) {
        stopDownload(key);
        removeValue(kItemPrefix + key);
    }
    // Removed entries answer nothing any more, not even from memory.
    items_.clear();
}
