#include "support/raw_leveldb.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>

std::unique_ptr<leveldb::DB> openRaw(const QString& path, bool create) {
    leveldb::Options options;
    options.create_if_missing = create;
    leveldb::DB* db = nullptr;
    leveldb::DB::Open(options, QFile::encodeName(path).toStdString(), &db);
    return std::unique_ptr<leveldb::DB>(db);
}

QByteArray serialised(const QVariant& value) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_5_4);
    stream << value;
    return bytes;
}
