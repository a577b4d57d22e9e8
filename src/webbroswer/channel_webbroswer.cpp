/*
 * Holds the state of the page to show and carries it to the browser program through the link
 * server in process_. openArticle and openUrl replace that whole state and then call
 * activateOrStart; the page itself goes out from onWebbroswerConnected, which may run before
 * activateOrStart returns. mode picks which page is sent, while user actions such as store, share
 * and refresh look at url: non-empty means a plain address, empty an article. Requests from the
 * page arrive as signals of process_, and answers go back by emitting its reply signals.
 */
#include "webbroswer/channel_webbroswer.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTimer>

#include <mutex>

#include "app/cloud_store_requests.h"
#include "core/log_text.h"
#include "history/file_targets.h"
#include "core/logs.h"
#include "lang/langtext.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "webbroswer/browser_window_steps.h"
#include "webbroswer/channel_webbroswer_process.h"
#include "webbroswer/link/link_names.h"
#include "webbroswer/webfile_download.h"
#include "webbroswer/webfile_manager.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/xmppmanager.h"

namespace {

// Written once, in ensureCreated, and not reset here, so instance() keeps giving the same object
// from then on.
ChannelWebBroswer* controllerInstance = nullptr;

// The main window is raised a little after a browser action, once the
// browser program's own click has settled.
const int kRaiseDelayMs = 100;

// How much of the browser window's title bar, each way, must lie on a
// screen for its saved place to be used again.
const int kTitleOnScreenPx = 10;

// Builds a list without spaces for settings that hold several numbers: {100, 50, 1024, 700, 0}
// becomes 100,50,1024,700,0. onSavePosition reads its five numbers in the same order as
// WindowsRect sends them.
QString joined(std::initializer_list<int> numbers) {
    QStringList parts;
    for (int number : numbers) {
        parts << QString::number(number);
    }
    return parts.join(QLatin1Char(','));
}

// Asked anew on each call because screens come and go while the program runs. The available
// geometry leaves out task bars and docks, so a title bar hidden beneath one does not count as
// visible.
QVector<QRect> screenAreas() {
    QVector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(screen->availableGeometry());
    }
    return areas;
}

// The opener a new controller starts with, until setOpenExternal replaces it. onOpenOutside has
// already limited the scheme by the time this runs.
void openInSystemBrowser(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

// Asks as every file save of the messenger does: the dialog, or a free
// name in the download folder. A page's file has no folder of its own
// ("."); any other directory, the empty one too, would be taken as that
// folder (the empty one is the process's working directory).
QString savePathFor(const QString& name) {
    return sanitizeFileName(langText(lng_save_file), QString(), QStringLiteral("doc"), name, false,
                            QStringLiteral("."));
}

}  // namespace

// The session is owned, the process is only borrowed and has to outlive its use here. Both
// function members start with the real system steps, which the setters can replace before the
// first request.
ChannelWebBroswer::ChannelWebBroswer(ChannelWebBroswerProcess* process, std::unique_ptr<BrowserSession> session,
                                     QObject* parent)
    : QObject(parent),
      process_(process),
      session_(std::move(session)),
      openExternal_(openInSystemBrowser),
      chooseSavePath_(savePathFor) {
    connectSignals();
}

ChannelWebBroswer* ChannelWebBroswer::ensureCreated() {
    static std::once_flag once;
    std::call_once(once, [] {
        controllerInstance = new ChannelWebBroswer(ChannelWebBroswerProcess::ensureCreated(), liveBrowserSession());
        // The manager has to exist by the first call for search results to arrive, as call_once
        // does not come back to make this connection later.
        if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
            connect(manager, &Xmpp::XmppManager::searchChannelResult, controllerInstance,
                    &ChannelWebBroswer::onSearchChannelResult);
        }
    });
    return controllerInstance;
}

ChannelWebBroswer* ChannelWebBroswer::instance() {
    return controllerInstance;
}

