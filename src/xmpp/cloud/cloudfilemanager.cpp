/*
 * Runs uploads and downloads in two separate lanes, each with a waiting list, a running list and a
 * task queue, over one network access object. A request becomes a job that enqueue numbers and
 * connects, and pump starts it when its lane has room. A job that reports done leaves its lane,
 * its callback runs, and pump fills the place. clear takes all this down, and the next request
 * builds it again through ensureStarted.
 */
#include "xmpp/cloud/cloudfilemanager.h"

#include "xmpp/cloud/transferjobs.h"
#include "xmpp/session/chatkinds.h"
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "storage/taskqueue.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <climits>

using cloudFile::DownloadJob;
using cloudFile::TransferJob;
using cloudFile::UploadJob;

CloudFileManager *CloudFileManager::instance()
{
    static CloudFileManager *manager = new CloudFileManager;
    return manager;
}

CloudFileManager::CloudFileManager()
{
    qRegisterMetaType<CloudFileKey>();
}

void CloudFileManager::init()
{
    clear();
    ensureStarted();
}

void CloudFileManager::ensureStarted()
{
    // Each part is made only when null, so a request works without init and after clear; m_network
    // is a QPointer and turns null by itself when its object is deleted.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setProxy(QNetworkProxy::NoProxy);
    }
    if (!m_uploads.queue)
        m_uploads.queue = new TaskQueue(this, kQueueIdleMs);
    if (!m_downloads.queue)
        m_downloads.queue = new TaskQueue(this, kQueueIdleMs);
}

void CloudFileManager::clear()
{
    for (Lane *lane : {&m_uploads, &m_downloads}) {
        // The lists are emptied before anything is deleted, and each job is disconnected first so
        // that its end reaches no callback. Jobs go before the queue and the network object they
        // were given.
        const QList<TransferJob *> jobs = lane->running + lane->waiting;
        lane->running.clear();
        lane->waiting.clear();
        for (TransferJob *job : jobs) {
            job->disconnect(this);
            delete job;
        }
        delete lane->queue;
        lane->queue = nullptr;
    }
    delete m_network;
}

CloudTransferCallback CloudFileManager::handlerCallback(const FileResultHandlerPtr &handler)
{
    return [handler](const CloudTransferOutcome &outcome) {
        if (handler)
            (*handler)(outcome.result, outcome.description, outcome.key, outcome.response);
    };
}

// A time-out of 0 with 3 retries is refused, while 0 without retries passes. A refusal returns
// without calling the handler.
bool CloudFileManager::uploadFilePath(const QString &user, const QString &path, int option,
                                      const QString &textOption, int timeoutSeconds, int retries,
                                      const CloudFileKey &key, const FileResultHandlerPtr &handler)
{
    Q_UNUSED(option)
    Q_UNUSED(textOption)
    if (path.isEmpty() || (timeoutSeconds <= 0 && retries > 0)) {
        LOG_ERROR(QStringLiteral("cloud file path upload request (%1) timeout and retries params invalid.").arg(path));
        return false;
    }
    CloudUploadRequest request;
    request.peer = user;
    request.path = path;
    request.key = key;
    request.timeoutSeconds = timeoutSeconds;
    request.retries = retries;
    return upload(request, handlerCallback(handler)) != 0;
}

CloudTransferId CloudFileManager::upload(const CloudUploadRequest &request, const CloudTransferCallback &callback)
{
    ensureStarted();
    auto *job = new UploadJob(request, m_network, m_uploads.queue, this);
    connect(job, &TransferJob::progress, this, [this, job](qint64 done, qint64) {
        // The signal carries an int, so 3,000,000,000 bytes done are told as 2,147,483,647.
        emit onProgress(job->key(), int(qMin<qint64>(done, INT_MAX)));
    });
    return enqueue(m_uploads, job, callback);
}

bool CloudFileManager::downloadFile(const CloudFileKey &key, const QString &targetPath, int timeoutSeconds,
                                    int retries, const FileResultHandlerPtr &handler)
{
    CloudDownloadRequest request;
    request.key = key;
    request.targetPath = targetPath;
    request.timeoutSeconds = timeoutSeconds;
    request.retries = retries;
    return download(request, handlerCallback(handler)) != 0;
}

CloudTransferId CloudFileManager::download(const CloudDownloadRequest &request, const CloudTransferCallback &callback)
{
    ensureStarted();
    auto *job = new DownloadJob(request, m_network, m_downloads.queue, this);
    connect(job, &TransferJob::progress, this,
            [this, job](qint64 done, qint64 total) { emit downloadProgress(job->key(), done, total); });
    return enqueue(m_downloads, job, callback);
}

CloudTransferId CloudFileManager::enqueue(Lane &lane, TransferJob *job, const CloudTransferCallback &callback)
{
    job->setId(++m_lastId);
    connect(job, &TransferJob::lackOfSpace, this, &CloudFileManager::onLackOfSpace);
    connect(job, &TransferJob::done, this, [this, &lane, callback](TransferJob *ended, const CloudTransferOutcome &outcome) {
        // The job leaves its lane before the callback runs, so a transfer started there queues
        // behind those already waiting. The job is still emitting this signal, hence deleteLater.
        lane.running.removeOne(ended);
        lane.waiting.removeOne(ended);
        ended->deleteLater();
        if (outcome.result != CloudFileSucceeded && outcome.result != CloudFileCancelled)
            LOG_WARNING(QStringLiteral("cloud file of %1 transfer failed: %2").arg(outcome.key.first, outcome.description));
        if (callback)
            callback(outcome);
        pump(lane);
    });
    // Read before pump, since start may end the job and run its callback before this call returns.
    const CloudTransferId id = job->id();
    lane.waiting.append(job);
    pump(lane);
    return id;
}

void CloudFileManager::pump(Lane &lane)
{
    // Of 12 jobs queued together, 10 run and 2 wait. A job enters running before start because it
    // may end within that call, and the done handler must find it there to free its place.
    while (lane.running.size() < kMostRunning && !lane.waiting.isEmpty()) {
        TransferJob *job = lane.waiting.takeFirst();
        lane.running.append(job);
        job->start();
    }
}

void CloudFileManager::cancel(const CloudFileKey &key)
{
    bool found = false;
    for (Lane *lane : {&m_uploads, &m_downloads}) {
        // The joined list is a copy, so a job that ends within cancel can leave its lane without
        // upsetting the loop. Waiting jobs go first, or ending a running one could start another
        // of the same key.
        for (TransferJob *job : lane->waiting + lane->running) {
            if (job->key() == key) {
                found = true;
                job->cancel();
            }
        }
    }
    if (found)
        LOG_INFO(QStringLiteral("cancel file task (%1, %2).").arg(key.first, key.second));
}

void CloudFileManager::cancelTransfer(CloudTransferId id)
{
    if (id == 0)
        return;
    for (Lane *lane : {&m_uploads, &m_downloads}) {
        for (TransferJob *job : lane->waiting + lane->running) {
            if (job->id() == id) {
                job->cancel();
                return;
            }
        }
    }
}

void CloudFileManager::onLackOfSpace(const QString &peer, const QString &description)
{
    // The own account is tested first, because the last branch takes every peer that is not a
    // group.
    if (peer == Xmpp::XmppManager::currentUsername())
        emit cloudDiskFull();
    else if (Xmpp::uploadTokenChatType(peer) == Xmpp::SchemaGroupChat)
        emit groupUploadFileError(description);
    else
        emit uploadFileError(description);
}
