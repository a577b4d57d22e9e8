/*
 * Shows pages in a single window and stands between its panel and the messenger link. Calls from
 * the link find the window through a shared pointer and do nothing without it, except showUrl,
 * which creates it. Panel signals go the other way: window buttons change the window state, and
 * page or toolbar actions become records sent through the transport, whose answers return as
 * static reply calls. A timer started by the first load reports position changes. Closing clears
 * the shared pointer first and deletes the window later, once no script call is waiting.
 */
#include "browser/velk_chat_web_broswer.h"

#include <QDateTime>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QUuid>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWindow>

#include "browser/browser_panel.h"
#include "browser/browser_pixmaps.h"
#include "browser/browser_style.h"
#include "browser/transport.h"
#include "browser/velk_js_bridge.h"
#include "browser/velk_request_interceptor.h"

namespace {

const int kPositionIntervalMs = 1000;
const int kCloseDelayMs = 100;
const quint64 kDownloadRepeatMs = 300;

}  // namespace

// Turns null by itself when the window is destroyed, and is cleared by hand just before close(),
// so link calls no longer reach a window that is waiting for deletion.
QPointer<VelkChatWebBroswer> VelkChatWebBroswer::openedWindow;
QMutex VelkChatWebBroswer::windowMutex;

VelkChatWebBroswer::VelkChatWebBroswer(QWidget* parent, bool maximized)
    : QWidget(parent), interceptor(std::make_unique<VelkWebEngineUrlRequestInterceptor>()), maximizedFlag(maximized) {
    // Installed before the panel is created, so the interceptor is in place for the first page the
    // panel loads.
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(interceptor.get());
    panel = new VelkChatWebBroswer_impl(this, maximized);
    panel->move(1, 1);
    connect(interceptor.get(), &VelkWebEngineUrlRequestInterceptor::log, this, &VelkChatWebBroswer::onReceiveLog);
    setMinimumSize(100, 100);
    setWindowFlags(Qt::FramelessWindowHint);

    connect(panel, &VelkChatWebBroswer_impl::closeClicked, this, &VelkChatWebBroswer::onClosed);
    connect(panel, &VelkChatWebBroswer_impl::miniSizeClicked, this, &VelkChatWebBroswer::onMiniSize);
    connect(panel, &VelkChatWebBroswer_impl::maxSizeClicked, this, &VelkChatWebBroswer::onMaxSize);
    connect(panel, &VelkChatWebBroswer_impl::restoreClicked, this, &VelkChatWebBroswer::onRestore);
    connect(panel, &VelkChatWebBroswer_impl::clearWindowState, this, &VelkChatWebBroswer::onClearWindowState);
    connect(panel, &VelkChatWebBroswer_impl::refresh, this, &VelkChatWebBroswer::onRefresh);
    connect(panel, &VelkChatWebBroswer_impl::storeToVelk, this, &VelkChatWebBroswer::onStoreToVelk);
    connect(panel, &VelkChatWebBroswer_impl::shareToFriend, this, &VelkChatWebBroswer::onShareToFriend);
    connect(panel, &VelkChatWebBroswer_impl::channel, this, &VelkChatWebBroswer::onChannel);
    connect(panel, &VelkChatWebBroswer_impl::goToChannel, this, &VelkChatWebBroswer::onGoToChannel);
    connect(panel, &VelkChatWebBroswer_impl::openOutside, this, &VelkChatWebBroswer::onOpenOutside);
    connect(panel, &VelkChatWebBroswer_impl::receiveLog, this, &VelkChatWebBroswer::onReceiveLog);
    connect(panel, &VelkChatWebBroswer_impl::currentUserInfo, this, &VelkChatWebBroswer::onCurrentUserInfo);
    connect(panel, &VelkChatWebBroswer_impl::downloadRequested, this, &VelkChatWebBroswer::onDownloadRequested);
    connect(panel, &VelkChatWebBroswer_impl::requestFileList, this, &VelkChatWebBroswer::onRequestFileList);
    connect(panel, &VelkChatWebBroswer_impl::requestFileDownloadOffset, this,
            &VelkChatWebBroswer::onRequestFileDownloadOffset);
    connect(panel, &VelkChatWebBroswer_impl::openFileFoler, this, &VelkChatWebBroswer::onOpenFileFoler);
    connect(panel, &VelkChatWebBroswer_impl::redownloadFile, this, &VelkChatWebBroswer::onRedownloadFile);
    connect(panel, &VelkChatWebBroswer_impl::removeDownloadFile, this, &VelkChatWebBroswer::onRemoveDownloadFile);
    connect(panel, &VelkChatWebBroswer_impl::removeAllDownloadFile, this,
            &VelkChatWebBroswer::onRemoveAllDownloadFile);

    setWindowTitle(BrowserStyle::windowTitle());
    setWindowIcon(QIcon(BrowserPixmaps::instance().mainIcon()));
    // Starts from the stored rectangle, so the first timer tick sends nothing unless the window's
    // geometry or maximized flag differs from it.
    lastPosition = positionText(BrowserStyle::windowsRect(), maximizedFlag);
    positionTimer.setInterval(kPositionIntervalMs);
    connect(&positionTimer, &QTimer::timeout, this, &VelkChatWebBroswer::onSavePos);
}

