#pragma once

#include "xmpp/cloud/transferrequests.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QSaveFile;
class TaskQueue;

namespace cloudFile {

class CloudFileTransmitter;
class RetryingRequest;
class TargetPlacement;

// One transfer the manager runs: it ends exactly once with done, also when
// cancelled. Lives on the manager's thread; the queue does the file work.
class TransferJob : public QObject
{
    Q_OBJECT

public:
    TransferJob(QNetworkAccessManager *network, TaskQueue *queue, QObject *parent)
        : QObject(parent), m_network(network), m_queue(queue)
    {
    }

    virtual CloudFileKey key() const = 0;
    CloudTransferId id() const { return m_id; }
    void setId(CloudTransferId id) { m_id = id; }
    virtual void start() = 0;
    virtual void cancel() = 0;

signals:
    // Bytes moved so far, never less than reported before (a retry starts
    // again from byte 0 without going back).
    void progress(qint64 done, qint64 total);
    void done(cloudFile::TransferJob *job, const CloudTransferOutcome &outcome);
    void lackOfSpace(const QString &peer, const QString &description);

protected:
    void report(qint64 done, qint64 total);
    void complete(CloudTransferOutcome outcome);

    QNetworkAccessManager *m_network;
    TaskQueue *m_queue;
    void *m_task = nullptr;
    bool m_completed = false;

private:
    qint64 m_reported = -1;
    CloudTransferId m_id = 0;
};

class UploadJob : public TransferJob
{
    Q_OBJECT

public:
    UploadJob(CloudUploadRequest request, QNetworkAccessManager *network, TaskQueue *queue, QObject *parent);
    ~UploadJob() override;

    CloudFileKey key() const override { return m_request.key; }
    void start() override;
    void cancel() override;

private:
    void transmit(const QByteArray &data);

    CloudUploadRequest m_request;
    QPointer<CloudFileTransmitter> m_transmitter;
    std::optional<SecureFileState> m_secure;
};

class DownloadJob : public TransferJob
{
    Q_OBJECT

public:
    DownloadJob(CloudDownloadRequest request, QNetworkAccessManager *network, TaskQueue *queue, QObject *parent);
    ~DownloadJob() override;

    CloudFileKey key() const override { return m_request.key; }
    void start() override;
    void cancel() override;

private:
    void fail(int result, const QString &description);
    void abandon();

    CloudDownloadRequest m_request;
    QPointer<RetryingRequest> m_http;
    // A plain file goes straight into this file beside the target; a
    // secure one is collected and deciphered on the queue.
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_collected;
    bool m_longerThanTheFile = false;
    // Shared with the queue's write of a secure file, which may still be
    // running, or done and not yet handled, when the job is cancelled or
    // destroyed.
    std::shared_ptr<TargetPlacement> m_placement;
};

}  // namespace cloudFile