// Called once, by the constructor. The connections are not unique ones, so a second call would run
// each slot twice per signal, for example asking twice where to save one file.
void ChannelWebBroswer::connectSignals() {
    using P = ChannelWebBroswerProcess;
    connect(process_, &P::clientConnected, this, &ChannelWebBroswer::onWebbroswerConnected);
    connect(process_, &P::clientDisconnected, this, &ChannelWebBroswer::onWebbroswerDisconnected);
    connect(process_, &P::storeToVelk, this, &ChannelWebBroswer::onStoreToVelk);
    connect(process_, &P::shareToFriend, this, &ChannelWebBroswer::onShareToFriend);
    connect(process_, &P::channelInfo, this, &ChannelWebBroswer::onChannelInfo);
    connect(process_, &P::refresh, this, &ChannelWebBroswer::onRefresh);
    connect(process_, &P::openOutside, this, &ChannelWebBroswer::onOpenOutside);
    connect(process_, &P::savePosition, this, &ChannelWebBroswer::onSavePosition);
    connect(process_, &P::goToChannel, this, &ChannelWebBroswer::onGoToChannel);
    connect(process_, &P::receiveLog, this, &ChannelWebBroswer::onReceiveLog);
    connect(process_, &P::getCurrentUserInfo, this, &ChannelWebBroswer::onGetCurrentUserInfo);
    connect(process_, &P::getFileList, this, &ChannelWebBroswer::onGetFileList);
    connect(process_, &P::getDownloadOffset, this, &ChannelWebBroswer::onGetDownloadOffset);
    connect(process_, &P::openFileFolder, this, &ChannelWebBroswer::onOpenFileFolder);
    connect(process_, &P::startDownload, this, &ChannelWebBroswer::onStartDownload);
    connect(process_, &P::restartDownload, this, &ChannelWebBroswer::onRestartDownload);
    connect(process_, &P::removeHistory, this, &ChannelWebBroswer::onRemoveHistory);
    connect(process_, &P::removeAllHistory, this, &ChannelWebBroswer::onRemoveAllHistory);
    allowForwarding = true;
    sendAccessToken = false;
}

void ChannelWebBroswer::openArticle(const QString& username, const QString& channelId, const QString& articleId,
                                    const QString& articleRecord) {
    // onRefresh passes these very members as the arguments, so they are assigned without being
    // cleared first; clearing one would empty the argument too.
    this->username = username;
    this->channelId = channelId;
    this->articleId = articleId;
    this->articleRecord = articleRecord;
    allowForwarding = true;
    // Only the first article decides. Without the field, or with text that is not a JSON array,
    // forwarding stays allowed; a field that is present but not a boolean counts as false. So [{}]
    // gives true and [{"allow_forwarding":"yes"}] gives false.
    const QJsonArray articles = QJsonDocument::fromJson(articleRecord.toUtf8()).array();
    if (!articles.isEmpty()) {
        const QJsonObject first = articles.first().toObject();
        if (first.contains(QLatin1String("allow_forwarding"))) {
            allowForwarding = first.value(QLatin1String("allow_forwarding")).toBool(false);
        }
    }
    // Forgets searches begun for the previous page, so that a late result can not raise a channel
    // profile over the new one.
    channelSearchId.clear();
    gotoSearchId.clear();
    gotoChannelId.clear();
    url.clear();
    sendAccessToken = true;
    mode = 0;
    // Has to come last: with the browser program connected, this emits clientConnected at once and
    // the page is sent from the fields above before the call returns.
    process_->activateOrStart();
}

// Clears the article fields, so that store, share and channel actions can not act on the article
// shown before. Only url is left uncleared until it is assigned, because onRefresh passes url
// itself as address.
void ChannelWebBroswer::openUrl(const QString& address, bool sendToken) {
    username.clear();
    channelId.clear();
    articleId.clear();
    articleRecord.clear();
    channelSearchId.clear();
    gotoSearchId.clear();
    gotoChannelId.clear();
    allowForwarding = true;
    url = address;
    sendAccessToken = sendToken;
    mode = 1;
    process_->activateOrStart();
}

