#pragma once

#include <QByteArray>
#include <QString>

// One entry of the web-file history: a file a page asked for, its address,
// times, size, status and where it was saved.
class WebFileItem {
public:
    // A new entry: both times now, everything else empty, status 0.
    explicit WebFileItem(const QString& key);

    // The stored form: compact JSON with exactly "name", "createTime",
    // "updateTime", "url", "savedPath", "fileSize" and "status".
    QByteArray toStoredJson() const;
    // Overwrites the stored members from such bytes: texts not there (or no
    // strings) become empty, numbers 0; bytes that do not parse give empty
    // texts and zeros.
    void fromStoredJson(const QByteArray& bytes);

    // The forms the browser program gets, appended as compact JSON objects:
    // a list entry (every member) and a progress entry ("key", "fileSize",
    // "downloadOffset", "status", "fileExists").
    void appendListEntry(QByteArray& out) const { appendEntry(out, true); }
    void appendProgressEntry(QByteArray& out) const { appendEntry(out, false); }

    // Whether the saved file is there.
    bool fileExists() const;

    const QString key;  // 32 lowercase hexadecimal digits
    QString name;
    qint64 createTime;  // ms since the epoch
    qint64 updateTime;
    QString url;
    QString savedPath;
    qint64 fileSize = 0;
    int status = 0;  // BrowserLink::DownloadStatus
    qint64 downloadOffset = 0;  // in memory only

private:
    void appendEntry(QByteArray& out, bool listed) const;
};
