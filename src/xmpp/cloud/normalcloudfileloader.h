#pragma once

#include "storage/cloudfilekey.h"
#include "xmpp/cloud/downloadrun.h"

#include <QObject>

// The download of one attachment (or a file of the browser's web file
// store) to a save path. Never deleted inside its own signals. GUI thread.
class NormalCloudFileLoader : public QObject
{
    Q_OBJECT

public:
    // The key is (record id, location): an object name or a store address.
    NormalCloudFileLoader(const CloudFileKey &key, const QString &targetPath, QObject *parent = nullptr);

    QString id() const { return m_key.first; }
    QString location() const { return m_key.second; }
    CloudFileKey cloudKey() const { return m_key; }

    // Fails at once (failed from inside the call) without a target path.
    void start();
    // Stops it: finished, the save path forgotten, progress told once more.
    void cancel();
    void stop() { cancel(); }

    bool finished() const { return m_finished; }
    bool started() const { return m_started; }
    bool done() const { return m_done; }
    qint32 readyBytes() const { return m_ready; }
    qint32 totalBytes() const { return m_total; }
    // The file written, once done.
    QString filePath() const { return m_done ? m_targetPath : QString(); }

signals:
    // After each step, and once more with finished set when it completed
    // (the file is then at the save path) or was cancelled.
    void progress(NormalCloudFileLoader *loader);
    // With finished set; received tells whether any bytes had arrived.
    void failed(NormalCloudFileLoader *loader, bool received);

private:
    CloudFileKey m_key;
    QString m_targetPath;
    bool m_finished = false;
    bool m_started = false;
    bool m_done = false;
    qint32 m_ready = 0;
    qint32 m_total = 0;
    CloudDownloadRun m_download;
};