// Runs for a new connection and also for each page opened over an existing one, since
// activateOrStart emits the same signal. The settings are therefore sent again with every page,
// and a changed language or window place needs no separate update.
void ChannelWebBroswer::onWebbroswerConnected() {
    sendCommonConfig();
    if (mode == 0) {
        showArticle();
    } else {
        showPlainUrl();
    }
}

// The link server has already tried to listen again when this signal comes. The page state can
// stay, because the next openArticle or openUrl replaces it.
void ChannelWebBroswer::onWebbroswerDisconnected() {
}

// Read on each use, so that a change of server counts from the next page on. The server info
// object has to exist by then.
BrowserPages::AppServer ChannelWebBroswer::appServer() const {
    const XmppServerInfo* server = XmppServerInfo::instance();
    return {server->appServerIp, server->appServerPort, server->appServerHttpPort};
}

// Finds the rectangle for an unmaximized window; sendCommonConfig adds the maximized flag itself.
// For example, a saved x of 3000 with a single screen 1920 wide leaves no part of the title bar
// visible, so the default place is used.
QRect ChannelWebBroswer::windowRect() const {
    const Local::WindowGeometry& saved = Local::settings().browserWindowGeometry;
    // A place on a screen that is gone (a laptop undocked) would open the
    // window where it can never be dragged back, and every later open too.
    if (saved.set && BrowserPages::titleBarShows(saved.x, saved.y, saved.width, int(browserTitleHeight),
                                                 screenAreas(), kTitleOnScreenPx)) {
        return QRect(saved.x, saved.y, saved.width, saved.height);
    }
    // The fallbacks run from the work area to the primary screen and, without any screen, to an
    // empty rectangle, so defaultWindowRect is called in each case.
    QRect area = browserWindowSteps().workArea();
    if (area.isEmpty()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry() : QRect();
    }
    return BrowserPages::defaultWindowRect(area, int(browserWindowWidth), int(browserWindowHeight),
                                           int(browserWindowScreenMargin));
}

void ChannelWebBroswer::sendCommonConfig() {
    using namespace BrowserLink::Config;
    const QColor title = browserTitleBg->color;
    const QRect rect = windowRect();
    // Taken from the saved geometry even when windowRect fell back to the default, so a window
    // closed maximized opens maximized although no rectangle was saved yet.
    const bool maximized = Local::settings().browserWindowGeometry.maximized;
    // Each row becomes one config record. Every value is text, and the order of numbers inside a
    // list is part of the agreement with the browser program: colour as red, green, blue, alpha,
    // so opaque white is 255,255,255,255, and the window as x, y, width, height, maximized.
    const struct {
        const char* name;
        QString value;
    } records[] = {
        {TitleBackgroundColor, joined({title.red(), title.green(), title.blue(), title.alpha()})},
        {Title, langText(lng_app_title)},
        {TitleHeight, QString::number(int(browserTitleHeight))},
        {TitleLeft, QString::number(int(browserTitleLeft))},
        {TitleRight, QString::number(int(browserTitleInset))},
        {RefreshText, langText(lng_channel_webbroswer_title_refresh)},
        {CollectText, langText(lng_channel_webbroswer_title_favor)},
        {ShareText, langText(lng_channel_webbroswer_title_share)},
        {ChannelText, langText(lng_channel_webbroswer_title_channel)},
        {OpenOutsideText, langText(lng_channel_webbroswer_title_openOutSide)},
        {WebFileText, langText(lng_channel_webbroswer_title_webfile)},
        {WebFileEmptyText, langText(lng_channel_webbroswer_webfile_empty)},
        {WebFileSuccessText, langText(lng_channel_webbroswer_webfile_download_succeed)},
        {WebFileFailedText, langText(lng_channel_webbroswer_webfile_download_failed)},
        {WebFileOpenInFolderText, langText(lng_msg_doc_open_dir)},
        {WebFileBackText, langText(lng_menu_back)},
        {WebFileRedownloadText, langText(lng_channel_webbroswer_webfile_download_again)},
        {WebFileMissedText, langText(lng_channel_webbroswer_webfile_missed)},
        {WebFileRemoveAllText, langText(lng_channel_webbroswer_webfile_remove_all)},
        {WebFileRemoveTipsText, langText(lng_channel_webbroswer_webfile_remove_item_tips)},
        {WebFileRemoveAllTipsText, langText(lng_channel_webbroswer_webfile_remove_all_tips)},
        {WindowsRect, joined({rect.x(), rect.y(), rect.width(), rect.height(), maximized ? 1 : 0})},
        {MiniWidth, QString::number(int(browserWindowWidth))},
        {InfoBoxOk, langText(lng_box_ok)},
        {InfoBoxCancel, langText(lng_cancel)},
        {InfoBoxDelete, langText(lng_box_delete)},
        {InfoBoxClean, langText(lng_box_clean)},
        {InfoBoxSize, joined({browserBoxSize.width(), browserBoxSize.height()})},
        {InfoBoxMargin, joined({int(browserBoxInset), int(browserBoxInset), int(browserBoxButtonRight),
                                int(browserBoxButtonBottom)})},
    };
    for (const auto& record : records) {
        process_->sendConfig(record.name, record.value);
    }
}

