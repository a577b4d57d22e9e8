#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <leveldb/db.h>

#include <memory>

// Direct access to a database folder, bypassing the storage layer; null when
// the folder does not open.
std::unique_ptr<leveldb::DB> openRaw(const QString& path, bool create = false);

// A value as the storage layer serialises it before enciphering.
QByteArray serialised(const QVariant& value);

// The writes in a database folder's current log: every leveldb write appends
// one record there (fragments of a long one count once); a reopened database
// starts a new log. -1 when the folder has no log.
int loggedWrites(const QString& folder);
