#pragma once

#include "storage/databasebatch.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <string>

namespace leveldb {
class DB;
}

// The two databases of the signed-in account: the info database (peers, lists,
// versions, settings, file keys) and the message database. Values are QVariants
// serialised with QDataStream and enciphered with SM4-CBC under the account's
// head key (32 bytes: the SM4 key, then the IV). Keys are texts; an empty key
// is refused. Every call may come from any thread: one process-wide mutex
// guards both databases, the read cache and the head key. The read cache is
// bounded by the stored size of what it holds; the least recently used
// values go first.
namespace Local {

// Opens (creating when missing) both databases of the account (its bare
// address) under workingDir + "kdata/". Call with both closed. When either
// fails, both stay closed, so the call can be retried. With a head key
// shorter than 32 bytes every value read is invalid and every put fails.
bool openDb(const QString& name, const QByteArray& headKey);
void closeDb();
// Both databases are open.
bool isDbOpen();
// Deletes both folders of the account; does nothing while a database is open.
void removeDb(const QString& name);

// Invalid when closed, absent, or not decipherable with the head key.
// useCache keeps the value read for later cached gets (until close or open).
QVariant infoDbGet(const QString& key, bool useCache = false);
// False when closed, or when the value could not be enciphered or written.
bool infoDbPut(const QString& key, const QVariant& value);
// True when the database reported success (also for an absent key).
bool infoDbRemove(const QString& key);

QVariant messageDbGet(const QString& key, bool useCache = false);
bool messageDbPut(const QString& key, const QVariant& value);
bool messageDbRemove(const QString& key);
// The nearest key of the message database that starts with the prefix, in
// the database's byte order of UTF-8 keys: the greatest one below the bound
// (below), or the least one from the bound on. Empty when there is none or
// the database is closed. Keys only: no value is read or deciphered.
QString messageDbKeyNear(const QString& prefix, const QString& bound, bool below);

// Writes the batch as one leveldb write. False, writing nothing, when closed,
// when a key is empty or a value cannot be enciphered, or when the database
// reports an error. An empty batch is true while the database is open.
bool infoDbWrite(const DbBatch& batch);
bool messageDbWrite(const DbBatch& batch);

// Writes the two batches of one commit as those two calls would, message
// batch first and the info batch only once it is written, on a thread of
// its own while the caller goes on. From the hand-over until both are
// written (or refused), every get, key search, write and close, from any
// thread, waits for them, so none sees the databases without them; only a
// key found absent ahead is still answered at once, as the hand-over drops
// the message batch's keys from those. done(messageWritten, infoWritten)
// is called on that thread. Empty batches are left out; two write nothing.
void writeBehind(DbBatch message, DbBatch info, std::function<void(bool, bool)> done);
// Runs the work at once when no commit handed behind is under way, and
// otherwise on the application's thread once those handed before this call
// are written: for what may follow only what they hold, such as receipts.
// Dropped when the application has gone by then.
void afterCommitsBehind(std::function<void()> work);

// Looks up, on threads of its own while the caller goes on, the keys that
// keysOf gives for each of the names (it is called on those threads), and
// keeps those the message database holds none of while the object lives: a
// get of one then answers invalid without asking leveldb. A write of such a
// key, from any thread, drops it first, and one that may have been written
// while it was read is read again before it is kept, so every answer is the
// one leveldb would give. For a thread about to look up many keys that are
// mostly absent (those of newly received messages' ids). The end waits for
// the look-up's threads.
class MessageKeysAhead {
public:
    using KeysOf = QVector<QString> (*)(const QString& name);
    MessageKeysAhead(QVector<QString> names, KeysOf keysOf);
    ~MessageKeysAhead();
    MessageKeysAhead(const MessageKeysAhead&) = delete;
    MessageKeysAhead& operator=(const MessageKeysAhead&) = delete;

    struct Run;

private:
    std::unique_ptr<Run> run_;
    int threads_ = 0;
};

// base + dbFolderName(name) + "/", creating base (one level) and the folder.
QString initDbPath(const QString& base, const QString& name);
// Folder of a current database: file part of MD5(name + "gm"), then "00".
QString dbFolderName(const QString& name);
// Folder of a database of the first layout: file part of MD5(name).
QString oldDbFolderName(const QString& name);
// Puts the raw version entry ("velk:db:version" = the program's version).
void writeDbVersion(bool sync, leveldb::DB* db);
// True for a database without a single entry; false also when it cannot
// be walked.
bool holdsNoEntry(leveldb::DB* db);

// The path leveldb is given for a folder.
std::string nativeDbPath(const QString& folder);

}  // namespace Local
