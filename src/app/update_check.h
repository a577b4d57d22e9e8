#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "core/single_timer.h"

namespace App {

class UpdateDownloaderSeam;

// Asks the organisation's application server every eight to sixteen hours
// whether a newer messenger exists, after server discovery and each login,
// and when the about box or the settings page ask. GUI thread.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    // The server-corrected clock and the random part of the delay, both
    // replaceable for tests.
    struct Clock {
        std::function<qint32()> now;
        std::function<int()> random;
    };
    explicit UpdateCheck(Clock clock = Clock(), QObject* parent = nullptr);
    ~UpdateCheck() override;

    // forceWait: a waiting interrupted download does not make the request go
    // out early; forceCheck: send now even when the next check is not due.
    void start(bool forceWait = false, bool forceCheck = false);
    // Stops a check in flight and a download.
    void stop();

    qint64 readyBytes() const;
    qint64 totalBytes() const;
    QString releaseNotes() const { return releaseNotes_; }
    // The next check, when one is scheduled.
    const SingleTimer& timer() const { return timer_; }

    // For the update downloader (App::services().createUpdateDownloader);
    // without one an offered update is logged and not fetched.
    void downloadProgress(qint64 ready, qint64 total);
    void downloadReady();
    void downloadFailed();

signals:
    void updateChecking();
    void updateLatest();
    void updateDownloading(qint64 ready, qint64 total);
    void updateReady();
    void updateFailed();

private:
    // Seconds until the next check is due.
    qint64 secondsToWait() const;
    bool interruptedDownloadWaits() const;
    void send();
    void gotCurrent(const QByteArray& body);
    void failedCurrent(const QString& error);
    void startDownload(const QString& url);
    // Whatever the outcome, the next check is counted from now.
    void checked();
    void onUpdateReady();
    void onUpdateFailed();

    Clock clock_;
    SingleTimer timer_;
    qint64 pendingRequest_ = 0;
    quint64 requestSerial_ = 0;
    std::unique_ptr<UpdateDownloaderSeam> downloader_;
    // A ready update keeps further checks off for this run.
    bool doneForThisRun_ = false;
    QString releaseNotes_;
};

}  // namespace App