// The panel is a child widget, so without the explicit delete it would live until the QWidget base
// destructor, after the interceptor member has been freed.
VelkChatWebBroswer::~VelkChatWebBroswer() {
    // The panel's page must go while the interceptor is still installed.
    delete panel;
    // The default profile outlives the window and does not own the interceptor, so its pointer is
    // cleared before the unique_ptr frees the object after this body.
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr);
}

VelkChatWebBroswer* VelkChatWebBroswer::current() {
    return openedWindow.data();
}

// A rectangle at 10,20 of size 800 by 600, not maximized, gives "10,20,800,600,0".
QString VelkChatWebBroswer::positionText(const QRect& rect, bool maximized) {
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(maximized ? 1 : 0);
}

// An open window is reused with its present size and place, and parent is then ignored. The mutex
// is not recursive, so nothing called from here may call showUrl again.
void VelkChatWebBroswer::showUrl(const QString& address, QWidget* parent) {
    QMutexLocker locker(&windowMutex);
    if (openedWindow) {
        openedWindow->activateWindow();
        openedWindow->loadUrl(address);
        openedWindow->show();
        return;
    }
    const bool maximized = BrowserStyle::windowMaximized();
    auto* window = new VelkChatWebBroswer(parent, maximized);
    openedWindow = window;
    // Creates the native window now; windowHandle() below returns null for a widget that has none.
    window->winId();
    window->setMinimumWidth(BrowserStyle::miniWidth());
    // Copied so that size and position come from the same stored rectangle, even though
    // resizeEvent writes the geometry back to the store.
    const QRect rect = BrowserStyle::windowsRect();
    window->resize(rect.size());
    window->move(rect.topLeft());
    window->loadUrl(address);
    window->show();
    // State changes made before this point do not reach stateChanged; the panel was given the
    // initial maximized value in its constructor.
    connect(window->windowHandle(), &QWindow::windowStateChanged, window, &VelkChatWebBroswer::stateChanged);
    if (maximized) {
        window->setWindowState(Qt::WindowMaximized);
    }
}

void VelkChatWebBroswer::closeWindow() {
    if (!openedWindow) {
        return;
    }
    VelkChatWebBroswer* window = openedWindow;
    // Cleared before close(), so anything that runs during closing already sees no window, and a
    // later showUrl builds a new one.
    openedWindow = nullptr;
    window->close();
    window->deleteWhenBridgeIdle();
}

void VelkChatWebBroswer::deleteWhenBridgeIdle() {
    // The waiting call runs the events itself: a deletion posted from one of
    // them is carried out in its next pass, under the call still running.
    VelkJsBridge* bridge = panel->jsBridge();
    if (bridge->isWaiting()) {
        // The delayed close and closeWindow can both ask for deletion during one wait; the unique
        // connection keeps that to a single deleteLater call.
        connect(bridge, &VelkJsBridge::waitEnded, this, &QObject::deleteLater, Qt::UniqueConnection);
        return;
    }
    deleteLater();
}

void VelkChatWebBroswer::activate() {
    if (!openedWindow) {
        return;
    }
    if (openedWindow->isHidden()) {
        openedWindow->show();
    }
    openedWindow->activateWindow();
}

void VelkChatWebBroswer::refreshChannelButton() {
    if (openedWindow) {
        openedWindow->panel->refreshChannelButton();
    }
}

