#include "storage/localdatabase.h"

#include "core/logs.h"

#include "storage/databaselock.h"
#include "storage/databasevalue.h"
#include "storage/filekey.h"
#include "storage/storagepaths.h"
#include "storage/treedeletion.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <leveldb/db.h>

#include <memory>

namespace Local {
namespace {

const char kVersionKey[] = "velk:db:version";
const char kVersionValue[] = "2.2.14";

struct DatabaseState {
    std::unique_ptr<leveldb::DB> infoDb;
    std::unique_ptr<leveldb::DB> messageDb;
    QByteArray headKey;
    QHash<QString, QVariant> readCache;
};

DatabaseState& state() {
    static DatabaseState value;
    return value;
}

enum class Which { Info, Message };

leveldb::DB* handle(Which which) {
    return which == Which::Info ? state().infoDb.get() : state().messageDb.get();
}

leveldb::Slice sliceOf(const QByteArray& bytes) {
    return leveldb::Slice(bytes.constData(), size_t(bytes.size()));
}

bool isEmpty(leveldb::DB* db) {
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    it->SeekToFirst();
    return !it->Valid();
}

bool openInto(const QString& path, std::unique_ptr<leveldb::DB>* target, QString* error) {
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB* db = nullptr;
    const leveldb::Status status = leveldb::DB::Open(options, nativeDbPath(path), &db);
    if (!status.ok()) {
        *error = QString::fromStdString(status.ToString());
        return false;
    }
    target->reset(db);
    return true;
}

QVariant get(Which which, const QString& key, bool useCache) {
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    leveldb::DB* db = handle(which);
    if (!db || key.isEmpty()) {
        return QVariant();
    }
    const auto cached = s.readCache.constFind(key);
    if (useCache && cached != s.readCache.cend()) {
        return cached.value();
    }
    std::string stored;
    if (!db->Get(leveldb::ReadOptions(), sliceOf(key.toUtf8()), &stored).ok()) {
        return QVariant();
    }
    const QVariant value =
        decodeDbValue(QByteArray::fromStdString(stored), s.headKey);
    if (which == Which::Message && !value.isValid()) {
        return QVariant();
    }
    if (useCache || cached != s.readCache.cend()) {
        s.readCache.insert(key, value);
    }
    return value;
}

bool put(Which which, const QString& key, const QVariant& value) {
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    leveldb::DB* db = handle(which);
    if (!db || key.isEmpty()) {
        return false;
    }
    QByteArray stored;
    if (!encodeDbValue(value, s.headKey, &stored)) {
        return false;
    }
    if (!db->Put(leveldb::WriteOptions(), sliceOf(key.toUtf8()), sliceOf(stored)).ok()) {
        return false;
    }
    const auto cached = s.readCache.find(key);
    if (cached != s.readCache.end()) {
        cached.value() = value;
    }
    return true;
}

bool remove(Which which, const QString& key) {
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    leveldb::DB* db = handle(which);
    if (!db || key.isEmpty()) {
        return false;
    }
    if (!db->Delete(leveldb::WriteOptions(), sliceOf(key.toUtf8())).ok()) {
        return false;
    }
    s.readCache.remove(key);
    return true;
}

QString databaseBase() {
    return workingDir() + QStringLiteral("kdata/");
}

}  // namespace

QMutex& databaseMutex() {
    static QMutex mutex;
    return mutex;
}

std::string nativeDbPath(const QString& folder) {
    return QFile::encodeName(folder).toStdString();
}

QString dbFolderName(const QString& name) {
    return toFilePart(md5Key(name.toUtf8() + "gm")) + QStringLiteral("00");
}

QString oldDbFolderName(const QString& name) {
    return toFilePart(md5Key(name.toUtf8()));
}

QString initDbPath(const QString& base, const QString& name) {
    if (!QDir(base).exists()) {
        QDir().mkdir(base);
    }
    const QString path = base + dbFolderName(name) + QLatin1Char('/');
    LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("init db path:%1").arg(path));
    if (!QDir(path).exists()) {
        QDir().mkdir(path);
    }
    return path;
}

void writeDbVersion(bool sync, leveldb::DB* db) {
    leveldb::WriteOptions options;
    options.sync = sync;
    db->Put(options, kVersionKey, kVersionValue);
}

bool openDb(const QString& name, const QByteArray& headKey) {
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("init db, headkey length:%1").arg(headKey.size()));
    const QString base = databaseBase();
    QString error;
    if (!openInto(initDbPath(base, name), &s.infoDb, &error)) {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Error, QStringLiteral("open info db file failed: %1").arg(error));
        return false;
    }
    if (isEmpty(s.infoDb.get())) {
        writeDbVersion(false, s.infoDb.get());
    }
    if (!openInto(initDbPath(base, name + QStringLiteral("message")), &s.messageDb, &error)) {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Error, QStringLiteral("open message db file failed: %1").arg(error));
        return false;
    }
    if (isEmpty(s.messageDb.get())) {
        writeDbVersion(false, s.messageDb.get());
    }
    s.readCache.clear();
    s.headKey = headKey;
    return true;
}

void closeDb() {
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    s.infoDb.reset();
    s.messageDb.reset();
    s.readCache.clear();
    s.headKey.clear();
}

void removeDb(const QString& name) {
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    if (s.infoDb || s.messageDb) {
        return;
    }
    const QString base = databaseBase();
    deleteTreePermanently(initDbPath(base, name));
    deleteTreePermanently(initDbPath(base, name + QStringLiteral("message")));
}

QVariant infoDbGet(const QString& key, bool useCache) { return get(Which::Info, key, useCache); }
bool infoDbPut(const QString& key, const QVariant& value) { return put(Which::Info, key, value); }
bool infoDbRemove(const QString& key) { return remove(Which::Info, key); }
QVariant messageDbGet(const QString& key, bool useCache) { return get(Which::Message, key, useCache); }
bool messageDbPut(const QString& key, const QVariant& value) { return put(Which::Message, key, value); }
bool messageDbRemove(const QString& key) { return remove(Which::Message, key); }

}  // namespace Local
