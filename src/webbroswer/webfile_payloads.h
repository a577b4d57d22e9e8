#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The payloads of the link's "webfile" records: requests decoded from the
// browser program, replies built for it. Request payloads are either one
// bare UTF-8 text (cut at its first NUL) or a UTF-8 JSON object whose
// members read as empty texts when missing or not strings; replies are
// compact JSON objects that copy the request id into "key". Pure; any
// thread.
namespace WebFilePayloads {

struct Request {
    enum class Kind {
        Unknown,
        GetFileList,
        GetDownloadOffset,
        OpenFileFolder,
        StartDownload,
        RestartDownload,
        RemoveHistory,
        RemoveAllHistory,
    };
    Kind kind = Kind::Unknown;
    QString key;  // the request id (empty for "openFileFolder")
    QString url;
    QString name;
    QString fileKey;
    QStringList fileList;
};

// name is the record's name, payload its decoded value bytes.
Request decodeRequest(const QByteArray& name, const QByteArray& payload);

// {"key", "data": the array in entries, or [] when entries is no JSON array}.
QByteArray entriesReply(const QString& key, const QByteArray& entries);
// {"key", "info"}.
QByteArray infoReply(const QString& key, const QString& info);
// {"key", "fileKey"}.
QByteArray fileKeyReply(const QString& key, const QString& fileKey);
// {"key"}.
QByteArray keyReply(const QString& key);

}  // namespace WebFilePayloads