void VelkChatWebBroswer::refreshOpenOutsideButton() {
    if (openedWindow) {
        openedWindow->panel->refreshOpenOutsideButton();
    }
}

void VelkChatWebBroswer::refreshStoreButton() {
    if (openedWindow) {
        openedWindow->panel->refreshStoreButton();
    }
}

void VelkChatWebBroswer::refreshShareButton() {
    if (openedWindow) {
        openedWindow->panel->refreshShareButton();
    }
}

void VelkChatWebBroswer::showBoxMessage(const QString& text) {
    if (openedWindow) {
        openedWindow->panel->showInfoBox(text);
    }
}

void VelkChatWebBroswer::fileListReply(const QByteArray& json) {
    if (openedWindow) {
        openedWindow->panel->fileListReply(json);
    }
}

void VelkChatWebBroswer::downloadOffsetReply(const QByteArray& json) {
    if (openedWindow) {
        openedWindow->panel->downloadOffsetReply(json);
    }
}

void VelkChatWebBroswer::restartDownloadReply(const QByteArray& json) {
    if (openedWindow) {
        openedWindow->panel->restartDownloadReply(json);
    }
}

void VelkChatWebBroswer::removeHistoryReply(const QByteArray& json) {
    if (openedWindow) {
        openedWindow->panel->removeHistoryReply(json);
    }
}

void VelkChatWebBroswer::removeAllHistoryReply(const QByteArray& json) {
    if (openedWindow) {
        openedWindow->panel->removeAllHistoryReply(json);
    }
}

void VelkChatWebBroswer::startDownloadReply(const QByteArray& json) {
    if (!openedWindow) {
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QString key = object.value(QStringLiteral("key")).toString();
    const QString info = object.value(QStringLiteral("info")).toString();
    // Only the latest download is tracked: if B is requested before A is answered, A's reply no
    // longer matches and its message is not shown. Malformed JSON yields an empty key and an empty
    // info, so it shows nothing either.
    if (key != openedWindow->pendingDownloadKey) {
        return;
    }
    openedWindow->pendingDownloadKey.clear();
    if (!info.isEmpty()) {
        openedWindow->panel->showInfoBox(info);
    }
}

void VelkChatWebBroswer::currentUserInfoReply(const QByteArray& json) {
    if (openedWindow) {
        openedWindow->panel->currentUserInfoReply(json);
    }
}

void VelkChatWebBroswer::loadUrl(const QString& address) {
    // Token and origin are read from the store again on each load and set before the panel loads,
    // so a changed value takes effect with the next address.
    interceptor->setAccessToken(BrowserStyle::accessToken());
    interceptor->setAppServerOrigin(BrowserStyle::appServerOrigin());
    panel->loadUrl(address);
    // Setting WindowActive replaces the whole state and so drops the maximized bit as well; the
    // maximizedFlag check that follows puts it back.
    if (windowState() & Qt::WindowMinimized) {
        setWindowState(Qt::WindowActive);
    }
    if (maximizedFlag) {
        onMaxSize();
    }
    panel->show();
    if (!positionTimer.isActive()) {
        positionTimer.start();
    }
}

void VelkChatWebBroswer::stateChanged(Qt::WindowState state) {
    panel->applyStateButtons(state);
}

// Leaves maximizedFlag alone, so loadUrl can bring a minimized window back maximized.
void VelkChatWebBroswer::onMiniSize() {
    setWindowState(Qt::WindowMinimized);
}

void VelkChatWebBroswer::onMaxSize() {
    setWindowState(Qt::WindowMaximized);
    maximizedFlag = true;
}

void VelkChatWebBroswer::onRestore() {
    setWindowState(Qt::WindowNoState);
    maximizedFlag = false;
}

// Removes just the maximized bit and keeps the others, whereas onRestore resets the whole state. A
// window that is not maximized is left as it is.
void VelkChatWebBroswer::onClearWindowState() {
    if (windowState() & Qt::WindowMaximized) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        maximizedFlag = false;
    }
}

// Reports the position first, since the last change may be newer than the latest timer tick. With
// this as the timer's context, the delayed close is cancelled if the window is destroyed earlier.
void VelkChatWebBroswer::onClosed() {
    onSavePos();
    QTimer::singleShot(kCloseDelayMs, this, [this] {
        // Within the delay closeWindow may have cleared the pointer and showUrl may have set it to
        // a new window, which must not be forgotten here.
        if (openedWindow == this) {
            openedWindow = nullptr;
        }
        close();
        deleteWhenBridgeIdle();
    });
}

