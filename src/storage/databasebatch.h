#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <utility>
#include <vector>

namespace Local {

struct DbBatchEntry {
    QString key;
    QVariant value;
    bool removed;
};

}  // namespace Local

// A batch of thousands grows by moving its entries, not copying each.
Q_DECLARE_TYPEINFO(Local::DbBatchEntry, Q_MOVABLE_TYPE);

namespace Local {

// Entries that reach one database together or not at all: puts and removes
// in the order they were added.
class DbBatch {
public:
    using Entry = DbBatchEntry;

    void put(const QString& key, const QVariant& value) { entries_.append({key, value, false}); }
    void remove(const QString& key) { entries_.append({key, QVariant(), true}); }
    bool isEmpty() const { return entries_.isEmpty(); }
    // Keeps only the entries not marked, in their order, without copying them.
    void drop(const std::vector<bool>& dropped) {
        int kept = 0;
        for (int i = 0; i < entries_.size(); ++i) {
            if (dropped[size_t(i)]) {
                continue;
            }
            if (kept != i) {
                entries_[kept] = std::move(entries_[i]);
            }
            ++kept;
        }
        entries_.resize(kept);
    }

    const QVector<Entry>& entries() const { return entries_; }

private:
    QVector<Entry> entries_;
};

}  // namespace Local
