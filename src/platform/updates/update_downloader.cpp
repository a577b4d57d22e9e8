/*
 * Fetches one package over HTTP into a file in the updates folder and passes the finished file to
 * unpackUpdatePackage. The thread's started signal enters start(), which unpacks a local package
 * or sends the request; from then on the reply's signals drive the work until ready, failed or
 * redirected is emitted. currentReply_ doubles as the running state: dropReply() nulls it, so code
 * that calls something able to fail() must look at it again before using it. The byte counters are
 * read from other threads and are therefore reached through counterLock_.
 */
#include "platform/updates/update_downloader.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QThread>

#include "platform/updates/update_download_rules.h"
#include "platform/updates/update_folder.h"

namespace Platform {

UpdateDownloader::UpdateDownloader(QThread* thread, const QString& url, const Options& options)
    : fileUrl_(url), options_(options), network_(new QNetworkAccessManager(this)) {
    // Signals that cross threads are queued, and Qt can queue an argument only if its type is
    // registered under the name used in the signal.
    qRegisterMetaType<Platform::UpdateManifest>("Platform::UpdateManifest");
    // Set explicitly, so an application-wide proxy does not apply to this manager.
    network_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // network_ is a child of this object and moves along with it; without that parent it would
    // stay on the constructing thread.
    moveToThread(thread);
    connect(thread, &QThread::started, this, &UpdateDownloader::start);

    QString name = updateDownloadFileName(url);
    if (name.isEmpty()) {
        // Without a usable name in the URL a random number from 0 to 2^30 - 1 makes one up.
        name = QStringLiteral("kupdate-%1").arg(QRandomGenerator::global()->bounded(1 << 30));
    }
    const QString folder = options_.settings.updatesFolder() + QLatin1Char('/');
    const QString target = folder + name;
    QDir dir(folder);
    if (dir.exists()) {
        const QFileInfoList files = dir.entryInfoList(QDir::Files);
        for (const QFileInfo& file : files) {
            // Both sides are made absolute, as the same file could otherwise be spelled in two
            // ways. The target itself is left to the removal below.
            if (file.absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
                QFile::remove(file.absoluteFilePath());
            }
        }
    } else {
        dir.mkpath(folder);
    }
    outputFile_.setFileName(target);
    // onReadyRead opens with NewOnly, which fails on an existing file, so a leftover of the same
    // name has to go first.
    if (outputFile_.exists()) {
        outputFile_.remove();
    }
}

UpdateDownloader::~UpdateDownloader() {
    // The reply is a child of network_; deleting it here takes it out of its parent, so it is not
    // deleted a second time.
    delete currentReply_;
}

void UpdateDownloader::setLocalPackage(const QString& path) {
    localPackage_ = path;
}

qint64 UpdateDownloader::readyBytes() const {
    // Each getter locks on its own, so two calls in a row may see numbers from either side of a
    // setCounts().
    QMutexLocker lock(&counterLock_);
    return receivedBytes_;
}

qint64 UpdateDownloader::totalBytes() const {
    QMutexLocker lock(&counterLock_);
    return totalBytes_;
}

void UpdateDownloader::setCounts(qint64 received, qint64 total) {
    QMutexLocker lock(&counterLock_);
    receivedBytes_ = received;
    totalBytes_ = total;
}

void UpdateDownloader::start() {
    // If any of the three conditions fails, a missing local file included, the normal download
    // runs.
    if (options_.testMode && !localPackage_.isEmpty() && QFileInfo::exists(localPackage_)) {
        // unpack() reads the package from outputFile_'s name, so renaming is all it takes. The
        // local package is then treated like a downloaded one and is removed after a successful
        // unpack.
        outputFile_.setFileName(localPackage_);
        unpack();
        return;
    }
    sendRequest();
}

void UpdateDownloader::sendRequest() {
    const QUrl url(fileUrl_);
    QNetworkRequest request(url);
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::SecureProtocols);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!options_.extraCaCertificates.isEmpty()) {
            // setCaCertificates replaces the whole list, so the extra ones are appended to those
            // already there.
            tls.setCaCertificates(tls.caCertificates() + options_.extraCaCertificates);
        }
        request.setSslConfiguration(tls);
    }
    if (!options_.accessToken.isEmpty() &&
        mayCarryAccessToken(url, options_.appServerHost, options_.appServerPort)) {
        request.setRawHeader("X-Access-Token", options_.accessToken.toUtf8());
    }
    // Redirects come back to onMetaData instead of being followed, so the token header cannot
    // travel on to another host with this request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    dropReply();
    currentReply_ = network_->get(request);
    connect(currentReply_, &QNetworkReply::metaDataChanged, this, &UpdateDownloader::onMetaData);
    connect(currentReply_, &QNetworkReply::readyRead, this, &UpdateDownloader::onReadyRead);
    connect(currentReply_, &QNetworkReply::downloadProgress, this, &UpdateDownloader::onProgress);
    connect(currentReply_, &QNetworkReply::finished, this, &UpdateDownloader::onFinished);
}

// Needs a live currentReply_. Gives 0 while no HTTP status is known, which onMetaData lets pass.
int UpdateDownloader::status() const {
    const QVariant value = currentReply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return value.isValid() ? value.toInt() : 0;
}

