// The main window's tray: the icon's clicks and menu, hiding to the tray,
// balloons, the tool tip on the signed-in user and the unread badges of the
// window and tray icons.

#include "window/kwindow.h"
#include "window/main_widget.h"

#include <QAction>
#include <QPainter>
#include <QTimer>

#include "app/app_registry.h"
#include "app/quitting.h"
#include "app/window_pages.h"
#include "boxes/application_inform_box.h"
#include "boxes/confirm_box.h"
#include "gui/popup_menu.h"
#include "lang/langtext.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "window/counter_badges.h"
#include "window/tray_icon.h"
#include "window/tray_tool_tip.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/departmentmanager.h"

namespace {

const int kTrayHintMs = 10000;
const int kTrayTipsMs = 5000;
const int kHiddenCheckMs = 5000;

// Indexes into trayActions_. The order has to match the list built in prepareTray, because
// updateTrayMenu picks its actions by these values.
enum TrayEntry { ShowOrHide, Notifications, Logout, Quit };

}  // namespace

void KWindow::prepareTray() {
    if (trayPrepared_) {
        return;
    }
    // Set before the setup below, so that a call arriving while it runs returns at once instead of
    // building a second menu.
    trayPrepared_ = true;
    trayMenu_ = new PopupMenu(popupMenuDefault);
    // The menu is kept for every opening. If it were deleted on hiding, trayMenu_ and the pointers
    // in trayActions_ would dangle.
    trayMenu_->setDeleteOnHide(false);
    trayActions_ = {
        trayMenu_->addAction(langText(lng_minimize_to_tray), this, SLOT(minimizeToTray())),
        trayMenu_->addAction(langText(Local::settings().desktopNotify ? lng_disable_notifications_from_tray
                                                                       : lng_enable_notifications_from_tray),
                             this, SLOT(toggleDisplayNotifyFromTray())),
        trayMenu_->addAction(langText(lng_settings_logout), this, SLOT(logoutFromTray())),
        trayMenu_->addAction(langText(lng_quit_from_tray), this, SLOT(quitFromTray())),
    };
    psSetupTray();
    psShowFirstTime();
    raiseOverlays();
    // The first entry was built as "minimize" whatever the window's state; this sets its text and
    // slot to the real one.
    updateTrayMenu();
}

void KWindow::updateTrayMenu(bool) {
    if (!trayMenu_) {
        return;
    }
    const QVector<QAction *> &actions = trayActions_;
    const bool active = isWindowActive();
    QAction *toggle = actions[ShowOrHide];
    // Both possible connections go before one is made. Otherwise each refresh would add another,
    // and after a change from active to inactive one click would run both minimizeToTray and
    // showFromTray. Disconnecting a pair that is not connected does nothing.
    disconnect(toggle, SIGNAL(triggered(bool)), this, SLOT(minimizeToTray()));
    disconnect(toggle, SIGNAL(triggered(bool)), this, SLOT(showFromTray()));
    connect(toggle, SIGNAL(triggered(bool)), this, active ? SLOT(minimizeToTray()) : SLOT(showFromTray()));
    toggle->setText(langText(active ? lng_minimize_to_tray : lng_open_from_tray));
    actions[Notifications]->setText(langText(Local::settings().desktopNotify ? lng_disable_notifications_from_tray
                                                                              : lng_enable_notifications_from_tray));
}

void KWindow::showFromTray(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Context) {
        return;
    }
    // The menu is refreshed from the event loop, after activate() below has run, since
    // updateTrayMenu chooses its first entry by isWindowActive(). With the window as the timer's
    // context, the call is dropped if the window goes first.
    QTimer::singleShot(1, this, [this] {
        updateTrayMenu();
        updateGlobalMenu();
    });
    activate();
    updateCounter();
}

// Returns false, with the window left as it was, when the application is quitting or has no tray
// icon; closeEvent relies on this to quit instead of hiding a window that nothing could bring
// back.
bool KWindow::minimizeToTray() {
    if (App::quitting() || !trayIcon_) {
        return false;
    }
    hide();
    Local::SettingsValues &settings = Local::settings();
    // The hint about the tray icon is shown on the first hiding only. The flag is written out at
    // once, so it also holds after a restart.
    if (!settings.seenTrayTooltip) {
        trayIcon_->showMessage(langText(lng_app_title), langText(lng_tray_icon_text), QSystemTrayIcon::Information,
                               kTrayHintMs);
        settings.seenTrayTooltip = true;
        Local::writeSettings();
    }
    updateIsActive(kHiddenCheckMs);
    updateTrayMenu();
    return true;
}

void KWindow::toggleTray(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Context) {
        // The labels are brought up to date before the menu opens, and the menu opens only after
        // this handler has returned.
        updateTrayMenu(true);
        QTimer::singleShot(1, this, &PsMainWindow::psShowTrayMenu);
        return;
    }
    if (isWindowActive()) {
        minimizeToTray();
    } else {
        showFromTray(reason);
    }
}