// The token needs both the opener's wish and an address that mayHoldToken accepts. It must be
// called before ShowUrl is sent, so that origin and token are there when the page loads.
void ChannelWebBroswer::sendTokenFor(const QString& address, const QString& origin) {
    const bool token =
        sendAccessToken &&
        BrowserPages::mayHoldToken(appServer(), address, Xmpp::deploymentSettings().browserTokenOverPlainHttp);
    process_->sendConfig(BrowserLink::Config::AppServerOrigin, origin);
    // Sent even when the page gets no token: the empty value then follows a token sent for an
    // earlier page, which would otherwise remain the last one the browser program received.
    process_->sendConfig(BrowserLink::Config::AccessToken, token ? session_->accessToken() : QString());
}

void ChannelWebBroswer::showArticle() {
    using namespace BrowserLink::Event;
    // mode starts as 0, so a connection made before any page was opened ends here, with just the
    // common settings sent.
    if (articleId.isEmpty()) {
        return;
    }
    const BrowserPages::AppServer server = appServer();
    const QString address = BrowserPages::articleAddress(server, articleId, username);
    sendTokenFor(address, BrowserPages::appServerOrigin(server));
    const QString forwarding = QString::fromLatin1(BrowserLink::flagText(allowForwarding));
    // The button states go out before the address, so they already fit the page when it is shown.
    // Opening outside is off because url is empty for an article and onOpenOutside would do
    // nothing.
    process_->sendEvent(UpdateOpenOutside, QStringLiteral("false"));
    process_->sendEvent(UpdateCheckChannel, QStringLiteral("true"));
    process_->sendEvent(UpdateStoreToVelk, forwarding);
    process_->sendEvent(UpdateShareToFriend, forwarding);
    process_->sendEvent(ShowUrl, address);
}

void ChannelWebBroswer::showPlainUrl() {
    using namespace BrowserLink::Event;
    if (url.isEmpty()) {
        return;
    }
    // Unlike an article, a plain address may lie on any server, so the origin is worked out from
    // the address and not simply taken from the application server.
    sendTokenFor(url, BrowserPages::pageOrigin(appServer(), url));
    process_->sendEvent(UpdateCheckChannel, QStringLiteral("false"));
    process_->sendEvent(UpdateOpenOutside, QStringLiteral("true"));
    process_->sendEvent(UpdateStoreToVelk, QStringLiteral("true"));
    process_->sendEvent(UpdateShareToFriend, QStringLiteral("true"));
    process_->sendEvent(ShowUrl, url);
}

