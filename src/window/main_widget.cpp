// The main widget's construction with its connections to the session
// manager and its children, its destruction, and the few steps of its own:
// the start step, the chat switch and the size that follows the window's.
#include "window/main_widget.h"

#include "app/chat_background.h"
#include "app/window_state.h"
#include "style/style_constants.h"
#include "window/browser_steps.h"
#include "window/kwindow.h"
#include "window/link_opening.h"
#include "window/main_audio.h"
#include "window/standalone_windows.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include <QApplication>

MainWidget::MainWidget(QWidget* parent)
    : KWidget(parent), slideAnimation_(new AnimationFuncOwned<MainWidget>(this, &MainWidget::stepSlide)) {
    const App::MainWidgetParts& parts = App::mainWidgetParts();
    chatList_ = parts.createChatList ? parts.createChatList(this) : nullptr;
    chatPage_ = parts.createChatPage ? parts.createChatPage(this) : nullptr;
    header_ = parts.createChatHeader ? parts.createChatHeader(this) : nullptr;
    sidePanel_ = parts.createSidePanel ? parts.createSidePanel(this) : nullptr;

    App::initBackground(App::kDefaultBackgroundId, QImage());
    LinkOpening::installLinkActions();
    browserSteps_ = std::make_unique<MainWidgetBrowserSteps>(this);
    setBrowserWindowSteps(browserSteps_.get());
    if (parent) {
        setGeometry(0, int(titleHeight), parent->width(), parent->height() - int(titleHeight));
    }
    if (chatPage_) {
        chatPage_->takeBackground();
    }
    connectSession();
    connectChildren();
    connectPeerNotices();
    connectItemServices();
    connectPlayer();
    setUpPresence();

    if (chatList_) {
        chatList_->widget()->show();
    }
    if (chatPage_) {
        chatPage_->widget()->setVisible(App::wideMode());
    }
    if (auto* window = qobject_cast<KWindow*>(parent)) {
        window->updateTitleButtons();
    }
    if (header_) {
        header_->widget()->hide();
    }
    if (sidePanel_) {
        sidePanel_->widget()->hide();
    }
    lastWide_ = App::wideMode();
    backgroundTimer_.setSingleShot(true);
    connect(&backgroundTimer_, &QTimer::timeout, this, &MainWidget::onCacheBackground);
    layoutChildren();
    raiseLayers();
    show();
    setFocus(Qt::OtherFocusReason);
}

MainWidget::~MainWidget() {
    // The children outlive this body (a chooser that was hiding, say); what
    // they tell this widget while they go would reach a half-destroyed one.
    for (QObject* child : children()) {
        child->disconnect(this);
    }
    stack_.clear();
    // The browser window's requests do nothing once the account's widget
    // is gone; a newer widget's steps stay.
    if (&browserWindowSteps() == browserSteps_.get()) {
        setBrowserWindowSteps(nullptr);
    }
    // The windows of their own show the signed-in account's data: they go
    // with it, unless a newer main widget took over meanwhile.
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!window || !window->mainWidget() || isCurrent()) {
        StandaloneWindows::closeAll();
    }
    if (isCurrent()) {
        if (chatPage_) {
            chatPage_->showHistory(QString(), QString());
        }
        if (sidePanel_) {
            sidePanel_->clearMessages();
        }
    }
}

template <typename Signal, typename... Args>
void MainWidget::listen(Signal signal, void (MainWidget::*slot)(Args...)) {
    // A widget the window already let go waits for its deletion: the
    // session's events are no longer its business.
    connect(Xmpp::XmppManager::instance(), signal, this, [this, slot](Args... args) {
        if (isCurrent()) {
            (this->*slot)(args...);
        }
    });
}

