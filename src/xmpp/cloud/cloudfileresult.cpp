/*
 * Turns a transfer's result code into a short English text, which conclude falls back on when a
 * transmitter gives no description of its own.
 */
#include "xmpp/cloud/cloudfileresult.h"

QString cloudFileResultText(int result)
{
    switch (result) {
    case CloudFileSucceeded: return QStringLiteral("succeeded");
    case CloudFileTargetUnavailable: return QStringLiteral("the target file cannot be written");
    case CloudFileCancelled: return QStringLiteral("cancelled");
    case CloudFileNoStore: return QStringLiteral("no object store for this address");
    case CloudFileTokenRefused: return QStringLiteral("the server gave no upload token");
    case CloudFileLackOfSpace: return QStringLiteral("no space left in the chat");
    case CloudFileStoreRefused: return QStringLiteral("the object store refused the request");
    case CloudFileRetriesSpent: return QStringLiteral("every attempt failed");
    case CloudFileCorrupted: return QStringLiteral("the file arrived damaged");
    case CloudFileSourceUnreadable: return QStringLiteral("the file cannot be read");
    case CloudFileBadChunkIds: return QStringLiteral("the chunk ids do not cover the file");
    // Covers CloudFileFailed and every number outside the enum. The parameter is an int, so a code
    // added to the enum also reads "failed" until it gets a case here.
    default: return QStringLiteral("failed");
    }
}
