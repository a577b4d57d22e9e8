/*
 * Fetches one web address into a file, with retries, and reports progress and the end. start
 * reserves the name with an empty file, then attempt opens a QSaveFile and sends a request whose
 * bytes onReadyRead writes; onFinished commits the file, calls attempt again or gives up. reply_
 * and file_ belong to the current attempt, while the held name and attemptsLeft_ span all of them.
 * cancel, also run by the destructor and at application quit, ends the download without a signal.
 */
#include "webbroswer/webfile_download.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>

#include "core/logs.h"
#include "platform/mark_downloaded.h"
#include "xmpp/net/velknetwork.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As the messenger's other file loads: half a day, three tries more.
const int kTransferTimeoutMs = 43200 * 1000;
const int kRetries = 3;

// One manager serves all downloads and is never deleted. It follows redirects itself, though not
// from https to http, so onFinished sees the status of the last answer.
QNetworkAccessManager& network() {
    static QNetworkAccessManager* manager = [] {
        auto* made = new QNetworkAccessManager;
        made->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return made;
    }();
    return *manager;
}

}  // namespace

WebFileDownload::WebFileDownload(const QUrl& url, const QString& savePath, QObject* parent)
    : QObject(parent), url_(url), savePath_(savePath), attemptsLeft_(kRetries + 1) {
    // The store outlives the event loop: a download still under way when
    // the messenger quits leaves neither its held name nor its partial
    // bytes behind.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &WebFileDownload::cancel);
    }
}

WebFileDownload::~WebFileDownload() {
    cancel();
}

bool WebFileDownload::isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

void WebFileDownload::start() {
    if (!isWebAddress(url_) || savePath_.isEmpty()) {
        failLater();
        return;
    }
    holdName();
    attempt();
}

void WebFileDownload::failLater() {
    releaseName();
    // Queued with this as context, so deleting the download drops the call; cancelled_ covers a
    // cancel made before it runs.
    QTimer::singleShot(0, this, [this] {
        if (!cancelled_) {
            emit failed();
        }
    });
}

void WebFileDownload::holdName() {
    // A file already there is one the user chose to replace in the dialog.
    const int held = ::open(QFile::encodeName(savePath_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Failing to hold the name does not stop the download; nameHeld_ stays false and releaseName
    // then removes nothing.
    if (held < 0) {
        return;
    }
    struct stat info = {};
    if (::fstat(held, &info) == 0) {
        nameHeld_ = true;
        heldDevice_ = quint64(info.st_dev);
        heldInode_ = quint64(info.st_ino);
    }
    ::close(held);
}

void WebFileDownload::releaseName() {
    if (!nameHeld_) {
        return;
    }
    nameHeld_ = false;
    const QByteArray path = QFile::encodeName(savePath_);
    // Unlinks only the very file holdName made, and only while empty: one that another program put
    // there, or wrote into, stays.
    struct stat info = {};
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0 &&
        quint64(info.st_dev) == heldDevice_ && quint64(info.st_ino) == heldInode_) {
        ::unlink(path.constData());
    }
}

void WebFileDownload::attempt() {
    // Counts down from 4: the first try leaves 3, and after the fourth the count is 0 and
    // onFinished stops.
    --attemptsLeft_;
    file_ = std::make_unique<QSaveFile>(savePath_);
    if (!file_->open(QIODevice::WriteOnly)) {
        LOG_CATEGORY(LogCategory::FileDownload, LogLevel::Warning,
                     QStringLiteral("web file: cannot write '%1': %2").arg(savePath_, file_->errorString()));
        file_.reset();
        failLater();
        return;
    }
    QNetworkRequest request(url_);
    request.setTransferTimeout(kTransferTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::SecureProtocols);
    tls.addCaCertificates(VelkNetWork::trustedExtraCaCertificates());
    request.setSslConfiguration(tls);
    reply_ = network().get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &WebFileDownload::onReadyRead);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (!cancelled_) {
            // The toolkit gives -1 for an unknown size, which goes out as 0.
            emit progress(received, qMax<qint64>(total, 0));
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &WebFileDownload::onFinished);
}

void WebFileDownload::onReadyRead() {
    if (reply_ && file_ && file_->write(reply_->readAll()) < 0) {
        // The abort ends the reply with OperationCanceledError, so a failed write is not tried
        // again.
        reply_->abort();
    }
}

void WebFileDownload::onFinished() {
    QNetworkReply* reply = reply_;
    if (!reply || cancelled_) {
        return;
    }
    reply->deleteLater();
    // Cleared before attempt can set the next reply; the local pointer stays usable, since
    // deleteLater waits for the event loop.
    reply_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300))) {
        // A failed write here needs no check of its own, as QSaveFile remembers it and commit then
        // returns false.
        file_->write(reply->readAll());
        if (file_->commit()) {
            file_.reset();
            // The whole file took the held name's place.
            nameHeld_ = false;
            psMarkDownloaded(savePath_, url_);
            emit finished(savePath_);
            return;
        }
    }
    LOG_CATEGORY(LogCategory::FileDownload, LogLevel::Warning,
                 QStringLiteral("web file: download failed (status %1, error %2, %3 tries left)")
                     .arg(status)
                     .arg(int(reply->error()))
                     .arg(attemptsLeft_));
    file_.reset();  // nothing is left at the save path
    // Only network faults are tried again; an answer the server gave is
    // final.
    if (attemptsLeft_ > 0 && status == 0 && reply->error() != QNetworkReply::OperationCanceledError) {
        attempt();
        return;
    }
    // Given back before the signal, so a receiver finds the name free.
    releaseName();
    emit failed();
}

void WebFileDownload::cancel() {
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    if (reply_) {
        // Disconnected first, or abort's finished signal would reach onFinished.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    if (file_) {
        file_->cancelWriting();
        file_.reset();
    }
    releaseName();
}
