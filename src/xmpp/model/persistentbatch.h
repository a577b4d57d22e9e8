#pragma once

#include "storage/databasebatch.h"

#include <functional>

namespace Xmpp {

// The account databases a persistent object keeps its entries in. A batch
// scope commits them in this order: the message chains before the info
// database's anchors that lead into them, so a process that dies between the
// two commits leaves every anchor naming a stored message, as the single
// writes of one chain update did before. An object of neither (None) writes
// through its own entry calls and is never gathered.
enum class StoreDatabase { Message, Info, None };

// From its start to its end, every entry the persistent objects of this
// thread write (setters, link updates, whole saves and removals) gathers in
// one batch per database instead of being written at once; the end commits
// each database's batch as one write. A scope opened inside another joins it,
// and only the outermost commits. A failed commit is logged and stops the
// later databases' commits; what an earlier one wrote stays. Objects keep
// their new values either way, as they did after a failed single write.
class PersistentBatchScope
{
public:
    // Behind: the outermost scope hands its batches to the databases' writer
    // behind (Local::writeBehind) and goes on; a refusal is then logged by
    // that thread, and commit returns true.
    enum class Commit { Now, Behind };
    explicit PersistentBatchScope(Commit mode = Commit::Now);
    ~PersistentBatchScope();
    PersistentBatchScope(const PersistentBatchScope &) = delete;
    PersistentBatchScope &operator=(const PersistentBatchScope &) = delete;

    // Commits now and ends the gathering (later writes go out at once). True
    // when every batch was written; a joined scope returns true and leaves
    // the commit to the outermost.
    bool commit();

    // Whether a scope gathers on this thread.
    static bool gathering();
    // Runs the work once when this thread's outermost scope commits, before
    // its batches are written, so that entries the work puts join them; a
    // second call with the same owner while the scope gathers adds nothing.
    // Callers check gathering first: without a scope nothing runs.
    static void atCommit(const void *owner, std::function<void()> work);
    // Puts the entry into the gathering scope's batch of the database, or
    // writes it at once when no scope gathers. False when that write failed.
    static bool put(StoreDatabase database, const QString &key, const QVariant &value);
    // The same for the removal of the entry.
    static bool remove(StoreDatabase database, const QString &key);

private:
    friend class PersistentObject;
    static void gather(StoreDatabase database, const Local::DbBatch &batch);
    static void gather(StoreDatabase database, const QString &key, const QVariant &value);

    bool m_outermost = false;
    bool m_committed = false;
    Commit m_mode = Commit::Now;
};

// One database's batch as one write; false when it was refused.
bool writeStoreBatch(StoreDatabase database, const Local::DbBatch &batch);

}  // namespace Xmpp
