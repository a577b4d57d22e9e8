#include "storage/localdatabase.h"

#include "core/app_version.h"
#include "core/logs.h"
#include "core/private_paths.h"

#include "crypto/sm4.h"
#include "storage/databaselock.h"
#include "storage/databasevalue.h"
#include "storage/filekey.h"
#include "storage/storagepaths.h"
#include "storage/treedeletion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QCache>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>
#include <QVector>
#include <QWaitCondition>
#include <leveldb/db.h>
#include <leveldb/filter_policy.h>
#include <leveldb/write_batch.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Local {
namespace {

const char kVersionKey[] = "velk:db:version";
// Bytes of stored values the read cache keeps at most.
constexpr int kReadCacheCost = 8 * 1024 * 1024;

struct BehindCommit {
    DbBatch message;
    DbBatch info;
    std::function<void(bool, bool)> done;
};

// Work for the application's thread once the commits handed before it
// (up to the count) are done.
struct AfterBehind {
    quint64 handed;
    std::function<void()> work;
};

// The one thread that writes the commits handed behind, in order; it lives
// from the first of them to the end of the process.
class BehindWriter {
public:
    ~BehindWriter();
    void start();
    bool started() const { return thread_.joinable(); }

private:
    void run();
    std::thread thread_;
    bool stopping_ = false;
};

struct DatabaseState {
    // Lets a look-up of an absent key skip a table without reading a block
    // of it. Tables written without one still read, and those written with
    // one read in a leveldb given none. Declared first, so that it outlives
    // the databases, which use it until they close.
    std::unique_ptr<const leveldb::FilterPolicy> filter{leveldb::NewBloomFilterPolicy(10)};
    std::unique_ptr<leveldb::DB> infoDb;
    std::unique_ptr<leveldb::DB> messageDb;
    // Set up from the head key when the databases open.
    std::unique_ptr<Sm4KeyedCipher> cipher;
    QCache<QString, QVariant> readCache{kReadCacheCost};
    // Keys of the message database that a look-up ahead found it without;
    // a write of one drops it before it reaches leveldb, so each is still
    // absent whenever a get consults the set.
    QSet<QString> absentMessageKeys;
    // Counts the writes of the message database; a look-up ahead made
    // outside the lock holds only if none came in between.
    quint64 messageWrites = 0;
    // Look-ups ahead reading the message database outside the lock; it is
    // not closed under them.
    int readersOutside = 0;
    QWaitCondition readersDone;
    // Commits handed to the writer behind (see writeBehind), oldest first,
    // and how many were handed and done since the process began.
    std::deque<BehindCommit> behind;
    quint64 behindHanded = 0;
    quint64 behindDone = 0;
    QWaitCondition behindChanged;
    std::deque<AfterBehind> afterBehind;
    // Declared last, so that it drains the commits still handed before the
    // databases close at the process's end.
    BehindWriter writer;
};

// Names whose keys are looked up ahead between two takings of the lock:
// few, so that the first ones are known soon after the look-up starts.
constexpr int kNamesAheadPerPart = 8;
// Threads that look keys up ahead: each reads several times faster than
// the thread filing what they read for.
constexpr int kLookAheadThreads = 2;

int cacheCost(const QString& key, int storedSize) {
    return key.size() * 2 + storedSize + 1;
}

// The key's UTF-8 form in a buffer kept from key to key; keys are nearly
// always ASCII, which is copied without a conversion of its own.
leveldb::Slice keyBytes(const QString& key, std::string& buffer) {
    const ushort* units = key.utf16();
    const int size = key.size();
    // Copied and checked in one pass; a key that was not ASCII after all
    // is converted again.
    buffer.resize(size_t(size));
    char* bytes = &buffer[0];
    ushort all = 0;
    for (int i = 0; i < size; ++i) {
        all |= units[i];
        bytes[i] = char(units[i]);
    }
    if (all >= 0x80) {
        buffer = key.toStdString();
    }
    return leveldb::Slice(buffer);
}

DatabaseState& state() {
    static DatabaseState value;
    return value;
}

// Lets the commits handed behind so far reach leveldb before the caller
// reads or writes it. Called under the database lock, which it lets go
// while it waits.
void waitForCommitsBehind() {
    DatabaseState& s = state();
    while (s.behindDone != s.behindHanded) {
        s.behindChanged.wait(&databaseMutex());
    }
}

enum class Which { Info, Message };

leveldb::DB* handle(Which which) {
    return which == Which::Info ? state().infoDb.get() : state().messageDb.get();
}

bool openInto(const QString& path, std::unique_ptr<leveldb::DB>* target, QString* error) {
    leveldb::Options options;
    options.create_if_missing = true;
    options.filter_policy = state().filter.get();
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
    if (!db || !s.cipher || key.isEmpty()) {
        return QVariant();
    }
    // What leveldb would answer; such a key is never in the read cache,
    // which holds only what was found or written, nor in a commit handed
    // behind, which dropped it from the set.
    if (which == Which::Message && !s.absentMessageKeys.isEmpty() && s.absentMessageKeys.contains(key)) {
        return QVariant();
    }
    // The databases may have been closed, or another account's opened,
    // while it waited.
    waitForCommitsBehind();
    db = handle(which);
    if (!db || !s.cipher) {
        return QVariant();
    }
    const QVariant* cached = s.readCache.object(key);
    if (useCache && cached) {
        return *cached;
    }
    std::string keyBuffer;
    std::string stored;
    if (!db->Get(leveldb::ReadOptions(), keyBytes(key, keyBuffer), &stored).ok()) {
        return QVariant();
    }
    const int storedSize = int(stored.size());
    const QVariant value = decodeDbValue(stored, *s.cipher);
    if (which == Which::Message && !value.isValid()) {
        return QVariant();
    }
    if (useCache || cached) {
        s.readCache.insert(key, new QVariant(value), cacheCost(key, storedSize));
    }
    return value;
}

// What any write of a message batch changes at once, before leveldb holds
// it: a later get of these keys asks leveldb, and a look-up ahead made
// across it is made again.
void noteMessageWrite(DatabaseState& s, const DbBatch& batch) {
    ++s.messageWrites;
    if (!s.absentMessageKeys.isEmpty()) {
        for (const DbBatch::Entry& entry : batch.entries()) {
            s.absentMessageKeys.remove(entry.key);
        }
    }
}

// The batch's entries as one leveldb write; the cached values follow only
// once it succeeded. The lock is held throughout, unless the write is
// one handed behind: then the enciphering and leveldb's write go on
// without it, as every other reader or writer waits for the commit.
bool writeLocked(Which which, const DbBatch& batch, QMutexLocker& lock, bool handedBehind) {
    DatabaseState& s = state();
    leveldb::DB* db = handle(which);
    if (!db || !s.cipher) {
        return false;
    }
    const QVector<DbBatch::Entry>& entries = batch.entries();
    for (const DbBatch::Entry& entry : entries) {
        if (entry.key.isEmpty()) {
            return false;
        }
    }
    if (which == Which::Message && !handedBehind) {
        noteMessageWrite(s, batch);
    }
    // Entries whose key the read cache holds, by index.
    QVector<int> cachedEntries;
    if (!s.readCache.isEmpty()) {
        for (int i = 0; i < entries.size(); ++i) {
            if (s.readCache.contains(entries.at(i).key)) {
                cachedEntries.append(i);
            }
        }
    }
    if (handedBehind) {
        lock.unlock();
    }
    DbStoredForms stored;
    bool written = stored.make(entries, *s.cipher);
    if (written) {
        leveldb::WriteBatch writes;
        std::string key;
        for (int i = 0; i < entries.size(); ++i) {
            const DbBatch::Entry& entry = entries.at(i);
            if (entry.removed) {
                writes.Delete(keyBytes(entry.key, key));
            } else {
                writes.Put(keyBytes(entry.key, key), leveldb::Slice(stored.data(i), size_t(stored.size(i))));
            }
        }
        written = db->Write(leveldb::WriteOptions(), &writes).ok();
    }
    if (handedBehind) {
        lock.relock();
    }
    if (!written) {
        return false;
    }
    for (int i : cachedEntries) {
        const DbBatch::Entry& entry = entries.at(i);
        if (entry.removed) {
            s.readCache.remove(entry.key);
        } else {
            s.readCache.insert(entry.key, new QVariant(entry.value), cacheCost(entry.key, stored.size(i)));
        }
    }
    return true;
}

bool write(Which which, const DbBatch& batch) {
    QMutexLocker lock(&databaseMutex());
    waitForCommitsBehind();
    return writeLocked(which, batch, lock, false);
}

bool put(Which which, const QString& key, const QVariant& value) {
    DbBatch batch;
    batch.put(key, value);
    return write(which, batch);
}

bool remove(Which which, const QString& key) {
    DbBatch batch;
    batch.remove(key);
    return write(which, batch);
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
    PrivatePaths::makeFolder(base);
    const QString path = base + dbFolderName(name) + QLatin1Char('/');
    LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("init db path:%1").arg(path));
    PrivatePaths::makeFolder(path);
    return path;
}

