#pragma once

#include "storage/cloudfilekey.h"
#include "xmpp/cloud/cloudfileresult.h"
#include "xmpp/cloud/securefile.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>

// What callers hand the cloud-file manager and what they get back.

struct CloudUploadRequest
{
    // The chat the file goes into (the signed-in user for the cloud notes
    // and the log archive): the token and the file ids are asked for it.
    QString peer;
    // The file to read, or, when empty, the bytes themselves.
    QString path;
    QByteArray bytes;
    // The name the store sees; the path's file name when empty.
    QString fileName;
    CloudFileKey key;
    int timeoutSeconds = 0;
    int retries = 0;
    // Set for a secure chat: the file goes up encrypted under this state.
    std::optional<SecureFileState> secure;
};

struct CloudDownloadRequest
{
    CloudFileKey key;
    // The object's name at the current store, or an address of a store
    // (beginning with "http"); the key's second text when empty.
    QString location;
    QString targetPath;
    int timeoutSeconds = 0;
    int retries = 0;
    // The size the message announces, checked for a plain file (0: unknown).
    qint64 expectedSize = 0;
    // The most bytes a plain file may come as, whatever it announces (0:
    // no bound but its size).
    qint64 mostBytes = 0;
    // Set for a secure chat's file: deciphered under this state.
    std::optional<SecureFileState> secure;
    // Keeps the file in the outcome's data instead of writing a target.
    bool intoMemory = false;
    // Bytes received so far and the whole size (0 while unknown), rising.
    std::function<void(qint64 done, qint64 total)> progress;
};

struct CloudTransferOutcome
{
    int result = CloudFileFailed;
    QString description;
    CloudFileKey key;
    // Uploads: the store's answer as it came, and the name the file is read
    // back under (bucket key or file id); downloads: the target path.
    QString response;
    QString objectKey;
    // Uploads of a secure file: the state with the cipher text's digest,
    // which the message body carries.
    std::optional<SecureFileState> secure;
    // Bytes that went to the store or to the target.
    qint64 bytes = 0;
    // A download into memory: the file.
    QByteArray data;
};

// Names a transfer for cancellation; 0 names none.
using CloudTransferId = quint64;

using CloudTransferCallback = std::function<void(const CloudTransferOutcome &outcome)>;

Q_DECLARE_METATYPE(CloudFileKey)
