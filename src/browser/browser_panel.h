#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "browser/browser_buttons.h"

class DownloadFileTree;
class QWebEngineDownloadItem;
class QWebChannel;
class VelkChatWebView;
class VelkJsBridge;
class VelkWebEnginePage;

// Where a press on the panel starts a drag: moving the window, or resizing
// it by an edge (6-pixel band) or a corner (12 pixels).
enum class DragRegion { None, Move, Top, Left, Bottom, Right, TopLeft, TopRight, BottomLeft, BottomRight };

// The content of the frameless browser window: the title bar with its
// buttons, the page view with the script bridge, boxes over a dimmed panel,
// and moving and resizing the window by dragging. Every user action leaves
// it as a signal; every answer comes in through a plain operation.
class VelkChatWebBroswer_impl : public QWidget
{
    Q_OBJECT

public:
    VelkChatWebBroswer_impl(QWidget* window, bool maximized);
    ~VelkChatWebBroswer_impl() override;

    // Opens the address, read tolerantly, in the view.
    void loadUrl(const QString& address);
    void refreshChannelButton();
    void refreshOpenOutsideButton();
    void refreshStoreButton();
    void refreshShareButton();
    // Shows the maximise or the restore button for the window's state.
    void applyStateButtons(Qt::WindowState state);
    // A message box with one button.
    void showInfoBox(const QString& text);
    void currentUserInfoReply(const QByteArray& json);
    void fileListReply(const QByteArray& json);
    void downloadOffsetReply(const QByteArray& json);
    void restartDownloadReply(const QByteArray& json);
    void removeHistoryReply(const QByteArray& json);
    void removeAllHistoryReply(const QByteArray& json);

    DragRegion hitTest(int x, int y) const;

    VelkChatWebView* webView() const { return view; }
    VelkJsBridge* jsBridge() const { return bridge; }
    // The title-bar button of a name ("refresh", "collect", "share",
    // "channel", "openOutside", "webFile", "back", "logo", "min", "max",
    // "restore", "close").
    Button* titleButton(const QString& name) const;
    // The download history; null until first opened.
    DownloadFileTree* downloadHistory() const { return downloadPanel; }

signals:
    void closeClicked();
    void miniSizeClicked();
    void maxSizeClicked();
    void restoreClicked();
    void clearWindowState();
    void refresh();
    void storeToVelk();
    void shareToFriend();
    void channel();
    void goToChannel(const QString& channelID);
    void openOutside();
    void hideInfoBox();
    void receiveLog(const QString& msg);
    void currentUserInfo(const QString& requestID);
    void downloadRequested(QWebEngineDownloadItem* download);
    void requestFileList(const QString& key);
    void requestFileListResponse(const QByteArray& response);
    void requestFileDownloadOffset(const QString& key, const QStringList& fileList);
    void requestFileDownloadOffsetResponse(const QByteArray& response);
    void restartDownloadResponse(const QByteArray& json);
    void removeHistoryResponse(const QByteArray& json);
    void removeAllHistoryResponse(const QByteArray& json);
    void openFileFoler(const QString& fileKey);
    void redownloadFile(const QString& key, const QString& fileKey);
    void removeDownloadFile(const QString& key, const QString& fileKey);
    void removeAllDownloadFile(const QString& key);

public slots:
    void onGetWebMessage(const QString& msg);
    // Shows the download history in place of the page, asking for its list
    // unless it was asked for within the last second.
    void onWebFile();
    void onWebFileBack();
    // Ask first, then pass the removal on.
    void onRemoveDownloadFile(const QString& key, const QString& fileKey);
    void onRemoveAllDownloadFile(const QString& key);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTitle();
    // Shows a box over the dimmed panel; an earlier box goes first. Both
    // buttons close it; confirming then runs afterConfirm. An empty cancel
    // text gives one button.
    void showBox(const QString& text, const QString& confirmText, std::function<void()> afterConfirm,
                 const QString& cancelText);
    void showDimmer();
    void closeInfoBox();
    void applyVisibility(Button* button, bool visible, bool relayout);
    QRect draggedGeometry(const QPoint& globalPos) const;

    VelkChatWebView* view = nullptr;
    VelkJsBridge* bridge = nullptr;
    VelkWebEnginePage* page = nullptr;
    QWebChannel* channelObject = nullptr;
    ImageButton logoButton;
    TextButton refreshButton;
    TextButton collectButton;
    TextButton shareButton;
    TextButton channelButton;
    TextButton openOutsideButton;
    TextButton webFileButton;
    ImageButton minButton;
    ImageButton maxButton;
    ImageButton restoreButton;
    ImageButton closeButton;
    TextButton backButton;
    DownloadFileTree* downloadPanel = nullptr;
    qint64 lastListRequestMs = 0;
    DragRegion dragRegion = DragRegion::None;
    QPoint pressGlobalPos;
    QRect pressGeometry;
    QWidget dimmer;
};
