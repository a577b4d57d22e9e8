/*
 * Drives one CloudDownloadRun to a save path and turns its callbacks into progress and failed
 * signals, with m_finished, m_done and the byte counts set before each signal so that slots read
 * the new state.
 */
#include "xmpp/cloud/normalcloudfileloader.h"

#include "xmpp/cloud/cloudfileresult.h"

#include <climits>

namespace {

constexpr int kLoaderTimeoutSeconds = 43200;
constexpr int kLoaderRetries = 3;

// Counts outside the range are pinned: 3000000000 becomes 2147483647 and -1 becomes 0.
qint32 clampedCount(qint64 bytes)
{
    return qint32(qBound<qint64>(0, bytes, INT_MAX));
}

}  // namespace

NormalCloudFileLoader::NormalCloudFileLoader(const CloudFileKey &key, const QString &targetPath, QObject *parent)
    : QObject(parent), m_key(key), m_targetPath(targetPath)
{
}

void NormalCloudFileLoader::start()
{
    m_download.cancel();
    m_finished = false;
    m_done = false;
    m_ready = 0;
    if (m_targetPath.isEmpty()) {
        m_finished = true;
        emit failed(this, false);
        return;
    }
    m_started = true;
    CloudDownloadRequest request;
    request.key = m_key;
    request.targetPath = m_targetPath;
    request.timeoutSeconds = kLoaderTimeoutSeconds;
    request.retries = kLoaderRetries;
    m_download.start(
        request,
        [this](qint64 done, qint64 total) {
            if (m_finished)
                return;
            m_ready = clampedCount(done);
            m_total = clampedCount(total);
            emit progress(this);
        },
        [this](const CloudTransferOutcome &outcome) {
            m_finished = true;
            if (outcome.result == CloudFileSucceeded) {
                m_done = true;
                m_ready = m_total = clampedCount(outcome.bytes);
                emit progress(this);
                return;
            }
            // m_ready was zeroed by start(), so this speaks for the present run alone.
            emit failed(this, m_ready > 0);
        });
}

void NormalCloudFileLoader::cancel()
{
    // The path is given only in the constructor, so after a cancel start() takes the empty-path
    // branch and fails.
    m_finished = true;
    m_download.cancel();
    m_targetPath.clear();
    emit progress(this);
}
