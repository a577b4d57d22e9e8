/*
 * Passes a page's calls on as signals and turns one asynchronous exchange into a blocking call.
 * getCurrentUserInfo publishes a fresh id, then pumps events until setCurrentUserInfo, given the
 * same id, stores the text and releases the semaphore. bridgeLock guards the id and the text; a
 * non-empty id marks a call in progress.
 */
#include "browser/velk_js_bridge.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QUuid>

#include "browser/app_server_origin.h"
#include "browser/browser_style.h"

namespace {

// 100 passes of 30 ms bound the wait at about 3000 ms, plus the time spent handling events.
const int kWaitPasses = 100;
const int kPassMs = 30;

}  // namespace

VelkJsBridge::VelkJsBridge(QObject* parent) : QObject(parent) {}

void VelkJsBridge::setPageAddress(std::function<QUrl()> address) {
    pageAddress = std::move(address);
}

bool VelkJsBridge::pageIsAppServer() const {
    return pageAddress && isAppServerOrigin(pageAddress(), BrowserStyle::appServerOrigin());
}

bool VelkJsBridge::isWaiting() const {
    QMutexLocker locker(&bridgeLock);
    return !pendingRequestId.isEmpty();
}

void VelkJsBridge::postLog(const QString& log) {
    if (!log.isEmpty() && pageIsAppServer()) {
        emit receiveLog(log);
    }
}

bool VelkJsBridge::postMessage(const QString& msg) {
    if (!msg.isEmpty() && pageIsAppServer()) {
        emit getWebMessage(msg);
    }
    return true;
}

QString VelkJsBridge::getCurrentUserInfo() {
    if (!pageIsAppServer()) {
        return QString();
    }
    QString id;
    {
        // Released before the signal goes out: a slot that answers directly enters
        // setCurrentUserInfo, which takes this same non-recursive mutex.
        QMutexLocker locker(&bridgeLock);
        if (!pendingRequestId.isEmpty()) {
            return QString();
        }
        id = QUuid::createUuid().toString(QUuid::Id128);
        pendingRequestId = id;
        userInfoReply.clear();
    }
    emit currentUserInfo(id);
    for (int pass = 0; pass < kWaitPasses; ++pass) {
        QCoreApplication::processEvents();
        if (reply.tryAcquire(1, kPassMs)) {
            break;
        }
    }
    QString info;
    {
        QMutexLocker locker(&bridgeLock);
        pendingRequestId.clear();
        info.swap(userInfoReply);
    }
    emit waitEnded();
    return info;
}

void VelkJsBridge::setCurrentUserInfo(const QByteArray& json) {
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QString key = object.value(QStringLiteral("key")).toString();
    const QString info = object.value(QStringLiteral("info")).toString();
    QMutexLocker locker(&bridgeLock);
    // With no call waiting the pending id is empty, so an empty key, which malformed JSON also
    // yields, would match it without the first test.
    if (key.isEmpty() || key != pendingRequestId) {
        return;
    }
    userInfoReply = info;
    locker.unlock();
    reply.release();
}