void writeDbVersion(bool sync, leveldb::DB* db) {
    leveldb::WriteOptions options;
    options.sync = sync;
    db->Put(options, kVersionKey, Core::kAppVersion);
}

bool holdsNoEntry(leveldb::DB* db) {
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    it->SeekToFirst();
    return !it->Valid() && it->status().ok();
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
    if (holdsNoEntry(s.infoDb.get())) {
        writeDbVersion(false, s.infoDb.get());
    }
    if (!openInto(initDbPath(base, name + QStringLiteral("message")), &s.messageDb, &error)) {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Error, QStringLiteral("open message db file failed: %1").arg(error));
        // Both or neither: a retry must not find the info database locked.
        s.infoDb.reset();
        return false;
    }
    if (holdsNoEntry(s.messageDb.get())) {
        writeDbVersion(false, s.messageDb.get());
    }
    s.readCache.clear();
    s.absentMessageKeys.clear();
    s.cipher = std::make_unique<Sm4KeyedCipher>(headKey);
    return true;
}

bool isDbOpen() {
    QMutexLocker lock(&databaseMutex());
    const DatabaseState& s = state();
    return s.infoDb && s.messageDb;
}

void closeDb() {
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    waitForCommitsBehind();
    while (s.readersOutside > 0) {
        s.readersDone.wait(&databaseMutex());
    }
    s.infoDb.reset();
    s.messageDb.reset();
    s.readCache.clear();
    s.absentMessageKeys.clear();
    s.cipher.reset();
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

QString messageDbKeyNear(const QString& prefix, const QString& bound, bool below) {
    QMutexLocker lock(&databaseMutex());
    waitForCommitsBehind();
    leveldb::DB* db = state().messageDb.get();
    if (!db || prefix.isEmpty()) {
        return QString();
    }
    std::string prefixBuffer;
    const leveldb::Slice start = keyBytes(prefix, prefixBuffer);
    std::string boundBuffer;
    const leveldb::Slice target = keyBytes(bound, boundBuffer);
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    it->Seek(target);
    if (below) {
        if (it->Valid()) {
            it->Prev();
        } else {
            it->SeekToLast();
        }
    }
    if (!it->Valid() || !it->key().starts_with(start)) {
        return QString();
    }
    return QString::fromStdString(it->key().ToString());
}

// The keys of one look-up ahead, taken part by part by the pool's threads.
struct MessageKeysAhead::Run {
    QVector<QString> names;
    KeysOf keysOf = nullptr;
    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
    QSemaphore threadsDone;
    // Those this look-up added to the absent keys; under the database lock.
    QVector<QString> noted;
};

namespace {

QThreadPool& lookAheadPool() {
    static struct Pool : QThreadPool {
        Pool() { setMaxThreadCount(kLookAheadThreads); }
    } pool;
    return pool;
}

void lookUpParts(MessageKeysAhead::Run& run) {
    const int parts = (run.names.size() + kNamesAheadPerPart - 1) / kNamesAheadPerPart;
    std::string key;
    std::string value;
    QVector<QString> keys;
    std::vector<bool> absent;
    for (int part = run.next.fetch_add(1); part < parts && !run.stopped; part = run.next.fetch_add(1)) {
        const int begin = part * kNamesAheadPerPart;
        const int end = std::min(begin + kNamesAheadPerPart, run.names.size());
        keys.clear();
        for (int i = begin; i < end; ++i) {
            keys += run.keysOf(run.names.at(i));
        }
        leveldb::DB* db = nullptr;
        quint64 writes = 0;
        // A commit handed behind and not yet written counts as a write made
        // while these keys are read.
        bool behind = false;
        {
            QMutexLocker lock(&databaseMutex());
            db = state().messageDb.get();
            if (!db || !state().cipher) {
                return;
            }
            ++state().readersOutside;
            writes = state().messageWrites;
            behind = state().behindDone != state().behindHanded;
        }
        const auto lookUp = [&](const QString& wanted) {
            return !wanted.isEmpty() && db->Get(leveldb::ReadOptions(), keyBytes(wanted, key), &value).IsNotFound();
        };
        absent.assign(size_t(keys.size()), false);
        for (int i = 0; i < keys.size(); ++i) {
            absent[size_t(i)] = lookUp(keys.at(i));
        }
        QMutexLocker lock(&databaseMutex());
        DatabaseState& s = state();
        if (--s.readersOutside == 0) {
            s.readersDone.wakeAll();
        }
        // A write since may have put one of them: those are asked again
        // under the lock, now cheaply, as their places were just read, once
        // a commit handed behind has reached leveldb.
        const bool written = behind || s.messageWrites != writes;
        if (written) {
            waitForCommitsBehind();
            if (state().messageDb.get() != db) {
                return;
            }
        }
        for (int i = 0; i < keys.size(); ++i) {
            const QString& wanted = keys.at(i);
            if (absent[size_t(i)] && !s.absentMessageKeys.contains(wanted) && (!written || lookUp(wanted))) {
                s.absentMessageKeys.insert(wanted);
                run.noted.append(wanted);
            }
        }
    }
}

}  // namespace

MessageKeysAhead::MessageKeysAhead(QVector<QString> names, KeysOf keysOf) : run_(std::make_unique<Run>()) {
    if (names.isEmpty() || !keysOf) {
        return;
    }
    run_->names = std::move(names);
    run_->keysOf = keysOf;
    const int parts = (run_->names.size() + kNamesAheadPerPart - 1) / kNamesAheadPerPart;
    Run* run = run_.get();
    while (threads_ < std::min(parts, kLookAheadThreads) && lookAheadPool().tryStart([run] {
        lookUpParts(*run);
        run->threadsDone.release();
    })) {
        ++threads_;
    }
}

MessageKeysAhead::~MessageKeysAhead() {
    run_->stopped = true;
    run_->threadsDone.acquire(threads_);
    if (run_->noted.isEmpty()) {
        return;
    }
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    for (const QString& key : run_->noted) {
        s.absentMessageKeys.remove(key);
    }
}

bool infoDbWrite(const DbBatch& batch) { return write(Which::Info, batch); }
bool messageDbWrite(const DbBatch& batch) { return write(Which::Message, batch); }

void writeBehind(DbBatch message, DbBatch info, std::function<void(bool, bool)> done) {
    if (message.isEmpty() && info.isEmpty()) {
        return;
    }
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    noteMessageWrite(s, message);
    s.behind.push_back({std::move(message), std::move(info), std::move(done)});
    ++s.behindHanded;
    if (!s.writer.started()) {
        s.writer.start();
    }
    s.behindChanged.wakeAll();
}

void afterCommitsBehind(std::function<void()> work) {
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    if (s.behindDone == s.behindHanded) {
        lock.unlock();
        work();
        return;
    }
    s.afterBehind.push_back({s.behindHanded, std::move(work)});
}

namespace {

void BehindWriter::start() { thread_ = std::thread([this] { run(); }); }

BehindWriter::~BehindWriter() {
    if (!started()) {
        return;
    }
    {
        QMutexLocker lock(&databaseMutex());
        stopping_ = true;
        state().behindChanged.wakeAll();
    }
    thread_.join();
}

void BehindWriter::run() {
    QMutexLocker lock(&databaseMutex());
    DatabaseState& s = state();
    for (;;) {
        while (s.behind.empty() && !stopping_) {
            s.behindChanged.wait(&databaseMutex());
        }
        // Whatever was handed is written before the thread ends.
        if (s.behind.empty()) {
            return;
        }
        BehindCommit commit = std::move(s.behind.front());
        s.behind.pop_front();
        // The info batch's anchors lead into the message batch: without it
        // they are not written either.
        const bool messageWritten =
            commit.message.isEmpty() || writeLocked(Which::Message, commit.message, lock, true);
        const bool infoWritten = messageWritten && (commit.info.isEmpty() || writeLocked(Which::Info, commit.info, lock, true));
        ++s.behindDone;
        // Works wait in the order they came, each for a count no smaller
        // than the one before: those due are the first ones.
        std::vector<AfterBehind> due;
        while (!s.afterBehind.empty() && s.afterBehind.front().handed <= s.behindDone) {
            due.push_back(std::move(s.afterBehind.front()));
            s.afterBehind.pop_front();
        }
        s.behindChanged.wakeAll();
        lock.unlock();
        if (commit.done) {
            commit.done(messageWritten, infoWritten);
        }
        // Dropped with the application: there is no thread left to run them.
        if (QCoreApplication* application = QCoreApplication::instance()) {
            for (AfterBehind& after : due) {
                QMetaObject::invokeMethod(application, std::move(after.work), Qt::QueuedConnection);
            }
        }
        commit = BehindCommit();
        lock.relock();
    }
}

}  // namespace

}  // namespace Local
