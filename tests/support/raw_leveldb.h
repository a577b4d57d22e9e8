#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <leveldb/db.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Direct access to a database folder, bypassing the storage layer; null when
// the folder does not open.
std::unique_ptr<leveldb::DB> openRaw(const QString& path, bool create = false);

// A value as the storage layer serialises it before enciphering.
QByteArray serialised(const QVariant& value);

// The writes in a database folder's current log: every leveldb write appends
// one record there (fragments of a long one count once); a reopened database
// starts a new log. -1 when the folder has no log.
int loggedWrites(const QString& folder);

// Every entry of every database folder under the folder, as stored (already
// enciphered by the storage layer).
using RawEntries = std::vector<std::pair<std::string, std::string>>;
RawEntries rawEntriesUnder(const QString& folder);

// The entries written to the database in one WriteBatch; false when the
// write failed.
bool writeInOneBatch(leveldb::DB* db, const RawEntries& entries);
