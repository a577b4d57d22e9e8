#pragma once

#include <QMetaType>
#include <QString>

// How a transfer ended. Callers test 0 (success) and 2 (the download could
// not start at its target path); the rest tell the log and the user why.
enum CloudFileResult : int {
    CloudFileSucceeded = 0,
    CloudFileFailed = 1,
    CloudFileTargetUnavailable = 2,
    CloudFileCancelled = 3,
    // No store is configured, or the address is not one of its own.
    CloudFileNoStore = 4,
    // The server gave no token or no file ids.
    CloudFileTokenRefused = 5,
    CloudFileLackOfSpace = 6,
    // The store refused the request for good (a 4xx other than 401, 408, 429).
    CloudFileStoreRefused = 7,
    // Cuts, stalls or server errors on every attempt.
    CloudFileRetriesSpent = 8,
    // The bytes that arrived are not the file: wrong length, failed MAC.
    CloudFileCorrupted = 9,
    CloudFileSourceUnreadable = 10,
    // The server's chunk ids do not cover the file.
    CloudFileBadChunkIds = 11,
};

// A short English description for logs and result handlers.
QString cloudFileResultText(int result);

Q_DECLARE_METATYPE(CloudFileResult)