void MainWidget::connectSession() {
    using Xmpp::XmppManager;
    XmppManager* manager = XmppManager::instance();
    if (!manager) {
        return;
    }
    listen(&XmppManager::xmppOnline, &MainWidget::onXmppOnline);
    // Announced from the thread that loaded, and inside the load on this
    // one: the link opens after it.
    connect(
        manager, &XmppManager::peersLoaded, this,
        [this] {
            if (isCurrent()) {
                onPeersLoaded();
            }
        },
        Qt::QueuedConnection);
    listen(&XmppManager::newPeerAdded, &MainWidget::onNewPeerAdded);
    listen(&XmppManager::peersGroupAdded, &MainWidget::onGroupUpdated);
    listen(&XmppManager::peersGroupUpdated, &MainWidget::onGroupUpdated);
    listen(&XmppManager::peersUserUpdated, &MainWidget::onUserUpdated);
    listen(&XmppManager::peersPeerRemoved, &MainWidget::onPeerRemoved);
    listen(&XmppManager::peersGroupMembersRemoved, &MainWidget::onGroupMembersRemoved);
    connect(this, &MainWidget::securityModeChange, this, &MainWidget::reloadData);
    listen(&XmppManager::peersSelfVelkChanged, &MainWidget::onSelfVelkChanged);
    connect(manager, &XmppManager::loginFailed, this, [this](Xmpp::XmppAuthFailCode code, const QString&) {
        if (isCurrent()) {
            onLoginConflict(code);
        }
    });
    listen(&XmppManager::userAndGroupInform, &MainWidget::updateInforms);
    listen(&XmppManager::newMessageReceived, &MainWidget::newMessageReceived);
    listen(&XmppManager::recvReceiptReceived, &MainWidget::msgRecvReceiptReceived);
    listen(&XmppManager::readReceiptReceived, &MainWidget::msgReadReceiptReceived);
    listen(&XmppManager::burnReceiptReceived, &MainWidget::msgBurntReceiptReceived);
    listen(&XmppManager::groupSomeoneReadReceiptReceived, &MainWidget::msgGroupSomeReadReceiptReceived);
    listen(&XmppManager::groupAllReadReceiptReceived, &MainWidget::msgGroupAllReadReceiptReceived);
    listen(&XmppManager::groupSomeoneBurntReceiptReceived, &MainWidget::msgGroupSomeBurntReceiptReceived);
    listen(&XmppManager::groupAllBurntReceiptReceived, &MainWidget::msgGroupAllBurntReceiptReceived);
    listen(&XmppManager::remoteDestroyReceived, &MainWidget::msgRemoteDestroyReceived);
    listen(&XmppManager::peerRemoteDestroyReceived, &MainWidget::peerRemoteDestroyReceived);
    listen(&XmppManager::deleteLocalMsgReceived, &MainWidget::onDeleteLocalMsgReceived);
    listen(&XmppManager::deleteSessionReceived, &MainWidget::onDeleteSessionReceived);
    listen(&XmppManager::cleanSessionUnreadReceived, &MainWidget::onCleanSessionUnreadReceived);
    listen(&XmppManager::deleteAllDialog, &MainWidget::onDeleteAllSessions);
    listen(&XmppManager::sslFatalError, &MainWidget::onSslFatalError);
    listen(&XmppManager::groupMessageStatusFetched, &MainWidget::onGroupMessageReadStatusFetched);
    listen(&XmppManager::sessionVelkCloudCapacityUpdate, &MainWidget::onSessionVelkCloudCapacityUpdate);
    listen(&XmppManager::translateAttention, &MainWidget::onTranslateAttention);
    listen(&XmppManager::receiveAttentionMsg, &MainWidget::onReceiveAttention);
    listen(&XmppManager::receiveReplayMsg, &MainWidget::onReceiveReply);
    listen(&XmppManager::receiveAtMsg, &MainWidget::onReceiveAt);
    listen(&XmppManager::peersSubscribedChannelsRemoved, &MainWidget::onPeersSubscribedChannelsRemoved);
    listen(&XmppManager::peersSubscribedBotsRemoved, &MainWidget::onPeersSubscribedBotsRemoved);
    listen(&XmppManager::peerUnreadUpdate, &MainWidget::onPeerUnreadUpdate);
    listen(&XmppManager::logsCollectionCmdReceived, &MainWidget::onLogsCollection);
    listen(&XmppManager::incomingVoipCall, &MainWidget::onIncomingVoipCall);
    listen(&XmppManager::userSubscribedReqeust, &MainWidget::onUserSubscribedReqeust);
    listen(&XmppManager::groupJoinReqeust, &MainWidget::onGroupsJoinRequest);
    if (DepartmentManager* departments = DepartmentManager::instance()) {
        connect(departments, &DepartmentManager::firstLoadedDepartments, this, [this] {
            if (isCurrent()) {
                onLoadedDepartment();
            }
        });
    }
}

void MainWidget::connectChildren() {
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        connect(window, &KWindow::resized, this, &MainWidget::onParentResize);
    }
    if (chatPage_ && chatList_) {
        connect(chatPage_->widget(), SIGNAL(cancelled()), this, SLOT(activateChatList()));
    }
    // By signature, where the part's widget has the signal.
    const auto connectIfThere = [this](QWidget* widget, const char* signature, const char* signal, const char* slot) {
        if (widget && widget->metaObject()->indexOfSignal(signature) >= 0) {
            connect(widget, signal, this, slot);
        }
    };
    connectIfThere(header_ ? header_->widget() : nullptr, "clicked()", SIGNAL(clicked()), SLOT(onTopBarClick()));
    connectIfThere(chatPage_ ? chatPage_->widget() : nullptr, "historyShown(History*,QString)",
                   SIGNAL(historyShown(History*, QString)), SLOT(onHistoryShown(History*, QString)));
    connect(this, &MainWidget::peerPhotoChanged, this, &MainWidget::dialogsUpdated);
    if (chatPage_) {
        App::ChatPagePart* page = chatPage_;
        connect(this, &MainWidget::peerUpdated, this, [page](Xmpp::Peer* peer) { page->peerUpdated(peer); });
    }
    connect(this, &MainWidget::showPeerAsync, this,
            qOverload<const QString&, const QString&>(&MainWidget::showPeerHistory), Qt::QueuedConnection);
}

bool MainWidget::isCurrent() const {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    return window && window->mainWidget() == static_cast<const App::MainWidgetSeam*>(this);
}

bool MainWidget::windowActive() const {
    const QWidget* top = window();
    return top && top->isActiveWindow() && top->isVisible() && !(top->windowState() & Qt::WindowMinimized);
}

void MainWidget::startMain() {
    // A store already loaded (a reconnect's data fetch came first) stays as
    // it is; otherwise the chat list's first load announces its peers.
    if (Xmpp::XmppPeerStorage::instance()->isLoaded()) {
        peersReady_ = true;
    }
    started_ = true;
    if (peersReady_) {
        openPendingInternalLink();
    }
    if (chatList_) {
        chatList_->loadDialogs();
    }
}

void MainWidget::onPeersLoaded() {
    peersReady_ = true;
    if (started_) {
        openPendingInternalLink();
    }
}

bool MainWidget::readsOpenChat() const {
    return !idle() && isVisible() && chatPage_ && chatPage_->showsChatToUser();
}

void MainWidget::onParentResize(const QSize& size) {
    resize(size);
}

void MainWidget::activateChatList() {
    if (chatList_) {
        chatList_->activate();
    }
}

void MainWidget::repaintChatList() {
    if (chatList_) {
        chatList_->repaintList();
    }
}

void MainWidget::repaintDialogRow(DialogRow* row) {
    if (chatList_) {
        chatList_->repaintRow(row);
    }
}
