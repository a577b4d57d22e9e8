#pragma once

#include <QFile>
#include <QList>
#include <QMutex>
#include <QNetworkReply>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include "platform/updates/update_package.h"
#include "platform/updates/update_settings.h"

class QNetworkAccessManager;
class QThread;

namespace Platform {

// Fetches one update package into "kupdates/" on a thread of its own and
// unpacks it there (or unpacks a local package in test mode). Reports only
// through its signals, which reach the GUI thread queued. Made on the GUI
// thread; lives, works and is deleted on the download thread.
class UpdateDownloader : public QObject {
    Q_OBJECT

public:
    struct Options {
        UpdateSettings settings;
        // Sent as "X-Access-Token" only over https to the application
        // server's host and port.
        QString accessToken;
        QString appServerHost;
        quint16 appServerPort = 0;
        // Trusted besides the system's authorities; verification stays on.
        QList<QSslCertificate> extraCaCertificates;
        bool testMode = false;
    };

    // Prepares the output file (removing every other plain file of
    // "kupdates/", so nothing of an earlier download survives) and moves to
    // the thread; starts when the thread does.
    UpdateDownloader(QThread* thread, const QString& url, const Options& options);
    ~UpdateDownloader() override;

    // In test mode: unpack this file instead of downloading. Before the
    // thread starts.
    void setLocalPackage(const QString& path);

    // Any thread.
    qint64 readyBytes() const;
    qint64 totalBytes() const;
    QString outputPath() const { return outputFile_.fileName(); }

signals:
    // total: -1 while the server named no length.
    void progress(qint64 ready, qint64 total);
    void ready(const Platform::UpdateManifest& manifest);
    void failed();
    // A 301 or 302: this downloader has stopped; a new one fetches the URL.
    void redirected(const QString& url);

private:
    void start();
    void sendRequest();
    void onMetaData();
    void onReadyRead();
    void onProgress(qint64 got, qint64 total);
    void onFinished();
    void unpack();
    // Stops listening to the reply and lets it go.
    void dropReply();
    // clear: the update folder goes too.
    void fail(const QString& line, bool clear);
    void setCounts(qint64 received, qint64 total);
    int status() const;

    const QString fileUrl_;
    const Options options_;
    QNetworkAccessManager* network_;
    QNetworkReply* currentReply_ = nullptr;
    mutable QMutex counterLock_;
    qint64 receivedBytes_ = 0;
    qint64 totalBytes_ = -1;
    QFile outputFile_;
    QString localPackage_;
};

}  // namespace Platform
