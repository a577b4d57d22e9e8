#pragma once

#include "../session/org_session.h"

#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/cloud/cloudstoresettings.h"

#include <QTemporaryDir>

#include <optional>

// The session signed in as u1001 against the local organisation server and
// its two object stores, the cloud-file manager pointed at them with short
// stall limits and retry waits.
class CloudFiles : public OrgSession
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Points the settings at one of the server's stores.
    void useStore(cloudFile::StoreKind kind);
    // A fault of the stores (see devserver/tarno/stores/faults.py).
    bool storeFault(const QString &store, const QString &method, const QString &kind, int bytes = 0, int ms = 0,
                    int status = 500, int count = 1);

    // Runs one transfer to its end (bounded).
    std::optional<CloudTransferOutcome> upload(const CloudUploadRequest &request);
    std::optional<CloudTransferOutcome> download(const CloudDownloadRequest &request);
    CloudUploadRequest uploadOf(const QByteArray &bytes, const QString &peer = QStringLiteral("u1002"));
    CloudDownloadRequest downloadOf(const CloudTransferOutcome &uploaded, const QString &name);
    // The file's bytes; empty when missing.
    static QByteArray readFile(const QString &path);
    // Entries of the scratch folder (a failed download leaves none).
    QStringList scratchEntries() const;

    CloudFileManager *files = nullptr;
    QTemporaryDir scratch;
};

// Bytes that show a shifted or dropped piece.
QByteArray patternBytes(int size, int seed = 1);
