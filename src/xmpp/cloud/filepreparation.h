#pragma once

#include "storage/task.h"
#include "xmpp/cloud/securefile.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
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

// Deciphers the bytes (when secure) and writes them to the target through
// a file beside it that replaces the target only once whole, unless the
// download was abandoned meanwhile (its flag set by another thread): then
// the file is dropped and the result is cancelled.
// With an empty target the file stays in data.
struct WrittenFile
{
    int result = 0;
    QString description;
    qint64 size = 0;
    QByteArray data;
};
WrittenFile writeDownload(const QString &target, const QByteArray &data, const std::optional<SecureFileState> &secure,
                          const std::atomic_bool *abandoned = nullptr);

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
