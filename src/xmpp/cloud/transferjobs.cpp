/*
 * Runs single uploads and downloads from start to one closing signal, sharing the progress and
 * completion rules of the base class. An upload is prepared on the task queue and then handed to a
 * transmitter. A download is fetched by a retrying request: a plain file is streamed to a save
 * file or kept in memory, while a secure one is collected whole and then deciphered on the queue.
 * Every ending goes through complete, where the first one wins. m_task holds the queue task only
 * while its result is awaited, so each result callback clears it before going on.
 */
#include "xmpp/cloud/transferjobs.h"

#include "xmpp/cloud/cloudfiletransmitter.h"
#include "xmpp/cloud/filepreparation.h"
#include "xmpp/cloud/retryingrequest.h"
#include "xmpp/e2e/e2emessagecipher.h"

#include "core/logs.h"
#include "platform/mark_downloaded.h"
#include "storage/taskqueue.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <climits>

namespace cloudFile {

namespace {

int timeoutMs(int seconds)
{
    // Multiplied in 64 bits and then clamped: 43200 s gives 43200000 ms, a negative value gives 0,
    // and anything above 2147483 s becomes INT_MAX.
    return int(qBound<qint64>(0, qint64(seconds) * 1000, INT_MAX));
}

// The most bytes a secure file of that plain size can come as: its bytes
// compressed (zlib's worst case adds a few in a thousand), padded and sealed
// by its MAC, inflating no further than the cap.
qint64 mostSealedBytes(qint64 plainSize)
{
    // An unknown plain size (0 or less) counts as the full cap. With a cap above it, a plain size
    // of 1000000 allows 1000000 + 1000 + 4096 = 1005096 bytes.
    const qint64 cap = e2eFileInflationCap();
    const qint64 plain = plainSize > 0 ? qMin(plainSize, cap) : cap;
    return plain + plain / 1000 + 4096;
}

// The most bytes a plain file can come as: its announced size, within the
// request's bound.
qint64 plainBound(const CloudDownloadRequest &request)
{
    // With mostBytes 100, an announced 80 gives 80, while 500 or an unknown size gives 100. When
    // both are 0 the result is 0, which the sink in DownloadJob::start takes as no bound.
    if (request.mostBytes > 0 && (request.expectedSize <= 0 || request.expectedSize > request.mostBytes))
        return request.mostBytes;
    return request.expectedSize;
}

}  // namespace

void TransferJob::report(qint64 done, qint64 total)
{
    // m_reported starts at -1, so a first report of 0 passes. If an attempt broke off at 700
    // bytes, the next one stays silent until it has passed 700.
    if (done <= m_reported)
        return;
    m_reported = done;
    emit progress(done, total);
}

void TransferJob::complete(CloudTransferOutcome outcome)
{
    // A cancel and a late result can both arrive here; the second is dropped, so done is emitted
    // once.
    if (m_completed)
        return;
    m_completed = true;
    if (m_task)
        m_queue->cancelTask(m_task);
    m_task = nullptr;
    // The key and a missing description are filled in here for both kinds of job, so callers of
    // complete set only what is particular to their ending.
    outcome.key = key();
    if (outcome.description.isEmpty())
        outcome.description = cloudFileResultText(outcome.result);
    // Emitted last, when m_completed is set and the task let go, so a receiver finds the job
    // already closed.
    emit done(this, outcome);
}

UploadJob::UploadJob(CloudUploadRequest request, QNetworkAccessManager *network, TaskQueue *queue, QObject *parent)
    : TransferJob(network, queue, parent), m_request(std::move(request))
{
    // A secure chat's message carries its file's name enciphered: the store,
    // which sees the form's file name and the key's suffix, is told none.
    if (m_request.secure)
        m_request.fileName = QStringLiteral("file");
    else if (m_request.fileName.isEmpty())
        m_request.fileName = QFileInfo(m_request.path).fileName();
}

UploadJob::~UploadJob()
{
    // A job destroyed early takes its task off the queue and emits no done; a result that still
    // comes through finds self null.
    if (m_task)
        m_queue->cancelTask(m_task);
}

void UploadJob::start()
{
    QPointer<UploadJob> self(this);
    // The work gets copies of what it needs and never reaches into the job, which may be gone
    // while it runs.
    const QString path = m_request.path;
    const QByteArray bytes = m_request.bytes;
    const std::optional<SecureFileState> secure = m_request.secure;
    auto *task = new WorkTask<PreparedBytes>([path, bytes, secure] { return prepareUpload(path, bytes, secure); },
                                             [self](const PreparedBytes &prepared) {
                                                 if (!self)
                                                     return;
                                                 // The task has delivered its result; cleared first,
                                                 // so that complete does not cancel it.
                                                 self->m_task = nullptr;
                                                 if (prepared.result != CloudFileSucceeded) {
                                                     CloudTransferOutcome outcome;
                                                     outcome.result = prepared.result;
                                                     outcome.description = prepared.description;
                                                     self->complete(outcome);
                                                     return;
                                                 }
                                                 // Kept here because the transmitter is not given it;
                                                 // the finished handler puts it into the outcome of a
                                                 // successful upload.
                                                 self->m_secure = prepared.secure;
                                                 self->transmit(prepared.data);
                                             });
    m_task = m_queue->addTask(task);
}

void UploadJob::transmit(const QByteArray &data)
{
    m_transmitter = CloudFileTransmitterFactory::create(m_network, this);
    if (!m_transmitter) {
        CloudTransferOutcome outcome;
        outcome.result = CloudFileNoStore;
        complete(outcome);
        return;
    }
    // Progress and the outcome's byte count are measured in prepared bytes, which need not equal
    // the size of the source file. The transmitter's own total is ignored.
    const qint64 total = data.size();
    connect(m_transmitter, &CloudFileTransmitter::progress, this,
            [this, total](qint64 done, qint64) { report(done, total); });
    connect(m_transmitter, &CloudFileTransmitter::lackOfSpace, this, &TransferJob::lackOfSpace);
    connect(m_transmitter, &CloudFileTransmitter::finished, this, [this, total](const UploadAnswer &answer) {
        CloudTransferOutcome outcome;
        outcome.result = answer.result;
        outcome.description = answer.description;
        outcome.response = answer.response;
        outcome.objectKey = answer.objectKey;
        if (answer.result == CloudFileSucceeded) {
            // Brings progress to the full size when the transmitter's last report stopped short;
            // report drops it if that was reached already.
            report(total, total);
            outcome.secure = m_secure;
            outcome.bytes = total;
        }
        complete(outcome);
    });
    PreparedUpload upload;
    upload.peer = m_request.peer;
    upload.key = m_request.key;
    upload.data = data;
    upload.fileName = m_request.fileName;
    upload.timeoutMs = timeoutMs(m_request.timeoutSeconds);
    upload.retries = qMax(0, m_request.retries);
    m_transmitter->start(upload);
}

void UploadJob::cancel()
{
    // Once a transmitter exists, completing the job is left to its finished handler. Before that
    // the file is still being prepared, and complete takes the task off the queue.
    if (m_transmitter) {
        m_transmitter->cancel();
        return;
    }
    CloudTransferOutcome outcome;
    outcome.result = CloudFileCancelled;
    complete(outcome);
}

DownloadJob::DownloadJob(CloudDownloadRequest request, QNetworkAccessManager *network, TaskQueue *queue,
                         QObject *parent)
    : TransferJob(network, queue, parent), m_request(std::move(request)),
      m_placement(std::make_shared<TargetPlacement>())
{
    if (m_request.location.isEmpty())
        m_request.location = m_request.key.second;
}

DownloadJob::~DownloadJob()
{
    // Runs before the task is cancelled, so a file already put in place by an unfinished job is
    // removed too.
    abandon();
    if (m_task)
        m_queue->cancelTask(m_task);
}

// The finished handler clears m_http before it calls this, so the request is cancelled only while
// still running. Should that cancel emit finished at once, the nested call completes the job and
// the outer completion is ignored.
void DownloadJob::fail(int result, const QString &description)
{
    if (m_http)
        m_http->cancel();
    // Whatever arrived stays out of the target.
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    m_collected.clear();
    CloudTransferOutcome outcome;
    outcome.result = result;
    outcome.description = description;
    complete(outcome);
}

void DownloadJob::start()
{
    if (m_request.targetPath.isEmpty() && !m_request.intoMemory) {
        fail(CloudFileTargetUnavailable, QStringLiteral("no target path"));
        return;
    }
    const QUrl url = CloudFileTransmitterFactory::downloadAddress(m_request.location);
    if (!url.isValid() || url.isEmpty()) {
        fail(CloudFileNoStore, QString());
        return;
    }
    if (m_request.progress)
        connect(this, &TransferJob::progress, this, m_request.progress);
    if (!m_request.intoMemory) {
        // The temporary file beside the target is made now, so that a
        // target that cannot be written fails before anything is fetched.
        m_file = std::make_unique<QSaveFile>(m_request.targetPath);
        // Without a direct write, a directory that takes no temporary file makes open fail, and a
        // broken-off download cannot leave half a file over the old target.
        m_file->setDirectWriteFallback(false);
        if (!m_file->open(QIODevice::WriteOnly)) {
            // Read before the reset, which destroys the object holding the text.
            const QString reason = m_file->errorString();
            m_file.reset();
            fail(CloudFileTargetUnavailable, reason);
            return;
        }
    }
    // For a secure file the open above only proved that the target can be written. With m_file
    // null from here on, the sink collects the bytes in memory.
    if (m_request.secure && m_file) {
        // The queue writes the deciphered file through a save file of its own.
        m_file->cancelWriting();
        m_file.reset();
    }
    HttpRequestPlan plan;
    plan.url = url;
    plan.timeoutMs = timeoutMs(m_request.timeoutSeconds);
    plan.retries = qMax(0, m_request.retries);
    // More bytes than the message's file can have cannot be it: the
    // transfer stops there instead of taking in, or writing out, whatever
    // the store goes on sending.
    const qint64 most = m_request.secure ? mostSealedBytes(m_request.secure->plainSize) : plainBound(m_request);
    plan.sink = [this, most](const QByteArray &piece) {
        // The bound is tested before the piece is kept: with most at 1000 and 900 bytes held, a
        // piece of 100 is taken and one of 101 ends the transfer. The flag tells this refusal from
        // a failed write, as both come back as SinkFailed.
        const qint64 held = m_file ? m_file->pos() : qint64(m_collected.size());
        if (most > 0 && held + piece.size() > most) {
            m_longerThanTheFile = true;
            return false;
        }
        if (!m_file) {
            m_collected += piece;
            return true;
        }
        return m_file->write(piece) == piece.size();
    };
    // A new attempt sends the file from byte 0, so what the last one left is dropped. The file
    // position has to return to 0 as well, since the sink counts held bytes from it.
    plan.restart = [this] {
        m_collected.clear();
        if (m_file) {
            m_file->seek(0);
            m_file->resize(0);
        }
    };
    m_http = new RetryingRequest(m_network, plan, this);
    connect(m_http, &RetryingRequest::progress, this, [this](qint64 done, qint64 total) {
        // When the answer gives no length, the announced size stands in as the total, which may
        // itself be 0.
        report(done, total > 0 ? total : m_request.expectedSize);
    });
    connect(m_http, &RetryingRequest::finished, this, [this, url, most](const HttpOutcome &outcome) {
        // The request is still emitting this signal, so its deletion waits for the event loop.
        m_http->deleteLater();
        m_http = nullptr;
        switch (outcome.verdict) {
        case HttpVerdict::Ok: break;
        case HttpVerdict::Cancelled: fail(CloudFileCancelled, QString()); return;
        case HttpVerdict::SinkFailed:
            if (m_longerThanTheFile)
                fail(CloudFileCorrupted, QStringLiteral("more than the %1 bytes the file can have arrived").arg(most));
            else
                fail(CloudFileTargetUnavailable, QString());
            return;
        case HttpVerdict::Unauthorized:
        case HttpVerdict::Refused: fail(CloudFileStoreRefused, outcome.error); return;
        case HttpVerdict::Spent: fail(CloudFileRetriesSpent, outcome.error); return;
        }
        if (!m_request.secure) {
            // Catches a short plain file before commit, so the target keeps its old content. An
            // announced size of 0 means unknown and skips the check.
            if (m_request.expectedSize > 0 && outcome.received != m_request.expectedSize) {
                fail(CloudFileCorrupted,
                     QStringLiteral("%1 bytes arrived, %2 announced").arg(outcome.received).arg(m_request.expectedSize));
                return;
            }
            if (!m_file) {
                CloudTransferOutcome done;
                done.result = CloudFileSucceeded;
                done.bytes = m_collected.size();
                done.data = m_collected;
                m_collected.clear();
                complete(done);
                return;
            }
            // The commit moves the finished temporary file over the target; until then the target
            // is untouched. The mark below comes after it because only then does the path hold the
            // new file.
            if (!m_file->commit()) {
                const QString reason = m_file->errorString();
                m_file.reset();
                fail(CloudFileTargetUnavailable, reason);
                return;
            }
            m_file.reset();
            psMarkDownloaded(m_request.targetPath, url);
            CloudTransferOutcome done;
            done.result = CloudFileSucceeded;
            done.response = m_request.targetPath;
            done.bytes = outcome.received;
            complete(done);
            return;
        }
        QPointer<DownloadJob> self(this);
        // An empty target stands for a download into memory; the callback below tests it to skip
        // the mark.
        const QString target = m_request.intoMemory ? QString() : m_request.targetPath;
        const QByteArray data = m_collected;
        m_collected.clear();
        const std::optional<SecureFileState> secure = m_request.secure;
        // The work holds its own reference, so the placement outlives a job destroyed during the
        // write.
        const std::shared_ptr<TargetPlacement> placement = m_placement;
        m_task = m_queue->addTask(new WorkTask<WrittenFile>(
            [target, data, secure, placement] { return writeDownload(target, data, secure, placement.get()); },
            [self, target, url](const WrittenFile &written) {
                if (!self)
                    return;
                self->m_task = nullptr;
                if (written.result == CloudFileSucceeded && !target.isEmpty()) {
                    psMarkDownloaded(target, url);
                }
                CloudTransferOutcome done;
                // Success and failure are both passed on as the write reported them; complete
                // supplies a text if there is none.
                done.result = written.result;
                done.description = written.description;
                done.response = target;
                done.bytes = written.size;
                done.data = written.data;
                self->complete(done);
            }));
    });
    m_http->start();
}

// Once the job is completed the file belongs to the caller and stays. Before that, the placement
// shared with the queue's write decides whether there is a file to remove.
void DownloadJob::abandon()
{
    // Removing the task from the queue does not stop its write once begun,
    // and one that has put its file in place is told of a turn later: a
    // download that did not end whole leaves nothing.
    if (m_completed || !m_placement->abandon())
        return;
    if (!QFile::remove(m_request.targetPath))
        LOG_WARNING(QStringLiteral("the file of %1 stays after its download was abandoned").arg(m_request.key.first));
}

void DownloadJob::cancel()
{
    // Has to come before fail, which completes the job: abandon returns at once on a completed job
    // and would leave the file.
    abandon();
    fail(CloudFileCancelled, QString());
}

}  // namespace cloudFile