void VelkChatWebBroswer::onRefresh() {
    transport::instance()->sendRefresh();
}

void VelkChatWebBroswer::onStoreToVelk() {
    transport::instance()->sendStoreToVelk();
}

void VelkChatWebBroswer::onShareToFriend() {
    transport::instance()->sendShare();
}

void VelkChatWebBroswer::onChannel() {
    transport::instance()->sendChannel();
}

void VelkChatWebBroswer::onGoToChannel(const QString& channelId) {
    transport::instance()->sendGotoChannel(channelId);
}

void VelkChatWebBroswer::onOpenOutside() {
    transport::instance()->sendOpenOutside();
}

void VelkChatWebBroswer::onReceiveLog(const QString& msg) {
    transport::instance()->sendReceiveLog(msg);
}

void VelkChatWebBroswer::onCurrentUserInfo(const QString& requestID) {
    transport::instance()->requestCurrentUserInfo(requestID);
}

void VelkChatWebBroswer::onSavePos() {
    // Frameless: the window's rectangle is its frame (see the panel's drags).
    const QString text = positionText(geometry(), maximizedFlag);
    // The flag is part of the text, so maximizing alone counts as a change. A move from x 10 to 30
    // sends "30,20,800,600,0" once, and later ticks stay silent until something changes again.
    if (text == lastPosition) {
        return;
    }
    lastPosition = text;
    transport::instance()->sendSavePosition(text);
}

void VelkChatWebBroswer::onDownloadRequested(QWebEngineDownloadItem* download) {
    if (!download) {
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Measured from the last forwarded request, not the last dropped one: after one at 1000 ms, a
    // request at 1300 is dropped and one at 1301 passes. If the clock is set back, the negative
    // difference becomes a huge unsigned number and the request passes.
    if (quint64(now - lastDownloadRequestMs) <= kDownloadRepeatMs) {
        return;
    }
    lastDownloadRequestMs = now;
    // A fresh key for each forwarded download replaces the previous one, and startDownloadReply
    // accepts only this one.
    pendingDownloadKey = QUuid::createUuid().toString(QUuid::Id128);
    // Not accepted: the engine stores nothing, the messenger downloads it.
    transport::instance()->requestStartDownload(pendingDownloadKey, download->url().toString(),
                                                download->downloadFileName());
}

void VelkChatWebBroswer::onRequestFileList(const QString& key) {
    transport::instance()->requestFileList(key);
}

void VelkChatWebBroswer::onRequestFileDownloadOffset(const QString& key, const QStringList& fileList) {
    transport::instance()->requestDownloadOffset(key, fileList);
}

void VelkChatWebBroswer::onOpenFileFoler(const QString& fileKey) {
    transport::instance()->requestOpenFileFolder(fileKey);
}

// The names shift at this call: requestid is sent as the request key, and key as the file key. The
// same holds for onRemoveDownloadFile, so swapping the arguments would still compile but name the
// wrong file.
void VelkChatWebBroswer::onRedownloadFile(const QString& requestid, const QString& key) {
    transport::instance()->requestRestartDownload(requestid, key);
}

void VelkChatWebBroswer::onRemoveDownloadFile(const QString& requestid, const QString& key) {
    transport::instance()->requestRemoveHistory(requestid, key);
}

void VelkChatWebBroswer::onRemoveAllDownloadFile(const QString& requestid) {
    transport::instance()->requestRemoveAllHistory(requestid);
}

// The panel sits at 1,1 and is two pixels smaller each way, which leaves a one-pixel frame: an 800
// by 600 window gets a 798 by 598 panel. The stored rectangle is the one showUrl uses for the next
// new window; a move without a resize does not update it here.
void VelkChatWebBroswer::resizeEvent(QResizeEvent*) {
    panel->resize(width() - 2, height() - 2);
    BrowserStyle::setWindowsRect(geometry());
}

// Fills the whole window, but the panel covers all except the one-pixel edge, so the colour
// appears as a thin border.
void VelkChatWebBroswer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(BrowserStyle::shadowColor());
    painter.setBrush(BrowserStyle::shadowColor());
    painter.drawRect(0, 0, width(), height());
}
