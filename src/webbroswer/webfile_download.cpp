#include "webbroswer/webfile_download.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>

#include "core/logs.h"
#include "platform/mark_downloaded.h"
#include "xmpp/net/velknetwork.h"

namespace {

// As the messenger's other file loads: half a day, three tries more.
const int kTransferTimeoutMs = 43200 * 1000;
const int kRetries = 3;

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
    attempt();
}

void WebFileDownload::failLater() {
    QTimer::singleShot(0, this, [this] {
        if (!cancelled_) {
            emit failed();
        }
    });
}

void WebFileDownload::attempt() {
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
            emit progress(received, qMax<qint64>(total, 0));
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &WebFileDownload::onFinished);
}

void WebFileDownload::onReadyRead() {
    if (reply_ && file_ && file_->write(reply_->readAll()) < 0) {
        reply_->abort();
    }
}

void WebFileDownload::onFinished() {
    QNetworkReply* reply = reply_;
    if (!reply || cancelled_) {
        return;
    }
    reply->deleteLater();
    reply_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300))) {
        file_->write(reply->readAll());
        if (file_->commit()) {
            file_.reset();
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
    emit failed();
}

void WebFileDownload::cancel() {
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    if (file_) {
        file_->cancelWriting();
        file_.reset();
    }
}
