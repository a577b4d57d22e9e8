#include "xmpp/model/persistentbatch.h"

#include "core/logs.h"
#include "storage/localdatabase.h"

#include <QHash>

#include <array>
#include <utility>
#include <vector>

namespace Xmpp {

namespace {

constexpr int kDatabases = int(StoreDatabase::None);

// The batches of this thread's outermost open scope.
struct Gathering {
    int depth = 0;
    bool open = false;
    std::array<Local::DbBatch, kDatabases> batches;
    // Each entry's key hash, taken as the entry is gathered and its key is
    // still in the cache; the commit finds overridden entries by them.
    std::array<std::vector<uint>, kDatabases> hashes;
    std::vector<std::pair<const void *, std::function<void()>>> atCommit;
};

thread_local Gathering current;

// With a seed Qt hashes a string by the processor's CRC instruction, several
// times faster than its unseeded loop over each character.
uint keyHash(const QString &key) { return qHash(key, 1U); }

const char *nameOf(StoreDatabase database) { return database == StoreDatabase::Message ? "message" : "info"; }

// Which entries a later one of the same key overrides. A run's batch holds
// thousands of entries: an open-addressed table of their positions, filled
// in one pass, finds them without a node allocated per key.
std::vector<bool> overriddenEntries(const QVector<Local::DbBatch::Entry> &entries, const std::vector<uint> &hashes,
                                    bool *any)
{
    const int count = entries.size();
    std::vector<bool> overridden(size_t(count), false);
    size_t mask = 1;
    while (mask < size_t(count) * 2)
        mask <<= 1;
    --mask;
    std::vector<int> places(mask + 1, -1);
    *any = false;
    for (int i = 0; i < count; ++i) {
        const uint hash = hashes[size_t(i)];
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const int held = places[slot];
            if (held < 0) {
                places[slot] = i;
                break;
            }
            if (hashes[size_t(held)] == hash && entries[held].key == entries[i].key) {
                overridden[size_t(held)] = true;
                *any = true;
                places[slot] = i;
                break;
            }
        }
    }
    return overridden;
}

// Drops the entries a later one of the same key overrides (a run of
// messages sets their links and states more than once): the same database
// afterwards, for less to encipher and insert.
void keepLatestOnly(Local::DbBatch &batch, const std::vector<uint> &hashes)
{
    bool any = false;
    const std::vector<bool> overridden = overriddenEntries(batch.entries(), hashes, &any);
    if (any)
        batch.drop(overridden);
}

void logRefusedCommit(StoreDatabase database, int unwritten)
{
    LOG_CATEGORY(LogCategory::Database, LogLevel::Error,
                 QStringLiteral("batch commit failed in the %1 database: %2 entries not written")
                     .arg(QLatin1String(nameOf(database)))
                     .arg(unwritten));
}

}  // namespace

bool writeStoreBatch(StoreDatabase database, const Local::DbBatch &batch)
{
    switch (database) {
    case StoreDatabase::Message:
        return Local::messageDbWrite(batch);
    case StoreDatabase::Info:
        return Local::infoDbWrite(batch);
    case StoreDatabase::None:
        break;
    }
    return false;
}

PersistentBatchScope::PersistentBatchScope(Commit mode) : m_mode(mode)
{
    if (current.depth++ == 0) {
        m_outermost = true;
        current.open = true;
    }
}

PersistentBatchScope::~PersistentBatchScope()
{
    commit();
    --current.depth;
}

bool PersistentBatchScope::commit()
{
    if (!m_outermost || m_committed)
        return true;
    m_committed = true;
    // The work may register more work; each runs while the scope still
    // gathers, so its entries join the batches below.
    for (size_t i = 0; i < current.atCommit.size(); ++i) {
        const std::function<void()> work = current.atCommit[i].second;
        work();
    }
    current.atCommit.clear();
    current.open = false;
    std::array<Local::DbBatch, kDatabases> batches;
    batches.swap(current.batches);
    std::array<std::vector<uint>, kDatabases> hashes;
    hashes.swap(current.hashes);
    // Every entry gathered counts among those a refusal leaves unwritten,
    // overridden or not: each has its hash.
    std::array<int, kDatabases> unwrittenFrom{};
    for (int i = kDatabases - 1; i >= 0; --i)
        unwrittenFrom[size_t(i)] = int(hashes[size_t(i)].size()) + (i + 1 < kDatabases ? unwrittenFrom[size_t(i) + 1] : 0);
    for (int i = 0; i < kDatabases; ++i)
        if (!batches[size_t(i)].isEmpty())
            keepLatestOnly(batches[size_t(i)], hashes[size_t(i)]);
    if (m_mode == Commit::Behind) {
        static_assert(int(StoreDatabase::Message) == 0 && int(StoreDatabase::Info) == 1, "message batch first");
        Local::writeBehind(std::move(batches[0]), std::move(batches[1]), [unwrittenFrom](bool message, bool info) {
            if (!message || !info)
                logRefusedCommit(message ? StoreDatabase::Info : StoreDatabase::Message,
                                 unwrittenFrom[message ? 1 : 0]);
        });
        return true;
    }
    for (int i = 0; i < kDatabases; ++i) {
        const Local::DbBatch &batch = batches[size_t(i)];
        if (batch.isEmpty() || writeStoreBatch(StoreDatabase(i), batch))
            continue;
        logRefusedCommit(StoreDatabase(i), unwrittenFrom[size_t(i)]);
        return false;
    }
    return true;
}

bool PersistentBatchScope::gathering() { return current.open; }

void PersistentBatchScope::atCommit(const void *owner, std::function<void()> work)
{
    if (!current.open)
        return;
    for (const auto &registered : current.atCommit)
        if (registered.first == owner)
            return;
    current.atCommit.emplace_back(owner, std::move(work));
}

bool PersistentBatchScope::put(StoreDatabase database, const QString &key, const QVariant &value)
{
    if (database == StoreDatabase::None)
        return false;
    if (current.open) {
        gather(database, key, value);
        return true;
    }
    Local::DbBatch batch;
    batch.put(key, value);
    return writeStoreBatch(database, batch);
}

bool PersistentBatchScope::remove(StoreDatabase database, const QString &key)
{
    if (database == StoreDatabase::None)
        return false;
    Local::DbBatch batch;
    batch.remove(key);
    if (current.open) {
        gather(database, batch);
        return true;
    }
    return writeStoreBatch(database, batch);
}

void PersistentBatchScope::gather(StoreDatabase database, const Local::DbBatch &batch)
{
    Local::DbBatch &into = current.batches[size_t(database)];
    std::vector<uint> &hashes = current.hashes[size_t(database)];
    for (const Local::DbBatch::Entry &entry : batch.entries()) {
        hashes.push_back(keyHash(entry.key));
        if (entry.removed)
            into.remove(entry.key);
        else
            into.put(entry.key, entry.value);
    }
}

void PersistentBatchScope::gather(StoreDatabase database, const QString &key, const QVariant &value)
{
    current.hashes[size_t(database)].push_back(keyHash(key));
    current.batches[size_t(database)].put(key, value);
}

}  // namespace Xmpp