// Repeats the whole opening, so settings, button states and token are sent anew along with the
// address. At most one of url and articleId is set, as each open call clears the other. Both calls
// also drop pending channel searches.
void ChannelWebBroswer::onRefresh() {
    if (!url.isEmpty()) {
        openUrl(url, sendAccessToken);
    } else if (!articleId.isEmpty()) {
        openArticle(username, channelId, articleId, articleRecord);
    }
}

void ChannelWebBroswer::onStoreToVelk() {
    BrowserWindowSteps& steps = browserWindowSteps();
    // Counts the messages handed to the cloud store, not the attempts. If an article yields three
    // ids and one is empty, this ends as 2 and the user sees success; with all three empty it
    // stays 0 and the failure text is shown.
    int stored = 0;
    if (!url.isEmpty()) {
        if (steps.hasMainWidget()) {
            const QString id = steps.buildOutgoingMessage(session_->currentUsername(), url);
            if (!id.isEmpty()) {
                App::storeToVelkCloud(id, App::kCollectedCloudCategory);
                ++stored;
            }
        }
    } else if (allowForwarding && !articleRecord.isEmpty() && !username.isEmpty() && steps.hasMainWidget()) {
        // One article record can yield several messages, each stored on its own. allowForwarding
        // is checked here as well as sent as a button state, because the action arrives from
        // another process.
        for (const QString& id : steps.storeArticleMessages(username, articleRecord)) {
            if (!id.isEmpty()) {
                App::storeToVelkCloud(id, App::kCollectedCloudCategory);
                ++stored;
            }
        }
    }
    // "Stored" only when something is on its way to the cloud notes.
    process_->sendEvent(BrowserLink::Event::ShowBoxMessage,
                        langText(stored > 0 ? lng_channel_webbroswer_box_store_succ
                                            : lng_channel_webbroswer_box_store_failed));
}

void ChannelWebBroswer::raiseMainWindowSoon() {
    // Returns at once, so what the caller does next happens before the window is raised. With this
    // as the context, the timer does not fire once the controller is destroyed.
    QTimer::singleShot(kRaiseDelayMs, this, [] { browserWindowSteps().raiseMainWindow(); });
}

void ChannelWebBroswer::onShareToFriend() {
    raiseMainWindowSoon();
    BrowserWindowSteps& steps = browserWindowSteps();
    if (!url.isEmpty()) {
        if (steps.hasMainWidget()) {
            steps.showForwardText(url);
        }
    } else if (allowForwarding && !articleRecord.isEmpty() && steps.hasMainWidget()) {
        // The record goes out whole, and no user name is needed here, unlike for storing an
        // article.
        steps.showShareArticle(articleRecord);
    }
}

// Shows a channel that is already stored right away. Otherwise it starts a search and puts its id
// into pendingSearch, which is channelSearchId or gotoSearchId, so that the page's own channel and
// a channel asked for by id can be searched side by side. A newer search of the same kind replaces
// the id, and the older result is then ignored.
void ChannelWebBroswer::showChannelProfile(const QString& channel, QString& pendingSearch) {
    raiseMainWindowSoon();
    if (session_->channelStored(channel)) {
        BrowserWindowSteps& steps = browserWindowSteps();
        if (steps.hasMainWidget()) {
            steps.showPeerProfile(channel);
        }
        return;
    }
    pendingSearch = session_->searchChannel(channel);
}

void ChannelWebBroswer::onChannelInfo() {
    if (!channelId.isEmpty()) {
        showChannelProfile(channelId, channelSearchId);
    }
}

void ChannelWebBroswer::onGoToChannel(const QString& channelID) {
    // Stored even when empty: a search still running for the previous channel then no longer
    // matches its key, so its result opens nothing.
    gotoChannelId = channelID;
    if (!channelID.isEmpty()) {
        showChannelProfile(channelID, gotoSearchId);
    }
}

