#pragma once

#include "storage/cloudfilecallback.h"
#include "xmpp/cloud/transferrequests.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class TaskQueue;

namespace cloudFile {
class TransferJob;
}

// The process's file transfers to and from the object store: uploads and
// downloads run in the background, at most ten of each at once and the rest
// waiting in order, each named by its key, with progress and cancellation.
// The file work runs on two task queues (one for each direction) that stop
// after ten idle seconds; everything is reported on the thread that made
// the manager (the GUI thread).
class CloudFileManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMostRunning = 10;
    static constexpr int kQueueIdleMs = 10000;

    // Made on first use.
    static CloudFileManager *instance();

    // A fresh network access object without proxy for the transfers.
    void init();
    // Drops the network access object and every transfer, reporting nothing.
    void clear();

    // Uploads the file as the user (whose chat it goes into) and hands the
    // store's answer to the handler. False, with a log line, for an empty
    // path or a time-out of 0 with retries. The two options are kept for the
    // callers' sake and change nothing.
    bool uploadFilePath(const QString &user, const QString &path, int option, const QString &textOption,
                        int timeoutSeconds, int retries, const CloudFileKey &key, const FileResultHandlerPtr &handler);
    // The callback runs once with the outcome (also when cancelled).
    CloudTransferId upload(const CloudUploadRequest &request, const CloudTransferCallback &callback);

    // Fetches the key's location (its second text) into the target path;
    // the handler's response is the target path.
    bool downloadFile(const CloudFileKey &key, const QString &targetPath, int timeoutSeconds, int retries,
                      const FileResultHandlerPtr &handler);
    CloudTransferId download(const CloudDownloadRequest &request, const CloudTransferCallback &callback);

    // Stops the running or waiting transfers of the key; they report
    // cancelled. Nothing when there is none.
    void cancel(const CloudFileKey &key);
    void cancel(const QString &id, const QString &key) { cancel(CloudFileKey{id, key}); }
    // Stops one transfer; nothing when it ended already.
    void cancelTransfer(CloudTransferId id);

    int runningUploads() const { return m_uploads.running.size(); }
    int waitingUploads() const { return m_uploads.waiting.size(); }
    int runningDownloads() const { return m_downloads.running.size(); }
    int waitingDownloads() const { return m_downloads.waiting.size(); }

signals:
    // Bytes of an upload gone up so far (at most 2^31 - 1 told).
    void onProgress(const CloudFileKey &key, int done);
    void downloadProgress(const CloudFileKey &key, qint64 done, qint64 total);
    // The server refused a file for want of space: in the cloud notes, in
    // a one-to-one chat, in a group chat.
    void cloudDiskFull();
    void uploadFileError(const QString &description);
    void groupUploadFileError(const QString &description);
    // A cloud picture arrived (the main window repaints).
    void imageLoaded();

private:
    struct Lane
    {
        QList<cloudFile::TransferJob *> waiting;
        QList<cloudFile::TransferJob *> running;
        TaskQueue *queue = nullptr;
    };

    CloudFileManager();
    void ensureStarted();
    CloudTransferId enqueue(Lane &lane, cloudFile::TransferJob *job, const CloudTransferCallback &callback);
    void pump(Lane &lane);
    void onLackOfSpace(const QString &peer, const QString &description);
    static CloudTransferCallback handlerCallback(const FileResultHandlerPtr &handler);

    QPointer<QNetworkAccessManager> m_network;
    Lane m_uploads;
    Lane m_downloads;
    CloudTransferId m_lastId = 0;
};
