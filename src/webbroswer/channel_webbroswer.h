#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

#include "webbroswer/browser_pages.h"
#include "webbroswer/browser_session.h"

class ChannelWebBroswerProcess;
class WebFileManager;

// Decides what the browser program shows and answers its user actions. It
// remembers one page, a channel article or a plain address, has the link
// server start or activate the browser program and, each time the program
// is ready, sends every setting and then the page. GUI thread.
class ChannelWebBroswer : public QObject {
    Q_OBJECT

public:
    // Hands an address to the system's browser.
    using OpenExternal = std::function<void(const QUrl&)>;
    // Where to save a file of that name; empty when the user cancelled.
    using SavePathChooser = std::function<QString(const QString& name)>;

    ChannelWebBroswer(ChannelWebBroswerProcess* process, std::unique_ptr<BrowserSession> session,
                      QObject* parent = nullptr);

    // The process-wide controller over the process-wide link server, made on
    // the first call (safe against concurrent first calls).
    static ChannelWebBroswer* ensureCreated();
    // Null until ensureCreated.
    static ChannelWebBroswer* instance();

    // An article of a channel: username is the signed-in user's name,
    // articleRecord the article as a JSON array of article objects.
    void openArticle(const QString& username, const QString& channelId, const QString& articleId,
                     const QString& articleRecord);
    // A plain address; sendToken asks for the access token with the page,
    // which it gets only on the application server over https.
    void openUrl(const QString& url, bool sendToken);

    void sendCommonConfig();
    void showArticle();
    void showPlainUrl();

    void setOpenExternal(OpenExternal open) { openExternal_ = std::move(open); }
    // The web-file store the requests go to (the process-wide one unless set).
    void setWebFiles(WebFileManager* files) { webFiles_ = files; }
    void setSavePathChooser(SavePathChooser choose) { chooseSavePath_ = std::move(choose); }

    // A page's proposed file name reduced to a plain base name: no folders,
    // drive letters or "." and ".." of its own.
    static QString webFileBaseName(const QString& name);

public slots:
    void onSearchChannelResult(const QString& id, const QString& key, const QStringList& resultIDs, int errorcode,
                               const QString& info);
    void onWebbroswerConnected();
    void onWebbroswerDisconnected();
    void onRefresh();
    void onStoreToVelk();
    void onShareToFriend();
    void onChannelInfo();
    void onSavePosition(const QString& value);
    void onOpenOutside();
    void onGoToChannel(const QString& channelID);
    void onReceiveLog(const QString& log);
    void onGetCurrentUserInfo(const QString& requestID);
    void onGetFileList(const QString& requestID);
    void onGetDownloadOffset(const QString& requestID, const QStringList& fileList);
    void onOpenFileFolder(const QString& fileKey);
    void onStartDownload(const QString& requestID, const QString& url, const QString& filename);
    void onRestartDownload(const QString& requestID, const QString& fileKey);
    void onRemoveHistory(const QString& requestID, const QString& fileKey);
    void onRemoveAllHistory(const QString& requestID);

private:
    void connectSignals();
    BrowserPages::AppServer appServer() const;
    QRect windowRect() const;
    // Sends "appServerOrigin" and "accessToken" for the page at address.
    void sendTokenFor(const QString& address, const QString& origin);
    void showChannelProfile(const QString& channelId, QString& pendingSearch);
    void raiseMainWindowSoon();
    WebFileManager& webFiles();

    ChannelWebBroswerProcess* process_;
    std::unique_ptr<BrowserSession> session_;
    OpenExternal openExternal_;
    SavePathChooser chooseSavePath_;
    WebFileManager* webFiles_ = nullptr;

    QString username;
    QString channelId;
    QString articleId;
    QString articleRecord;
    bool allowForwarding = true;
    QString channelSearchId;
    QString gotoSearchId;
    QString gotoChannelId;
    QString url;
    bool sendAccessToken = false;
    int mode = 0;  // 0 article, 1 plain address
};
