#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

#include "webbroswer/webfile_item.h"

namespace leveldb {
class DB;
}

class WebFileDownload;

// The downloads that pages in the browser program asked for, and their
// history across runs: one entry per file in a leveldb database of its own
// ("kdata/<MD5 of "webfiledb">" in the working folder), keys newest first
// under "webfile:list" and each entry under "webfile:item:<key>", values as
// the toolkit's serialised variants (data stream version 16). Entries are
// read from the database once per run and then served from memory.
//
// Everything runs on the GUI thread, the downloads' reports included, so
// nothing here takes a lock; a report never arrives from inside the call
// that started or cancelled a download. When the database cannot be opened
// the entries of this run still work from memory.
class WebFileManager : public QObject {
    Q_OBJECT

public:
    // Shows a saved file in the file manager.
    using ShowInFolder = std::function<void(const QString& path)>;

    // The process-wide store in the working folder, made and opened on the
    // first call.
    static WebFileManager* instance();

    // A store of its own below workingFolder (ending in "/").
    explicit WebFileManager(const QString& workingFolder, QObject* parent = nullptr);
    ~WebFileManager() override;

    bool isOpen() const { return db_ != nullptr; }
    void setShowInFolder(ShowInFolder show) { showInFolder_ = std::move(show); }

    // A new entry (status 0) heading the list; its file key.
    QString addDownload(const QString& url, const QString& name);
    // Downloads the entry into savePath: an entry not yet downloaded, or
    // one that failed, starts afresh (status 1); a finished one shows its
    // file in the file manager; a running one goes on.
    void beginDownload(const QString& fileKey, const QString& savePath);
    // The entry's name; empty without an entry.
    QString fileName(const QString& fileKey);
    // Whether beginDownload would start a download of the entry (one not
    // yet downloaded, or one that failed), which needs a save path.
    bool startsDownload(const QString& fileKey);
    // At most the 1000 newest entries, as a compact JSON array of list
    // entries; keys whose entry is gone leave the list for good.
    QByteArray fileListJson();
    // The progress entries of the keys that have an entry, in their order.
    QByteArray downloadOffsetJson(const QStringList& fileKeys);
    void openFileFolder(const QString& fileKey);
    // Cancels a running download and forgets the entry.
    void removeHistory(const QString& fileKey);
    void removeAllHistory();

    // Stored values, for the tests' eyes too.
    bool putValue(const QString& key, const QVariant& value);
    QVariant getValue(const QString& key);
    bool removeValue(const QString& key);

    static QByteArray serialisedVariant(const QVariant& value);

private:
    void openDatabase(const QString& workingFolder);
    void loadFileKeys();
    void saveFileKeys();
    // The entry in memory, else read from the database (a download that
    // was running when the messenger stopped is no longer running); null
    // without one.
    WebFileItem* findOrLoad(const QString& fileKey);
    // The entry made from its stored value (and kept), or null.
    WebFileItem* loadItem(const QString& fileKey, const QVariant& stored);
    // Reads those of the entries not yet in memory at once.
    void loadItems(const QStringList& fileKeys);
    void store(const WebFileItem& item);
    void stopDownload(const QString& fileKey);
    void downloadProgress(const QString& fileKey, qint64 received, qint64 total);
    void downloadFinished(const QString& fileKey, const QString& path);
    void downloadFailed(const QString& fileKey);

    ShowInFolder showInFolder_;
    std::unique_ptr<leveldb::DB> db_;
    QStringList fileKeys_;
    QHash<QString, std::shared_ptr<WebFileItem>> items_;
    QHash<QString, WebFileDownload*> downloads_;
};