// Goes on only if both the search id and the channel match one of the two pending searches;
// results of other searches are left alone. The error code and the result list are not needed,
// because what counts is whether the channel is stored afterwards.
void ChannelWebBroswer::onSearchChannelResult(const QString& id, const QString& key, const QStringList& resultIDs,
                                              int errorcode, const QString& info) {
    (void)resultIDs;
    (void)errorcode;
    (void)info;
    QString target;
    if (!channelSearchId.isEmpty() && id == channelSearchId && key == channelId) {
        target = channelId;
        // Cleared so that a repeated result with the same id does not open the profile a second
        // time.
        channelSearchId.clear();
    } else if (!gotoSearchId.isEmpty() && id == gotoSearchId && key == gotoChannelId) {
        target = gotoChannelId;
        gotoSearchId.clear();
    } else {
        return;
    }
    BrowserWindowSteps& steps = browserWindowSteps();
    // Asked again after the search: if the channel was not found it is still not stored, and
    // nothing is shown.
    if (session_->channelStored(target) && steps.hasMainWidget()) {
        steps.showPeerProfile(target);
    }
}

void ChannelWebBroswer::onOpenOutside() {
    if (url.isEmpty()) {
        return;
    }
    // Completes a bare host name with http, so it passes the test below, while an absolute file
    // path turns into a file address and is refused. An address that can not be parsed has an
    // empty scheme and is refused too.
    const QUrl address = QUrl::fromUserInput(url);
    // Only web pages go to the system: no file, script or custom scheme.
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) {
        LOG_CATEGORY(LogCategory::WebBrowser, LogLevel::Warning,
                     QStringLiteral("webbroswer: not opening outside an address of scheme '%1'")
                         .arg(Logs::peerText(address.scheme())));
        return;
    }
    // Run from the event loop, after the browser program's record has been handled. The address is
    // copied into the lambda, so opening another page in the meantime does not change it.
    QTimer::singleShot(1, this, [this, address] { openExternal_(address); });
}

// Takes x,y,width,height,maximized. 120,80,1000,700,0 replaces the saved rectangle, while
// 0,0,1920,1040,1 sets just the maximized flag. With fewer than five fields nothing changes;
// further fields are ignored, and a field that is not a number reads as 0.
void ChannelWebBroswer::onSavePosition(const QString& value) {
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() < 5) {
        return;
    }
    Local::WindowGeometry& saved = Local::settings().browserWindowGeometry;
    if (parts.at(4).toInt() == 1) {
        // A maximized window keeps the rectangle it restores to; with none
        // saved yet the default one stays in force.
        saved.maximized = true;
    } else {
        saved.maximized = false;
        saved.set = true;
        saved.x = parts.at(0).toInt();
        saved.y = parts.at(1).toInt();
        saved.width = parts.at(2).toInt();
        saved.height = parts.at(3).toInt();
    }
    Local::writeSettings();
}

void ChannelWebBroswer::onReceiveLog(const QString& log) {
    LOG_CATEGORY(LogCategory::WebBrowser, LogLevel::Info, QStringLiteral("receive web log: %1").arg(Logs::peerText(log)));
}

void ChannelWebBroswer::onGetCurrentUserInfo(const QString& requestID) {
    // Emits a signal of the link server, whose own slot turns it into a record. The other replies
    // in this file go the same way, each with the request id that lets the page match answer and
    // question.
    emit process_->onGetCurrentUserInfo(
        BrowserPages::currentUserInfoReply(requestID, session_->user(session_->currentUsername())));
}

// Looked up on first use, so that setWebFiles can put in another store before the process-wide one
// is asked for.
WebFileManager& ChannelWebBroswer::webFiles() {
    if (!webFiles_) {
        webFiles_ = WebFileManager::instance();
    }
    return *webFiles_;
}