void UpdateDownloader::dropReply() {
    if (currentReply_) {
        // Disconnected first, because abort() emits finished and would re-enter onFinished.
        // deleteLater is needed as this often runs inside a slot called by the reply itself.
        currentReply_->disconnect(this);
        currentReply_->abort();
        currentReply_->deleteLater();
        currentReply_ = nullptr;
    }
}

void UpdateDownloader::onMetaData() {
    const int code = status();
    if (code == 301 || code == 302) {
        const QString location = QString::fromUtf8(currentReply_->rawHeader("Location"));
        if (location.isEmpty()) {
            fail(QStringLiteral("Update Error: Bad HTTP status received in partFinished(): %1, and "
                                "QNetworkRequest::LocationHeader is invalid")
                     .arg(code),
                 true);
            return;
        }
        const QString next = currentReply_->url().resolved(QUrl(location)).toString();
        // Handed over once; this downloader and its reply end here.
        dropReply();
        emit redirected(next);
        return;
    }
    // 416 passes here and in onFinished, which then goes on to unpack what has been written.
    if (code != 0 && code != 200 && code != 206 && code != 416) {
        fail(QStringLiteral("Update Error: Bad HTTP status received in partFinished(): %1").arg(code), true);
        return;
    }
    qint64 total = totalBytes();
    const QList<QNetworkReply::RawHeaderPair> headers = currentReply_->rawHeaderPairs();
    for (const auto& header : headers) {
        if (QString::fromUtf8(header.first).toLower() == QLatin1String("content-range")) {
            const qint64 named = contentRangeTotal(header.second);
            if (named >= 0) {
                total = named;
            }
        }
    }
    // With a partial reply Content-Length counts only the part, so it is used only when no total
    // is known yet: for "bytes 0-99/5000" the total is 5000, not 100. The length of a 416
    // describes its error body.
    if (total < 0 && code != 416) {
        const QVariant length = currentReply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            total = length.toLongLong();
        }
    }
    // Stops early on the announced size; onReadyRead counts the real bytes too, since the header
    // may be absent or wrong.
    if (total > kMaxUpdatePackageBytes) {
        fail(QStringLiteral("Update Error: the update file of %1 bytes is too large").arg(total), true);
        return;
    }
    setCounts(readyBytes(), total);
    emit progress(readyBytes(), total);
}

void UpdateDownloader::onReadyRead() {
    // We never ask for a range: a 416 body is no part of the file.
    if (status() == 416) {
        currentReply_->readAll();
        return;
    }
    // Made anew, as the constructor removed it: whatever stands at its place
    // now (a link into the user's files) was put there since.
    if (!outputFile_.isOpen() && !outputFile_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly)) {
        fail(QStringLiteral("Update Error: Could not open output file '%1' for appending").arg(outputFile_.fileName()),
             true);
        return;
    }
    const QByteArray bytes = currentReply_->readAll();
    const qint64 received = readyBytes() + bytes.size();
    // Checked before writing, so the file on disk does not grow past the limit.
    if (received > kMaxUpdatePackageBytes) {
        fail(QStringLiteral("Update Error: the update file is larger than %1 bytes").arg(kMaxUpdatePackageBytes), true);
        return;
    }
    if (outputFile_.write(bytes) != bytes.size()) {
        fail(QStringLiteral("Update Error: could not write output file '%1'").arg(outputFile_.fileName()), true);
        return;
    }
    setCounts(received, totalBytes());
}

// The reply's own numbers are ignored: listeners get the count of bytes written to the file and
// the total found in the headers.
void UpdateDownloader::onProgress(qint64 got, qint64 total) {
    Q_UNUSED(got);
    Q_UNUSED(total);
    emit progress(readyBytes(), totalBytes());
}

void UpdateDownloader::onFinished() {
    if (!currentReply_) {
        return;
    }
    const QNetworkReply::NetworkError error = currentReply_->error();
    const int code = status();
    if (error == QNetworkReply::NoError) {
        // Takes what is still buffered, and creates the file even for an empty body. It may
        // fail(), which has already emitted failed, so the null check keeps the package from being
        // unpacked after that.
        onReadyRead();
        if (!currentReply_) {
            return;
        }
    }
    // error and code were copied out above because the reply is gone after this.
    dropReply();
    if (error != QNetworkReply::NoError && code != 416) {
        outputFile_.close();
        // The folder is kept on a network error; the partial file stays until the next
        // downloader's constructor removes it.
        fail(QStringLiteral("Update Error: failed to download part starting from %1, error %2")
                 .arg(readyBytes())
                 .arg(int(error)),
             false);
        return;
    }
    // Without a length the file ends where the reply ended.
    setCounts(readyBytes(), readyBytes());
    // Closing flushes the buffered bytes; unpackUpdatePackage opens the file by its path and would
    // otherwise miss the tail.
    outputFile_.close();
    unpack();
}

void UpdateDownloader::unpack() {
    UpdateManifest manifest;
    // Nothing is logged here, as unpackUpdatePackage logs its own reason.
    if (!unpackUpdatePackage(outputFile_.fileName(), options_.settings, &manifest)) {
        clearUpdateFolder(options_.settings);
        emit failed();
        return;
    }
    emit ready(manifest);
}

void UpdateDownloader::fail(const QString& line, bool clear) {
    // currentReply_ is null from here on, so a handler must return right after calling fail().
    dropReply();
    outputFile_.close();
    options_.settings.log(line);
    if (clear) {
        clearUpdateFolder(options_.settings);
    }
    emit failed();
}

}  // namespace Platform
