/*
 * Opens leveldb folders directly to read, write and count what is stored in them. The log count
 * parses the log file itself and needs no open database, while the entry dump opens each database
 * in turn.
 */
#include "support/raw_leveldb.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <leveldb/write_batch.h>

std::unique_ptr<leveldb::DB> openRaw(const QString& path, bool create) {
    leveldb::Options options;
    options.create_if_missing = create;
    leveldb::DB* db = nullptr;
    // On failure leveldb leaves db null, which the caller gets as an empty pointer.
    leveldb::DB::Open(options, QFile::encodeName(path).toStdString(), &db);
    return std::unique_ptr<leveldb::DB>(db);
}

QByteArray serialised(const QVariant& value) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    // The fixed version keeps the bytes independent of the Qt release in use.
    stream.setVersion(QDataStream::Qt_5_4);
    stream << value;
    return bytes;
}

int loggedWrites(const QString& folder) {
    const QStringList logs = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    if (logs.isEmpty()) {
        return -1;
    }
    // leveldb pads the numbers in its log names with zeros, so the last name is the newest log.
    QFile file(QDir(folder).filePath(logs.last()));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray log = file.readAll();
    // Blocks of 32 KiB; a record header is checksum (4), length (2, little
    // endian) and type (1: whole, 2: first fragment, 3: middle, 4: last).
    constexpr int kBlock = 32768;
    constexpr int kHeader = 7;
    int writes = 0;
    for (int block = 0; block < log.size(); block += kBlock) {
        int at = block;
        const int end = qMin(block + kBlock, log.size());
        // A header never crosses a block boundary; fewer than 7 bytes left are padding.
        while (end - at >= kHeader) {
            const int length = quint8(log[at + 4]) | (quint8(log[at + 5]) << 8);
            const int type = quint8(log[at + 6]);
            if (type == 0) {
                break;
            }
            // A write of 40000 bytes at the start of a log is a type 2 fragment of 32761 bytes and
            // a type 4 one of 7239, and counts once.
            if (type == 1 || type == 2) {
                ++writes;
            }
            at += kHeader + length;
        }
    }
    return writes;
}

RawEntries rawEntriesUnder(const QString& folder) {
    RawEntries entries;
    QDirIterator folders(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QString path = folders.next();
        // Each leveldb folder has a CURRENT file. The iterator yields only folders below the given
        // one, not that one itself.
        if (!QFileInfo::exists(path + QStringLiteral("/CURRENT"))) {
            continue;
        }
        const std::unique_ptr<leveldb::DB> db = openRaw(path);
        if (!db) {
            continue;
        }
        // Declared after db, so it is destroyed first, as leveldb requires of iterators.
        std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
        for (it->SeekToFirst(); it->Valid(); it->Next()) {
            entries.emplace_back(it->key().ToString(), it->value().ToString());
        }
    }
    return entries;
}

bool writeInOneBatch(leveldb::DB* db, const RawEntries& entries) {
    leveldb::WriteBatch batch;
    for (const auto& [key, value] : entries) {
        batch.Put(key, value);
    }
    return db->Write(leveldb::WriteOptions(), &batch).ok();
}
