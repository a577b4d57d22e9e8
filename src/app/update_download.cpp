/*
 * Runs the platform's downloader on a worker thread and brings its results back to the update
 * check. The factory set by fillUpdateDownloader() makes an object that starts downloading in its
 * constructor. Its handlers are tied to context_, so they run on the thread that created the
 * object, not on the worker. A redirect ends the current downloader and thread and starts a new
 * pair, until the limit turns it into a failure.
 */
#include "app/update_download.h"

#include <QPointer>
#include <QThread>

#include "app/services.h"
#include "app/update_check.h"
#include "app/update_restart.h"
#include "core/logs.h"
#include "core/start_options.h"
#include "core/working_folder.h"
#include "platform/updates/update_key.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"

namespace App {
namespace {

const quint32 kOwnVersion = 20214;
// Redirects beyond this many are a loop.
const int kMaxRedirects = 5;

// One download and the redirects it hands on, each a fresh downloader on a
// fresh thread; the check owns it and deletes it when done or stopped.
class UpdateDownload : public UpdateDownloaderSeam {
public:
    UpdateDownload(const QString& url, UpdateCheck& check) : check_(check) { start(url); }
    ~UpdateDownload() override { end(); }

    qint64 readyBytes() const override { return downloader_ ? downloader_->readyBytes() : 0; }
    qint64 totalBytes() const override { return downloader_ ? downloader_->totalBytes() : 0; }

private:
    void start(const QString& url) {
        thread_ = new QThread;
        downloader_ = new Platform::UpdateDownloader(thread_, url, updateDownloadOptions());
        // end() lets go of the thread without waiting for it, so the thread object has to delete
        // itself once it has finished.
        QObject::connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
        // The check may delete this download from what it is told, so every
        // call into it is posted after the handler returns.
        QPointer<UpdateCheck> check(&check_);
        QObject::connect(downloader_, &Platform::UpdateDownloader::progress, &context_,
                         [check](qint64 ready, qint64 total) {
                             if (check) {
                                 check->downloadProgress(ready, total);
                             }
                         });
        QObject::connect(downloader_, &Platform::UpdateDownloader::ready, &context_,
                         [check](const Platform::UpdateManifest& manifest) {
                             // Stored before the check is told, so updateIsReady() is already true
                             // when listeners receive updateReady.
                             setReadyUpdate(manifest);
                             post(check, &UpdateCheck::downloadReady);
                         });
        QObject::connect(downloader_, &Platform::UpdateDownloader::failed, &context_,
                         [check] { post(check, &UpdateCheck::downloadFailed); });
        // Capturing this is possible because context_ is a member: the connection ends when the
        // object does.
        QObject::connect(downloader_, &Platform::UpdateDownloader::redirected, &context_,
                         [this](const QString& next) { redirect(next); });
        // Started last, so that no signal can come before its handler is connected.
        thread_->start();
    }

    static void post(const QPointer<UpdateCheck>& check, void (UpdateCheck::*call)()) {
        if (check) {
            // Queued even on the same thread, so the check can delete the download while none of
            // its handlers is on the stack. Qt drops the call if the check is gone by then.
            QMetaObject::invokeMethod(check.data(), call, Qt::QueuedConnection);
        }
    }

    void redirect(const QString& next) {
        // Must come before start(), which overwrites both pointers and would lose the old pair.
        end();
        // The count runs over the whole chain, as start() does not reset it: redirects one to five
        // are followed, the sixth makes it 6 and fails.
        if (++redirects_ > kMaxRedirects) {
            Logs::write("autoupdater", 0, QStringLiteral("Update Error: more than %1 redirects").arg(kMaxRedirects),
                        LogCategory::None, QString(), LogLevel::Error);
            post(&check_, &UpdateCheck::downloadFailed);
            return;
        }
        start(next);
    }

    // The downloader goes on its own thread, then the thread.
    void end() {
        if (downloader_) {
            // Signals emitted from here on no longer reach the handlers, though the downloader
            // lives until its thread handles the delete.
            downloader_->disconnect(&context_);
            // Queued before quit(), so the worker still carries out the delete while it winds
            // down.
            downloader_->deleteLater();
            downloader_ = nullptr;
        }
        if (thread_) {
            thread_->quit();
            thread_ = nullptr;
        }
    }

    UpdateCheck& check_;
    QObject context_;
    QThread* thread_ = nullptr;
    Platform::UpdateDownloader* downloader_ = nullptr;
    int redirects_ = 0;
};

}  // namespace

// Called for each new downloader, redirects included, so each one gets the access token and server
// of that moment. Installing uses the settings part too, which gives both steps the same folders,
// version and key.
Platform::UpdateDownloader::Options updateDownloadOptions() {
    Platform::UpdateDownloader::Options options;
    options.settings.workingFolder = workingFolder();
    options.settings.programFolder = startOptions().programFolder;
    options.settings.ownVersion = kOwnVersion;
    options.settings.publicKeyPem = Platform::updatePublicKey(startOptions().programFolder);
    options.settings.logError = [](const QString& line) {
        Logs::write("autoupdater", 0, line, LogCategory::None, QString(), LogLevel::Error);
    };
    options.accessToken = Xmpp::Session::accessToken();
    // instance() is dereferenced below without a check, so the object has to exist first.
    XmppServerInfo::ensureCreated();
    options.appServerHost = XmppServerInfo::instance()->appServerIp;
    options.appServerPort = XmppServerInfo::instance()->appServerPort;
    options.extraCaCertificates = VelkNetWork::trustedExtraCaCertificates();
    options.testMode = startOptions().testMode;
    return options;
}

// Until this has run, the check only logs an offered update.
void fillUpdateDownloader() {
    services().createUpdateDownloader = [](const QString& url, UpdateCheck& check) {
        return std::unique_ptr<UpdateDownloaderSeam>(new UpdateDownload(url, check));
    };
}

}  // namespace App
