#pragma once

#include "xmpp/cloud/transferrequests.h"

#include <memory>

// One loader's download through the cloud-file manager: a new start first
// cancels the one under way, and nothing of a cancelled or abandoned run
// reaches its callbacks (the loader may be gone by then).
class CloudDownloadRun
{
public:
    CloudDownloadRun() = default;
    ~CloudDownloadRun() { cancel(); }
    CloudDownloadRun(const CloudDownloadRun &) = delete;
    CloudDownloadRun &operator=(const CloudDownloadRun &) = delete;

    void start(CloudDownloadRequest request, std::function<void(qint64 done, qint64 total)> progress,
               CloudTransferCallback done);
    void cancel();
    bool running() const { return m_id != 0; }

private:
    CloudTransferId m_id = 0;
    std::shared_ptr<int> m_generation;
};

// The key state of a secure file from its message's encryption head (the
// state as JSON); nullopt for a plain file. A secure file whose head does
// not read gives ok false.
std::optional<SecureFileState> secureStateOfHead(bool encrypted, const QString &encryptHead, qint64 plainSize,
                                                 bool *ok);