void KWindow::toggleDisplayNotifyFromTray() {
    // While the passcode lock is on, the setting stays unchanged and the user only gets a notice,
    // with the window brought forward first if it is not active.
    if (passcode_) {
        if (!isWindowActive()) {
            showFromTray();
        }
        // The notice is about the lock itself and shows nothing behind it.
        auto *box = new InformBox(langText(lng_passcode_need_unblock));
        box->setShowsOverLock(true);
        showLayer(box);
        return;
    }
    Local::SettingsValues &settings = Local::settings();
    settings.desktopNotify = !settings.desktopNotify;
    if (!settings_) {
        Local::writeUserSettings();
        updateTrayMenu();
    }
    psUpdateCounter();
}

void KWindow::logoutFromTray() {
    // The window has to be visible for the question that onLogout asks; the logout itself runs
    // only once that is confirmed.
    showFromTray();
    onLogout();
}

void KWindow::quitFromTray() {
    if (App::quitting()) {
        return;
    }
    App::quit();
}

void KWindow::showTrayTips(const QString &tips) {
    if (App::quitting() || !trayIcon_ || !Local::settings().desktopNotify) {
        return;
    }
    trayIcon_->showMessage(langText(lng_app_title), tips, QSystemTrayIcon::Information, kTrayTipsMs);
}

void KWindow::showUserOrGroupRequest() {
    const Xmpp::XmppManager *session = Xmpp::XmppManager::instance();
    // The lock screen refuses the box: the reminder goes on until it can
    // show.
    if (!session || !main_ || passcode_) {
        return;
    }
    bool pending = !session->friendRequests().isEmpty();
    const auto lists = session->groupApplicationLists();
    // A group may be listed with no applications, so the lists are looked into rather than
    // counted: with A empty and B holding one, the loop passes A and stops after B. It is skipped
    // when a friend request is already pending.
    for (auto group = lists.cbegin(); !pending && group != lists.cend(); ++group) {
        pending = !group.value().isEmpty();
    }
    if (pending) {
        if (auto* main = dynamic_cast<MainWidget*>(main_)) {
            main->stopRequestReminder();
        }
        showLayer(new ApplicationInformBox);
    }
}

void KWindow::updateTrayToolTips() {
    if (App::quitting() || !trayIcon_) {
        return;
    }
    const QString title = langText(lng_app_title);
    const QString name = Xmpp::XmppManager::currentUsername();
    const Xmpp::User *user = name.isEmpty() ? nullptr : Xmpp::XmppPeerStorage::instance()->user(name);
    // With nobody signed in, or a user the peer store does not hold yet, the tip is the bare
    // title. That is why logging out calls this too, and why it runs again when peers or
    // departments arrive.
    if (!user) {
        psSetTrayToolTip(title);
        return;
    }
    const QString department = user->departmentID() != 0
                                   ? DepartmentManager::instance()->department(qint64(user->departmentID()))
                                   : QString();
    psSetTrayToolTip(trayToolTipText(title, user->nickname(), department, user->departmentGroup()));
}

void KWindow::updateCounter() {
    psUpdateCounter();
    if (title_) {
        title_->updateUnreadBadge();
    }
}

QImage KWindow::iconWithCounter(int size, int count, const StyleColor &bg, bool smallIcon) {
    // A negative size asks for the badge alone: -16 gives a 16 pixel badge without the application
    // icon. A positive size gives the icon with the badge drawn on it.
    if (size < 0) {
        return counterBadgeImage(-size, count, bg->color, windowCounterFg->color);
    }
    // 16 gives index 0 and side 16, 32 gives index 1 and side 32, and any other size gives index 2
    // and side 64, so a request for 48 returns the 64 pixel icon.
    const int index = size == 16 ? 0 : size == 32 ? 1 : 2;
    const int side = 16 << index;
    QImage result = (smallIcon ? largeIcons_ : icons_)[index];
    // A painter cannot draw on a null image, so a missing icon becomes a transparent square that
    // can still carry the badge.
    if (result.isNull()) {
        result = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
    }
    result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (count == 0) {
        return result;
    }
    if (smallIcon) {
        drawIconBadge(result, QPoint(0, 0), side, count, bg->color, windowCounterFg->color);
    } else {
        // The badge fills the lower right quarter: for side 32 it is drawn at (16, 16) from a call
        // with size -16. That call returns from the first branch, so the recursion goes one level
        // deep. Only the local image is painted on; the stored icon stays as it is.
        QPainter p(&result);
        p.drawPixmap(side / 2, side / 2,
                     QPixmap::fromImage(iconWithCounter(-side / 2, count, bg, false), Qt::ColorOnly));
    }
    return result;
}
