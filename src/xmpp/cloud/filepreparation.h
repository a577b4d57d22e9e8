#pragma once

#include "storage/task.h"
#include "xmpp/cloud/securefile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// The work around a transfer that must stay off the GUI thread: reading
// and encrypting a file before it goes up, deciphering and writing one that
// came down. Both run as tasks of the manager's queues.
namespace cloudFile {

struct PreparedBytes
{
    int result = 0;
    QString description;
    QByteArray data;
    // The state with the cipher text's digest, for a secure file.
    std::optional<SecureFileState> secure;
};

// Reads the file (or takes the given bytes) and, for a secure file,
// encrypts it under its state.
PreparedBytes prepareUpload(const QString &path, const QByteArray &bytes, std::optional<SecureFileState> secure);

// What a download shares with the write of its file on the queue, which may
// still run when the download is cancelled or destroyed: of the download's
// end and the file taking its target, whichever comes second sees the other.
class TargetPlacement
{
public:
    // On the worker: runs place (true once the file took the target) unless
    // the download was abandoned; false when it was.
    bool placeUnlessAbandoned(const std::function<bool()> &place);
    // On the download's thread: no file takes the target from now on; true
    // when one already had.
    bool abandon();

private:
    std::mutex m_mutex;
    bool m_abandoned = false;
    bool m_placed = false;
};

// Deciphers the bytes (when secure) and writes them to the target through
// a file beside it that replaces the target only once whole, unless the
// download was abandoned meanwhile: then the file is dropped and the result
// is cancelled.
// With an empty target the file stays in data.
struct WrittenFile
{
    int result = 0;
    QString description;
    qint64 size = 0;
    QByteArray data;
};
WrittenFile writeDownload(const QString &target, const QByteArray &data, const std::optional<SecureFileState> &secure,
                          TargetPlacement *placement = nullptr);

// Run on the worker just before a written file would replace its target,
// so that a test can hold the write there; none in the application. Set it
// only while no download is being written.
void setBeforeReplacingTarget(std::function<void()> hook);

// A task that runs work on the worker and hands its outcome to done on the
// queue's thread.
template <typename Outcome>
class WorkTask : public Task
{
public:
    WorkTask(std::function<Outcome()> work, std::function<void(const Outcome &)> done)
        : m_work(std::move(work)), m_done(std::move(done))
    {
    }
    void process() override { m_outcome = m_work(); }
    void finish() override { m_done(m_outcome); }

private:
    std::function<Outcome()> m_work;
    std::function<void(const Outcome &)> m_done;
    Outcome m_outcome;
};

}  // namespace cloudFile
