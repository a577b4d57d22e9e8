/*
 * Ties one download at a time to its owner. The callbacks hold a weak pointer to the run's
 * generation, so once that is dropped by cancel or a new start, late progress and outcomes are
 * ignored.
 */
#include "xmpp/cloud/downloadrun.h"

#include "xmpp/cloud/cloudfilemanager.h"

void CloudDownloadRun::start(CloudDownloadRequest request, std::function<void(qint64, qint64)> progress,
                             CloudTransferCallback done)
{
    cancel();
    auto generation = std::make_shared<int>(0);
    m_generation = generation;
    const std::weak_ptr<int> alive = generation;
    request.progress = [alive, progress](qint64 bytes, qint64 total) {
        if (!alive.expired() && progress)
            progress(bytes, total);
    };
    const CloudTransferId id =
        CloudFileManager::instance()->download(request, [this, alive, done](const CloudTransferOutcome &outcome) {
            if (alive.expired())
                return;
            m_id = 0;
            // Cleared before done is called, so that done may start the next download on this same
            // object.
            m_generation.reset();
            if (done)
                done(outcome);
        });
    // A request refused at once has ended before the call returned.
    m_id = m_generation == generation ? id : 0;
}

void CloudDownloadRun::cancel()
{
    // Dropped before the transfer is cancelled, so its cancelled outcome does not reach the owner.
    m_generation.reset();
    const CloudTransferId id = m_id;
    m_id = 0;
    CloudFileManager::instance()->cancelTransfer(id);
}

std::optional<SecureFileState> secureStateOfHead(bool encrypted, const QString &encryptHead, qint64 plainSize,
                                                 bool *ok)
{
    *ok = true;
    if (!encrypted)
        return std::nullopt;
    SecureFileState secure;
    secure.plainSize = plainSize > 0 ? plainSize : 0;
    *ok = secure.state.fromJson(encryptHead);
    // Returned even when the head did not read; the caller must look at ok first.
    return secure;
}
