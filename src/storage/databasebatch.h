#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace Local {

// Entries that reach one database together or not at all: puts and removes
// in the order they were added.
class DbBatch {
public:
    void put(const QString& key, const QVariant& value) { entries_.append({key, value, false}); }
    void remove(const QString& key) { entries_.append({key, QVariant(), true}); }
    bool isEmpty() const { return entries_.isEmpty(); }

    struct Entry {
        QString key;
        QVariant value;
        bool removed;
    };
    const QVector<Entry>& entries() const { return entries_; }

private:
    QVector<Entry> entries_;
};

}  // namespace Local
