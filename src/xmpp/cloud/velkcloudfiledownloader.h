#pragma once

#include "storage/cloudfilekey.h"
#include "xmpp/cloud/cloudfileresult.h"
#include "xmpp/cloud/downloadrun.h"

#include <QObject>

// The download of a video, a document or a cloud picture into its target
// path, deciphered for a secure chat. Never deleted inside its own
// signals. GUI thread.
class VelkCloudFileDownloader : public QObject
{
    Q_OBJECT

public:
    // The location tag and the final flag are kept for the callers; every
    // tag downloads alike.
    VelkCloudFileDownloader(const CloudFileKey &key, qint64 size, bool encrypted, const QString &encryptHead,
                            const QString &locationTag, const QString &targetPath, bool final,
                            QObject *parent = nullptr);

    // The record id.
    QString objectId() const { return m_key.first; }
    QString fileName() const;
    CloudFileKey cloudKey() const { return m_key; }
    QString locationTag() const { return m_locationTag; }
    QString targetPath() const { return m_targetPath; }
    bool isFinal() const { return m_final; }

    // Starts (again, cancelling a run under way).
    void start();
    // Stops it; nothing stays at the target.
    void cancel();

    bool done() const { return m_done; }
    bool started() const { return m_started; }
    qint64 readyBytes() const { return m_ready; }
    qint64 totalBytes() const { return m_total; }
    QString filePath() const { return m_done ? m_targetPath : QString(); }

signals:
    void progress(VelkCloudFileDownloader *loader);
    void failed(VelkCloudFileDownloader *loader, bool started, CloudFileResult result);

private:
    CloudFileKey m_key;
    qint64 m_size;
    bool m_encrypted;
    QString m_encryptHead;
    QString m_locationTag;
    QString m_targetPath;
    bool m_final;
    bool m_started = false;
    bool m_done = false;
    qint64 m_ready = 0;
    qint64 m_total = 0;
    CloudDownloadRun m_download;
};

// A voice message's download: the same under the audio row's names.
class AudioFileDownloder : public QObject
{
    Q_OBJECT

public:
    AudioFileDownloder(const CloudFileKey &key, const QString &targetPath, bool encrypted, const QString &encryptHead,
                       qint64 size, QObject *parent = nullptr);

    void start();
    void cancel();
    QString filePath() const { return m_done ? m_targetPath : QString(); }
    bool done() const { return m_done; }

signals:
    // Each carries the record id.
    void audioDownloadSucceed(const QString &id);
    void audioDownloadProgress(const QString &id, quint64 done, quint64 total);
    void audioDownloadFailed(const QString &id);

private:
    CloudFileKey m_key;
    QString m_targetPath;
    bool m_encrypted;
    QString m_encryptHead;
    qint64 m_size;
    bool m_done = false;
    CloudDownloadRun m_download;
};

// The request both downloaders make: 43200 s, 3 retries, the secure state
// of the head. False when the head of a secure file does not read.
bool mediaDownloadRequest(const CloudFileKey &key, const QString &targetPath, bool encrypted,
                          const QString &encryptHead, qint64 size, CloudDownloadRequest *request);