QString ChannelWebBroswer::webFileBaseName(const QString& name) {
    // Both separators count on every system. In ../a\b.txt the last slash is at 2 and the last
    // backslash at 4, so the name starts at 5 and is b.txt. With neither, both searches give -1
    // and the whole name stays; a name ending in a separator becomes empty.
    QString base = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    // "C:name" on the system that knows drive letters.
    if (base.size() >= 2 && base.at(1) == QLatin1Char(':') && base.at(0).isLetter()) {
        base = base.mid(2);
    }
    // Trimmed before the comparison, so that dots with spaces around them are caught as well.
    base = base.trimmed();
    return base == QLatin1String(".") || base == QLatin1String("..") ? QString() : base;
}

void ChannelWebBroswer::onGetFileList(const QString& requestID) {
    LOG_CATEGORY(LogCategory::WebBrowser, LogLevel::Debug,
                 QStringLiteral("onGetFileList: %1").arg(Logs::peerText(requestID)));
    emit process_->onGetFileList(requestID, webFiles().fileListJson());
}

void ChannelWebBroswer::onGetDownloadOffset(const QString& requestID, const QStringList& fileList) {
    emit process_->onGeDownloadOffset(requestID, webFiles().downloadOffsetJson(fileList));
}

void ChannelWebBroswer::onOpenFileFolder(const QString& fileKey) {
    // The one file request without a request id: the page gets no reply.
    webFiles().openFileFolder(fileKey);
}

void ChannelWebBroswer::onStartDownload(const QString& requestID, const QString& url, const QString& filename) {
    // A page may have only web addresses downloaded, never a local file or
    // another scheme.
    if (!WebFileDownload::isWebAddress(QUrl(url))) {
        LOG_CATEGORY(LogCategory::WebBrowser, LogLevel::Warning,
                     QStringLiteral("web file: refused a download from '%1'").arg(Logs::peerText(url)));
        return;
    }
    const QString name = webFileBaseName(filename);
    WebFileManager& files = webFiles();
    // The entry is made before the user is asked, so it has to be removed again on cancel. If the
    // dialog runs its own event loop, records arriving meanwhile wait in the link server's queue,
    // and no other request of the page runs in between.
    const QString fileKey = files.addDownload(url, name);
    const QString path = chooseSavePath_(name);
    if (path.isEmpty()) {
        // The user said no: no entry, and the page is not told it started.
        files.removeHistory(fileKey);
        return;
    }
    files.beginDownload(fileKey, path);
    emit process_->onStartDownload(requestID);
}

void ChannelWebBroswer::onRestartDownload(const QString& requestID, const QString& fileKey) {
    if (fileKey.isEmpty()) {
        return;
    }
    WebFileManager& files = webFiles();
    // An empty name is taken to mean that the key has no entry; the page then gets no reply.
    const QString name = files.fileName(fileKey);
    if (name.isEmpty()) {
        return;
    }
    // A download that runs goes on and a finished one shows its file: the
    // user is asked where to save only what is fetched now.
    QString path;
    if (files.startsDownload(fileKey)) {
        path = chooseSavePath_(name);
        if (path.isEmpty()) {
            return;
        }
    }
    // Reached with an empty path when startsDownload said no, which is the running or finished
    // case. The page is answered in that case too.
    files.beginDownload(fileKey, path);
    emit process_->onRestartDownload(requestID, fileKey);
}

void ChannelWebBroswer::onRemoveHistory(const QString& requestID, const QString& fileKey) {
    if (fileKey.isEmpty()) {
        return;
    }
    webFiles().removeHistory(fileKey);
    // The reply carries the key, so that the page knows which entry to drop. It is sent without
    // asking whether the store had such an entry.
    emit process_->onRemoveHistory(requestID, fileKey);
}

void ChannelWebBroswer::onRemoveAllHistory(const QString& requestID) {
    webFiles().removeAllHistory();
    emit process_->onRemoveAllHistory(requestID);
}
