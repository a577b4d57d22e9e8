#pragma once

#include "app/services.h"
#include "intro/relogin_boxes.h"
#include "window/layer_owner.h"
#include "window/ps_main_window.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include "xmpp/session/xmppsessiontypes.h"

namespace App {
class WindowPage;
class WindowTitle;
}  // namespace App
namespace Local {
class ClearManager;
}  // namespace Local

class AutoLock;
class ConnectingWidget;
class QAction;
class QFileOpenEvent;
class BackgroundWidget;
class LayeredWidget;

// The messenger's one top-level window: the title bar, one page below it
// (the login screens, the main content, the settings page or the lock
// screen) and above them the layer that shows one box at a time. It keeps
// the wide-layout flag and the time of the user's last action, answers the
// frame hit test and runs the clearing of local data.
class KWindow : public PsMainWindow, public App::MainWindowSeam, public LayerOwner {
    Q_OBJECT

public:
    explicit KWindow(std::unique_ptr<Platform::NativeWindow> native = nullptr);
    ~KWindow() override;

    // The first half of the set-up: the native window, the application-wide
    // event filter, the title bar and the saved position.
    void prepareWindow();
    // The first show.
    void prepareTray();

    void showIntro(bool animated, bool next);
    void setupMain(bool animated) override;
    void lockWithPasscode();
    // The idle check behind the automatic lock, its clock and idle time.
    AutoLock *autoLock() const { return autoLock_; }
    // Takes the lock screen away and shows the page it hid again.
    void unlockPasscode();
    // Lays the settings page over the login or main page; a second call
    // takes it away again.
    void showSettings();
    void hideSettings(bool fast = false);
    void clearPages();
    QPixmap grabCurrentPage() const;
    void raiseOverlays();

    // The box goes into a new layer that replaces any other; the window
    // owns it. While the lock screen shows, only a box that may show over
    // it (a notice that ends in logout or exit) is taken; any other is
    // deleted.
    void showLayer(LayeredWidget *box, bool fast = false, bool modal = false, bool noShadow = false);
    // Stacks the box over the visible one, or shows it in a new layer.
    void replaceLayer(LayeredWidget *box);
    void hideLayer(bool fast = false);
    BackgroundWidget *layer() const { return layer_; }
    // Whether a box of the layer covers the widget's rectangle.
    bool contentOverlapped(QWidget *widget, const QRect &rect) const;

    int hitTest(const QPoint &point) const override;
    // The icon of 16, 32 or 64 px (other sizes 64) with the unread badge:
    // in its corner on the large-glyph icon (smallIcon), else the badge
    // image of half the size over its bottom right quarter. A negative size
    // asks for the badge image alone.
    QImage iconWithCounter(int size, int count, const StyleColor &bg, bool smallIcon) override;

    void activate() override;
    void openStartTargets() override;
    bool isWindowActive() const;
    bool isActive() const { return active_; }
    bool inactivePress() const { return inactivePress_; }
    void setInactivePress(bool inactive) {
        inactivePress_ = inactive;
        if (!inactive) {
            inactiveTimer_.stop();
        }
    }
    int downloadsFolderState() const;

    // Login and logout handling. connectSession wires the session's
    // sign-in signals to the window, once each.
    void connectSession();
    void showCodeLoginBox();
    void showPasswordLoginBox();
    loginCodeVerifyBox *codeLoginBox() const { return codeBox_; }
    loginPasswordBox *passwordLoginBox() const { return passwordBox_; }
    // Set by a stream error that ended the session with a text, until the
    // next logout; the connecting banner stays hidden meanwhile.
    bool streamEnded() const { return streamEnded_; }
    // The strip at the bottom left that tells what the session is doing;
    // null while it is ready.
    ConnectingWidget *connectingBanner() const { return connecting_; }
    void showConnectingBanner(const QString &text);
    void hideConnectingBanner();

    App::WindowPage *introPage() const { return intro_; }
    App::WindowPage *mainPage() const { return main_; }
    App::WindowPage *settingsPage() const override { return settings_; }
    App::WindowPage *passcodePage() const { return passcode_; }
    App::WindowTitle *titleBar() const { return title_; }

    // App::MainWindowSeam
    App::MainWidgetSeam *mainWidget() override;
    void hookWindowSignals() override { prepareWindow(); }
    void showLogin(bool animated, bool skipToNextStep) override { showIntro(animated, skipToNextStep); }
    void setupTrayMenu() override { prepareTray(); }
    void startActivityCheck(int timeoutMs) override { updateIsActive(timeoutMs); }
    void quit() override;
    void showTip(const QString &text) override;
    void detachFromParent() override { setParent(nullptr); }
    void forgetReloginBoxes() override;
    void disconnectSession() override;
    void startLocalClear(int mask) override;
    void clearNotifications() override {}
    void updateTitleButtons() override;
    void notifyItemRemoved(App::MessageItem *) override {}
    // The window and tray icons and the title bar's badge follow the unread
    // count.
    void updateCounter() override;

