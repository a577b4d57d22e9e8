/*
 * Asks the server for a newer version and plans the next request. start() either arms the timer or
 * calls send(), whose reply ends in gotCurrent() or failedCurrent(), and both call start() again.
 * An offered update creates a downloader that reports back through the download methods. Those
 * emit signals that this class also handles itself, to drop the downloader and store the check
 * time. A pending request, a living downloader or a finished update each keep start() from
 * sending.
 */
#include "app/update_check.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>


#include "app/services.h"
#include "core/app_version.h"
#include "core/logs.h"
#include "core/server_time.h"
#include "core/working_folder.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"

namespace App {
namespace {

// In seconds: 28800 is eight hours, and the random part adds 0 to 28799 more.
const qint64 kBaseDelay = 28800;
const int kRandomDelay = 28800;
// Extra seconds on the timer, so that it fires after the due time and not just before it.
const qint64 kSlack = 5;
const char kUpdatePath[] = "/app/firmware/upgrade";
// The release builds are no development versions.
const bool kDevelopmentVersion = false;

}  // namespace

UpdateCheck::UpdateCheck(Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {
    if (!clock_.now) {
        clock_.now = serverTime;
    }
    if (!clock_.random) {
        // The mask clears the sign bit. A negative number would make the remainder in
        // secondsToWait() negative and shorten the delay below its base.
        clock_.random = [] { return int(QRandomGenerator::global()->generate() & 0x7fffffff); };
    }
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { start(); });
    // Connected here, ahead of outside listeners, so these slots run first: by the time others
    // hear of the result, the downloader is gone and the check time is stored.
    connect(this, &UpdateCheck::updateReady, this, &UpdateCheck::onUpdateReady);
    connect(this, &UpdateCheck::updateFailed, this, &UpdateCheck::onUpdateFailed);
}

UpdateCheck::~UpdateCheck() {
    stop();
}

qint64 UpdateCheck::secondsToWait() const {
    // With a last check at 1000000, a random part of 100 and a clock at 1010000, the wait is 18900
    // seconds. Zero or less means due. The random part is drawn anew on each call, so two calls in
    // a row can differ.
    return qint64(Local::settings().updateCheckTime) + kBaseDelay + clock_.random() % kRandomDelay - clock_.now();
}

bool UpdateCheck::interruptedDownloadWaits() const {
    // The whole name must match, in either case: kupdate followed by digits counts, the same name
    // with an extension does not.
    static const QRegularExpression stale(QStringLiteral("^(kupdate|kmacupd|kmac32upd|klinuxupd|klinux32upd)\\d+$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QDir folder(workingFolder() + QStringLiteral("kupdates"));
    if (!folder.exists()) {
        return false;
    }
    const QStringList names = folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (stale.match(name).hasMatch()) {
            return true;
        }
    }
    return false;
}

void UpdateCheck::start(bool forceWait, bool forceCheck) {
    // Stopped before the checks below, so switching automatic updates off and calling start()
    // leaves nothing scheduled.
    timer_.stop();
    if (downloader_ || doneForThisRun_ || pendingRequest_ || !Local::settings().autoUpdate) {
        return;
    }
    const qint64 wait = secondsToWait();
    // A last check that is not in the future gives a wait below 57600 seconds. More than that
    // means the stored time lies ahead of the clock, and waiting it out could take far too long,
    // so the check counts as due.
    const bool due = wait <= 0 || wait > kBaseDelay + kRandomDelay;
    if (!due && (forceWait || !interruptedDownloadWaits()) && !forceCheck) {
        // The wait is at most 57600 here, so the product stays at or below 57605000 milliseconds
        // and fits an int.
        timer_.start(int((wait + kSlack) * 1000));
        return;
    }
    send();
}

void UpdateCheck::send() {
    XmppServerInfo::ensureCreated();
    const XmppServerInfo* server = XmppServerInfo::instance();
    const QString url = QStringLiteral("https://%1:%2%3")
                            .arg(server->appServerIp)
                            .arg(server->appServerPort)
                            .arg(QLatin1String(kUpdatePath));
    VelkNetWork::Parameters query;
    query.insert(QStringLiteral("device_type"), QStringLiteral("Desktop"));
    query.insert(QStringLiteral("module"), QStringLiteral("windows"));
    query.insert(QStringLiteral("current_version"), QLatin1String(Core::kAppVersion));
    query.insert(QStringLiteral("serial_number"), Local::settings().updateSerial);
    if (kDevelopmentVersion) {
        query.insert(QStringLiteral("dev"), QStringLiteral("1"));
    }
    // The client verifies the chain and the host name, IPv4 literals
    // included, under its one TLS policy.
    // The answer may come after a stop or after this check is gone.
    const quint64 serial = ++requestSerial_;
    const QPointer<UpdateCheck> alive(this);
    const qint64 id = VelkNetWork::httpsGet(url, query, [alive, serial](QNetworkReply* reply) {
        // The serial matters after a stop() followed by a new send(): pendingRequest_ is set again
        // then, and only the number tells the old reply from the new one.
        if (!alive || alive->requestSerial_ != serial || alive->pendingRequest_ == 0) {
            return;
        }
        UpdateCheck* self = alive.data();
        self->pendingRequest_ = 0;
        if (reply->error() != QNetworkReply::NoError) {
            self->failedCurrent(reply->errorString());
        } else {
            self->gotCurrent(reply->readAll());
        }
    });
    // An id of 0 means the request never went out, so no callback is awaited and the failure is
    // reported here.
    if (id == 0) {
        failedCurrent(QStringLiteral("request not sent"));
        return;
    }
    pendingRequest_ = id;
    emit updateChecking();
}

void UpdateCheck::gotCurrent(const QByteArray& body) {
    if (downloader_ || doneForThisRun_) {
        return;
    }
    // Must be set before start() below, which counts the next wait from it.
    Local::settings().updateCheckTime = clock_.now();
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    // A missing code reads as 0. A body that is not JSON gives an empty object, hence code 0 and
    // an empty address: no download starts and the next check is scheduled.
    const int code = answer.value(QStringLiteral("result_code")).toInt(0);
    if (code != 0 && code != 3) {
        emit updateLatest();
        start(true, false);
        Local::writeSettings();
        return;
    }
    const QJsonObject info = answer.value(QStringLiteral("info")).toObject();
    releaseNotes_ = info.value(QStringLiteral("release_notes")).toString();
    const QString firmware = info.value(QStringLiteral("firmware_url")).toString();
    if (!firmware.isEmpty()) {
        startDownload(firmware);
    }
    // With a download running this only stops the timer; otherwise it arms it for the next check.
    start(true, false);
    Local::writeSettings();
}

void UpdateCheck::failedCurrent(const QString& error) {
    LOG_WARNING(QStringLiteral("App Error: could not get current version (update check): %1").arg(error));
    // onUpdateFailed() runs inside this emit and stores the current time. The start() that follows
    // therefore finds a wait of at least 28800 seconds and arms the timer instead of sending again
    // at once.
    emit updateFailed();
    start(true, false);
}

void UpdateCheck::startDownload(const QString& url) {
    const auto& create = services().createUpdateDownloader;
    if (!create) {
        LOG_INFO(QStringLiteral("App Info: an update is offered at %1; this build has no downloader for it").arg(url));
        return;
    }
    downloader_ = create(url, *this);
}

void UpdateCheck::checked() {
    Local::settings().updateCheckTime = clock_.now();
    Local::writeSettings();
}

void UpdateCheck::downloadProgress(qint64 ready, qint64 total) {
    emit updateDownloading(ready, total);
}

void UpdateCheck::downloadReady() {
    emit updateReady();
}

void UpdateCheck::downloadFailed() {
    emit updateFailed();
}

void UpdateCheck::onUpdateReady() {
    // The prepared tree waits for the next quit: a later download would
    // unpack over it, or clear it when it fails.
    doneForThisRun_ = true;
    downloader_.reset();
    timer_.stop();
    checked();
}

// Serves a failed request, where there is no downloader to drop, as well as a failed download.
void UpdateCheck::onUpdateFailed() {
    downloader_.reset();
    checked();
}

void UpdateCheck::stop() {
    // The request itself is not cancelled; with the id at 0 its late reply is ignored.
    pendingRequest_ = 0;
    downloader_.reset();
}

qint64 UpdateCheck::readyBytes() const {
    return downloader_ ? downloader_->readyBytes() : 0;
}

qint64 UpdateCheck::totalBytes() const {
    return downloader_ ? downloader_->totalBytes() : 0;
}

}  // namespace App
