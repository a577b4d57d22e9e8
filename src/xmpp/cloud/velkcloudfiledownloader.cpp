/*
 * Turns a record's key, size and encryption head into a download request, runs it through a
 * CloudDownloadRun and reports the outcome as Qt signals. Both downloaders build the request with
 * the same function and differ in the signals and the state they offer. Each start cancels the
 * previous run and resets the state first, so one object can be started again after a failure.
 */
#include "xmpp/cloud/velkcloudfiledownloader.h"

#include "core/logs.h"
#include "xmpp/cloud/cloudfilemanager.h"

#include <QFileInfo>

namespace {

// Twelve hours, which in milliseconds still fits the int that the transfer jobs use.
constexpr int kMediaTimeoutSeconds = 43200;
constexpr int kMediaRetries = 3;

}  // namespace

// The request is filled in even when the head does not read, so callers must test the result
// before starting it.
bool mediaDownloadRequest(const CloudFileKey &key, const QString &targetPath, bool encrypted,
                          const QString &encryptHead, qint64 size, CloudDownloadRequest *request)
{
    bool headReads = true;
    request->key = key;
    request->targetPath = targetPath;
    request->timeoutSeconds = kMediaTimeoutSeconds;
    request->retries = kMediaRetries;
    request->secure = secureStateOfHead(encrypted, encryptHead, size, &headReads);
    // Only a plain file arrives with exactly the announced size. For a secure one the size goes
    // into the secure state and expectedSize stays 0; a negative size counts as unknown.
    if (!encrypted)
        request->expectedSize = size > 0 ? size : 0;
    return headReads;
}

VelkCloudFileDownloader::VelkCloudFileDownloader(const CloudFileKey &key, qint64 size, bool encrypted,
                                                 const QString &encryptHead, const QString &locationTag,
                                                 const QString &targetPath, bool final, QObject *parent)
    : QObject(parent), m_key(key), m_size(size), m_encrypted(encrypted), m_encryptHead(encryptHead),
      m_locationTag(locationTag), m_targetPath(targetPath), m_final(final)
{
    // Lets the result type of the failed signal travel through queued connections.
    qRegisterMetaType<CloudFileResult>();
}

QString VelkCloudFileDownloader::fileName() const
{
    return QFileInfo(m_targetPath).fileName();
}

void VelkCloudFileDownloader::start()
{
    m_download.cancel();
    m_done = false;
    m_ready = 0;
    // The announced size serves as the total until the transfer reports one above 0.
    m_total = m_size;
    CloudDownloadRequest request;
    if (!mediaDownloadRequest(m_key, m_targetPath, m_encrypted, m_encryptHead, m_size, &request)) {
        LOG_WARNING(QStringLiteral("file %1: the encryption head does not read").arg(m_key.first));
        // The false says that no bytes had arrived, as nothing was requested.
        emit failed(this, false, CloudFileCorrupted);
        return;
    }
    m_started = true;
    m_download.start(
        request,
        [this](qint64 done, qint64 total) {
            m_ready = done;
            if (total > 0)
                m_total = total;
            emit progress(this);
        },
        [this](const CloudTransferOutcome &outcome) {
            if (outcome.result == CloudFileSucceeded) {
                // Set before the signal: there is no separate success signal, so a listener learns
                // of the end by finding done() true in this last progress. Both counters take the
                // real byte count, which also corrects a wrong announced size.
                m_done = true;
                m_ready = m_total = outcome.bytes;
                emit progress(this);
                return;
            }
            // The flag tells whether this run had received any bytes before it failed.
            emit failed(this, m_ready > 0, CloudFileResult(outcome.result));
        });
}

void VelkCloudFileDownloader::cancel()
{
    // The manager's download leaves nothing at the target when stopped.
    m_download.cancel();
}

AudioFileDownloder::AudioFileDownloder(const CloudFileKey &key, const QString &targetPath, bool encrypted,
                                       const QString &encryptHead, qint64 size, QObject *parent)
    : QObject(parent), m_key(key), m_targetPath(targetPath), m_encrypted(encrypted), m_encryptHead(encryptHead),
      m_size(size)
{
}

void AudioFileDownloder::start()
{
    m_download.cancel();
    m_done = false;
    CloudDownloadRequest request;
    if (!mediaDownloadRequest(m_key, m_targetPath, m_encrypted, m_encryptHead, m_size, &request)) {
        // An unreadable head and a failed transfer give the same signal, which carries no reason.
        emit audioDownloadFailed(m_key.first);
        return;
    }
    m_download.start(
        request,
        [this](qint64 done, qint64 total) {
            emit audioDownloadProgress(m_key.first, quint64(done), quint64(total > 0 ? total : m_size));
        },
        [this](const CloudTransferOutcome &outcome) {
            if (outcome.result == CloudFileSucceeded) {
                // Set before the signal, so that filePath() already returns the target inside the
                // connected slot.
                m_done = true;
                emit audioDownloadSucceed(m_key.first);
                return;
            }
            emit audioDownloadFailed(m_key.first);
        });
}

void AudioFileDownloder::cancel()
{
    m_download.cancel();
}
