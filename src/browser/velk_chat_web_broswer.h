#pragma once

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class QWebEngineDownloadItem;
class VelkChatWebBroswer_impl;
class VelkWebEngineUrlRequestInterceptor;

// The one frameless top-level window of the browser program. The link client
// reaches it through the static operations, which do nothing while no window
// exists. It keeps the window state in step with the panel's buttons, turns
// the panel's actions into link records, reports its position at most once a
// second, and hands every download a page starts to the messenger.
class VelkChatWebBroswer : public QWidget
{
    Q_OBJECT

public:
    VelkChatWebBroswer(QWidget* parent, bool maximized);
    ~VelkChatWebBroswer() override;

    // Opens the address, making the window when there is none.
    static void showUrl(const QString& address, QWidget* parent = nullptr);
    // Closes and destroys the window (the link went away).
    static void closeWindow();
    static void activate();
    static void refreshChannelButton();
    static void refreshOpenOutsideButton();
    static void refreshStoreButton();
    static void refreshShareButton();
    static void showBoxMessage(const QString& text);
    static void fileListReply(const QByteArray& json);
    static void downloadOffsetReply(const QByteArray& json);
    static void startDownloadReply(const QByteArray& json);
    static void restartDownloadReply(const QByteArray& json);
    static void removeHistoryReply(const QByteArray& json);
    static void removeAllHistoryReply(const QByteArray& json);
    static void currentUserInfoReply(const QByteArray& json);
    // The window now open, or null.
    static VelkChatWebBroswer* current();

    void loadUrl(const QString& address);
    VelkChatWebBroswer_impl* content() const { return panel; }
    VelkWebEngineUrlRequestInterceptor* requestInterceptor() const { return interceptor.get(); }
    // "x,y,width,height,maximized" of a rectangle, the form of "windowsRect".
    static QString positionText(const QRect& rect, bool maximized);

public slots:
    void stateChanged(Qt::WindowState state);
    void onClosed();
    void onMiniSize();
    void onMaxSize();
    void onRestore();
    void onClearWindowState();
    void onRefresh();
    void onStoreToVelk();
    void onShareToFriend();
    void onChannel();
    void onGoToChannel(const QString& channelId);
    void onOpenOutside();
    void onReceiveLog(const QString& msg);
    void onCurrentUserInfo(const QString& requestID);
    void onSavePos();
    void onDownloadRequested(QWebEngineDownloadItem* download);
    void onRequestFileList(const QString& key);
    void onRequestFileDownloadOffset(const QString& key, const QStringList& fileList);
    void onOpenFileFoler(const QString& fileKey);
    void onRedownloadFile(const QString& requestid, const QString& key);
    void onRemoveDownloadFile(const QString& requestid, const QString& key);
    void onRemoveAllDownloadFile(const QString& requestid);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // deleteLater, or once a page's call waiting in the script bridge has
    // returned.
    void deleteWhenBridgeIdle();

    static QPointer<VelkChatWebBroswer> openedWindow;
    static QMutex windowMutex;

    std::unique_ptr<VelkWebEngineUrlRequestInterceptor> interceptor;
    VelkChatWebBroswer_impl* panel = nullptr;
    bool maximizedFlag = false;
    QTimer positionTimer;
    QString lastPosition;
    QString pendingDownloadKey;
    qint64 lastDownloadRequestMs = 0;
};