    // LayerOwner
    bool isCurrentLayer(const BackgroundWidget *layer) const override { return layer && layer == layer_; }
    void forgetLayer(const BackgroundWidget *layer) override;
    void queueLayerHidden(const BackgroundWidget *layer) override;

signals:
    // The window's width and its height below the title bar.
    void resized(const QSize &size);
    void tempDirCleared(int task);
    void tempDirClearFailed(int task);
    // Normal, maximized, minimized or full screen.
    void windowStateChanged(Qt::WindowState state);

public slots:
    // The tray. A click on the icon hides an active window and brings any
    // other back; a right click pops up the menu. A balloon's click brings
    // the window back and shows the pending applications.
    void showFromTray(QSystemTrayIcon::ActivationReason reason = QSystemTrayIcon::Unknown) override;
    // False when the application quits or there is no tray.
    bool minimizeToTray();
    void toggleTray(QSystemTrayIcon::ActivationReason reason = QSystemTrayIcon::Unknown) override;
    void toggleDisplayNotifyFromTray();
    void logoutFromTray();
    void quitFromTray();
    // A balloon over the tray, when notices are on.
    void showTrayTips(const QString &tips);
    void showUserOrGroupRequest() override;
    // The application's name, the user's nickname, department and group.
    void updateTrayToolTips();
    void onSelfUpdate() { updateTrayToolTips(); }
    void updateTrayMenu(bool force = false) override;

    // Shows, updates or hides the connecting banner by the session's
    // progress.
    void updateStatus();
    void onVelkConnectStateChanged() { updateStatus(); }
    // The open chat counts as read while the window is active and the main
    // page shows it to a user who is there, with no settings page over it.
    bool isChatActive() const;
    void checkHistoryActivation();

    void updateIsActive(int timeout = 0);
    // With a local passcode set and no lock shown: locks once the user was
    // idle for the auto-lock delay, else checks again when that is due.
    void checkAutoLock();
    void stateChanged(Qt::WindowState state);
    void layerHidden();
    void setInnerFocus() override;
    void onInactiveTimer();
    void onClearFinished(int task, void *manager);
    void onClearFailed(int task, void *manager);
    void updateGlobalMenu() {}

    // A new group or channel, and a group made of or joined by people of the
    // public directory: a box over any box open, once a main page exists
    // (a hidden window comes back first for the new group or channel).
    void onShowNewGroup();
    void onShowNewChannel();
    void onShowGroupCreateByPublicUser(const QStringList &selected, const QString &creationName,
                                       const QString &creationSubject, const QImage &creationPhoto);
    void onShowGroupInvitePublicUser(const QStringList &selected, const QString &groupName);

    // Login and logout handling.
    void setupXmpp();
    void onDiscoveryFaild();
    void onXmppSetupSucceed();
    void onXmppSetupFailed(Xmpp::XmppAuthFailCode failCode, const QString &info);
    void onXmppStreamError(Xmpp::XmppStreamError errorCode, const QString &errorInfo);
    void onSessionLoggedIn();
    void onLogout();
    void onLogoutSure();
    void onLogoutAndQuit();
    void onLogoutAndQuitSure();
    void onSyncData();
    void onSyncDataSure();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // Every page but the lock screen, and the layer.
    void clearPagesUnderLock();
    App::WindowPage *makePage(const std::function<App::WindowPage *(QWidget *)> &factory);
    // The main content: the pages' factory when one is set, else the main
    // widget.
    App::WindowPage *makeMainPage();
    void endPage(App::WindowPage *&page);
    // At the bottom left, as wide as the main page's chat list.
    void placeConnectingBanner();
    void closeLayerNow();
    int titleHeight() const;
    void recordUserAction();
    // An activated link: a "qv://" one waits for the main widget, or opens
    // at once when there is one; the window comes forward.
    void openLinkEvent(QFileOpenEvent *event);
    // The link part of it, without the window coming forward.
    void openLink(const QString &link);
    // The login handling's part of setupMain: the session's signals, then
    // the databases of a session already signed in, else the sign-in.
    void joinSession();
    // A modal notice whose closing logs out.
    void showLogoutNotice(const QString &text);
    // overLock: the question may show over the lock screen.
    void confirmThen(const QString &text, const QString &confirmText, void (KWindow::*sure)(),
                     bool overLock = false);

    App::WindowTitle *title_ = nullptr;
    App::WindowPage *intro_ = nullptr;
    App::WindowPage *main_ = nullptr;
    App::WindowPage *settings_ = nullptr;
    App::WindowPage *passcode_ = nullptr;
    BackgroundWidget *layer_ = nullptr;
    Local::ClearManager *clearManager_ = nullptr;
    AutoLock *autoLock_ = nullptr;
    ConnectingWidget *connecting_ = nullptr;
    QTimer activeTimer_, inactiveTimer_;
    bool active_ = false;
    bool inactivePress_ = false;
    bool prepared_ = false;
    bool trayPrepared_ = false;
    // The tray menu's entries, in their order.
    QVector<QAction *> trayActions_;
    // The application icon and its large-glyph form at 16, 32 and 64 px.
    QImage icons_[3], largeIcons_[3];

    QPointer<loginCodeVerifyBox> codeBox_;
    QPointer<loginPasswordBox> passwordBox_;
    QVector<QMetaObject::Connection> sessionConnections_;
    bool streamEnded_ = false;
    // Whether the sign-in under way used the saved account's credential.
    bool loginUsedSavedCredential_ = false;
};
