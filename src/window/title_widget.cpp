// The title bar's buttons and what they do: the menu, the security-mode
// toggle, the user's name and the update and information buttons.
#include "window/title_widget.h"

#include "app/app_registry.h"
#include "app/application.h"
#include "app/security_mode.h"
#include "app/update_check.h"
#include "app/update_restart.h"
#include "app/window_state.h"
#include "boxes/about_box.h"
#include "boxes/application_inform_box.h"
#include "boxes/confirm_box.h"
#include "boxes/menu_boxes.h"
#include "boxes/passcode_box.h"
#include "boxes/simple_fold_list_box.h"
#include "boxes/upgrade_boxes.h"
#include "core/logs.h"
#include "core/text_measure.h"
#include "gui/flat_button.h"
#include "gui/gui_media.h"
#include "gui/iconed_button.h"
#include "gui/image_button.h"
#include "lang/langtext.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/title_buttons.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/departmentmanager.h"

#include <QTimer>

#include <cmath>

namespace {

// Creates the instance before handing it out, because callers use the pointer without testing it.
XmppServerInfo* serverInfo() {
    XmppServerInfo::ensureCreated();
    return XmppServerInfo::instance();
}

bool signedIn() {
    return !Xmpp::XmppManager::currentUsername().isEmpty();
}

bool workspaceSupported() {
    return serverInfo()->globalParams.workspace_open;
}

// Null when there is no window, no main page, or a page of another class, so callers have to test
// the result.
MainWidget* mainWidgetOf(KWindow* window) {
    App::WindowPage* page = window ? window->mainPage() : nullptr;
    return page ? dynamic_cast<MainWidget*>(page) : nullptr;
}

}  // namespace

// The buttons get the bar as their parent and are not deleted by hand. All of them must exist
// before the body runs, since setMaximized already lays out the whole bar. The window buttons
// capture the raw window pointer, which relies on the window outliving the bar.
TitleWidget::TitleWidget(KWindow* window)
    : KWidget(window),
      window_(window),
      back_(new IconedButton(this, titleBackStyle, langText(lng_menu_back))),
      brand_(new ImageButton(this)),
      cancel_(new FlatButton(this, langText(lng_cancel), titleMenuButtonStyle)),
      settings_(new FlatButton(this, langText(lng_menu_settings), titleMenuButtonStyle)),
      contacts_(new FlatButton(this, langText(lng_menu_contacts), titleMenuButtonStyle)),
      groups_(new FlatButton(this, langText(lng_menu_groups), titleMenuButtonStyle)),
      channel_(new FlatButton(this, langText(lng_channel_box_title), titleMenuButtonStyle)),
      bot_(new FlatButton(this, langText(lng_bot_box_title), titleMenuButtonStyle)),
      topArticle_(new FlatButton(this, langText(lng_top_article_title_button), titleMenuButtonStyle)),
      workspace_(new FlatButton(this, langText(lng_menu_workspace), titleMenuButtonStyle)),
      about_(new FlatButton(this, langText(lng_menu_about), titleMenuButtonStyle)),
      lock_(new LockBtn(this, window)),
      update_(new UpdateBtn(this)),
      inform_(new SysBtn(this, titleInformStyle, langText(lng_menu_inform))),
      minimize_(new WindowButton(this, QStringLiteral("minimize"),
                                 [window] { window->setWindowState(Qt::WindowMinimized); })),
      maximize_(new WindowButton(this, QStringLiteral("maximize"),
                                 [window] { window->setWindowState(Qt::WindowMaximized); })),
      restore_(new WindowButton(this, QStringLiteral("restore"),
                                [window] { window->setWindowState(Qt::WindowNoState); })),
      close_(new WindowButton(this, QStringLiteral("close"), [window] { window->close(); })),
      badgeView_(new QLabel(this)) {
    // Lets clicks on the badge through to the brand icon under it.
    badgeView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    badgeView_->hide();
    setGeometry(0, 0, window->width(), int(titleHeight));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Children that are not hidden explicitly would appear together with the window. These five
    // wait for a state that calls for them.
    for (QWidget* hidden : {static_cast<QWidget*>(lock_), static_cast<QWidget*>(update_),
                            static_cast<QWidget*>(inform_), static_cast<QWidget*>(cancel_),
                            static_cast<QWidget*>(back_)}) {
        hidden->hide();
    }
    // The opposite of the state, so that the first look is applied.
    maximized_ = !(window->windowState() & Qt::WindowMaximized);
    // For a maximized window the line above stores false, and this call then passes true, which
    // hides maximize_ and shows restore_.
    setMaximized(!maximized_, true);
    channel_->setVisible(!serverInfo()->isPartnerPlatform());
    bot_->setVisible(!serverInfo()->isPartnerPlatform());
    topArticle_->setVisible(serverInfo()->topArticle);
    workspace_->setVisible(workspaceSupported());
    connectSources();
    // showUpdateBtn also decides about the lock button, so a locked start needs it even with no
    // update to offer.
    if (updateOffered() || App::passcodeLocked()) {
        showUpdateBtn();
    }
    layoutButtons();
}

TitleWidget::~TitleWidget() {
    // The pulse would otherwise go on calling step on a destroyed bar.
    animationStop(this);
}

// Wires the bar to its buttons, the window, the application and the XMPP manager. The last two may
// be missing, and the bar then goes without their news. Several signals share a slot: the sync and
// a change of the user's own record both lead to onLogin, which can run repeatedly.
void TitleWidget::connectSources() {
    connect(back_, &Button::clicked, this, &TitleWidget::onBack);
    connect(brand_, &Button::clicked, this, &TitleWidget::onVelkClicked);
    connect(cancel_, &Button::clicked, this, &TitleWidget::hiderClicked);
    connect(settings_, &Button::clicked, this, &TitleWidget::onSettings);
    connect(contacts_, &Button::clicked, this, &TitleWidget::onContacts);
    connect(groups_, &Button::clicked, this, &TitleWidget::onGroups);
    connect(channel_, &Button::clicked, this, &TitleWidget::onChannels);
    connect(bot_, &Button::clicked, this, &TitleWidget::onBots);
    connect(topArticle_, &Button::clicked, this, &TitleWidget::onChannelTopArticle);
    connect(workspace_, &Button::clicked, this, &TitleWidget::onWorkspace);
    connect(about_, &Button::clicked, this, &TitleWidget::onAbout);
    connect(inform_, &Button::clicked, this, &TitleWidget::onInformClicked);
    // Signal to signal: velkClicked acts as a click on the lock button.
    connect(this, &TitleWidget::velkClicked, lock_, &Button::clicked);
    connect(window_, &KWindow::windowStateChanged, this, &TitleWidget::stateChanged);
    if (Application* application = App::app()) {
        connect(&application->updateCheck(), &App::UpdateCheck::updateReady, this, &TitleWidget::showUpdateBtn);
        connect(application, &Application::changedTestMode, this, &TitleWidget::onChangedTestMode);
    }
    using Xmpp::XmppManager;
    if (XmppManager* manager = XmppManager::instance()) {
        connect(manager, &XmppManager::peersContactsUpdated, this, &TitleWidget::onContactsUpdated);
        connect(manager, &XmppManager::peersGroupsUpdated, this, &TitleWidget::onContactsUpdated);
        connect(manager, &XmppManager::verifyPasscodeWhenFirstLogin, this, &TitleWidget::onVerifyPasscode);
        connect(manager, &XmppManager::groupDestroyed, this, &TitleWidget::checkApplicationInfo);
        connect(manager, &XmppManager::allSyncFetched, this, &TitleWidget::onLogin);
        connect(manager, &XmppManager::logoutSucceed, this, &TitleWidget::onLogout);
        connect(manager, &XmppManager::peersSelfUpdated, this, &TitleWidget::onLogin);
        connect(manager, &XmppManager::serverDiscoverSucceed, this, &TitleWidget::layoutButtons);
        connect(manager, &XmppManager::serverDiscoverFailed, this, &TitleWidget::layoutButtons);
        connect(manager, &XmppManager::serverSupportWorkspaceChange, this,
                &TitleWidget::serverSupportWorkspaceChange);
    }
    // The name begins with the user's department, whose name can arrive
    // after the sign-in's sync.
    connect(DepartmentManager::instance(), &DepartmentManager::loadedDepartments, this, [this] {
        // When signed out, onLogin would build a name of the bare dash prefix, which is not empty
        // and would be painted.
        if (signedIn()) {
            onLogin();
        }
    });
}

SysBtn* TitleWidget::updateButton() const {
    return update_;
}

SysBtn* TitleWidget::informButton() const {
    return inform_;
}

SysBtn* TitleWidget::lockButton() const {
    return lock_;
}

QWidget* TitleWidget::closeButton() const {
    return close_;
}

QWidget* TitleWidget::brandButton() const {
    return brand_;
}

// The order is the order from left to right in layoutButtons. about_ has to stay last, because the
// user's name starts at its right edge. settings_ is left out: it stands at a fixed place and the
// entries follow it.
QVector<FlatButton*> TitleWidget::menuEntries() const {
    return {contacts_, groups_, channel_, bot_, topArticle_, workspace_, about_};
}

void TitleWidget::hideMenu() {
    settings_->hide();
    for (FlatButton* entry : menuEntries()) {
        entry->hide();
    }
}

// True while a forward target is being chosen in the one-column layout. The bar then shows the
// prompt and cancel_ in place of its usual buttons. In wide mode the bar is dimmed by the hider
// instead.
bool TitleWidget::chooserShownInOneColumn() const {
    MainWidget* main = mainWidgetOf(window_);
    return !App::wideMode() && main && main->forwardChooser();
}

// Picks the left-hand side by page, the first match winning: lock screen, forward chooser,
// settings in one column, then the full menu. showUpdateBtn follows for the right-hand side, and
// it must come last because it lays the bar out by what was shown or hidden here.
void TitleWidget::updateButtons() {
    if (window_->passcodePage()) {
        // The lock screen keeps every entry out of reach.
        cancel_->hide();
        back_->hide();
        hideMenu();
        lock_->setSysBtnStyle(titleLockedStyle);
    } else {
        lock_->setSysBtnStyle(titleLockStyle);
        if (chooserShownInOneColumn()) {
            cancel_->show();
            back_->hide();
            hideMenu();
        } else {
            cancel_->hide();
            if (!App::wideMode() && window_->settingsPage()) {
                back_->show();
                hideMenu();
            } else {
                back_->hide();
                settings_->show();
                contacts_->show();
                groups_->show();
                // The server's flags are read again on each pass, since they can change after the
                // constructor used them.
                const bool partner = serverInfo()->isPartnerPlatform();
                channel_->setVisible(!partner);
                bot_->setVisible(!partner);
                topArticle_->setVisible(serverInfo()->topArticle);
                workspace_->setVisible(workspaceSupported());
                about_->show();
            }
        }
    }
    nameShown_ = !about_->isHidden();
    showUpdateBtn();
    placeBadge();
    update();
}

// A scale of 0 counts as 1 on both sides. Saved 0 against running 1 offers nothing, while saved 3
// against running 0 compares 3 with 1 and offers a restart.
bool TitleWidget::updateOffered() const {
    return App::updateIsReady() || (Local::settings().configScale ? Local::settings().configScale : 1) !=
                                       (configuredScale ? configuredScale : 1);
}

// Settles the right-hand side in one of three ways: all hidden for the forward chooser, the update
// button, or the information button if there is news. The update button wins over the information
// button. Despite the name it also restores the lock and window buttons, so page changes have to
// come through here.
void TitleWidget::showUpdateBtn() {
    if (chooserShownInOneColumn()) {
        cancel_->show();
        for (QWidget* hidden : {static_cast<QWidget*>(lock_), static_cast<QWidget*>(update_),
                                static_cast<QWidget*>(inform_), static_cast<QWidget*>(minimize_),
                                static_cast<QWidget*>(maximize_), static_cast<QWidget*>(restore_),
                                static_cast<QWidget*>(close_)}) {
            hidden->hide();
        }
        nameShown_ = false;
        // Leaves without a layout: cancel_ stands where the last layoutButtons put it, as hidden
        // widgets are moved too.
        return;
    }
    lock_->setVisible(App::passcodeLocked());
    // Back from choosing a forward target in one column, which hid them,
    // whatever the right-hand button announces now.
    minimize_->show();
    close_->show();
    // maximized_ has not changed, so without force the call would return early and leave both
    // maximize_ and restore_ hidden.
    setMaximized(maximized_, true);
    const bool ready = App::updateIsReady();
    if (ready || updateOffered()) {
        // With an update and a new scale both pending, the update gives the text and the reason.
        update_->setText(langText(ready ? lng_menu_update : lng_menu_restart));
        update_->show();
        inform_->hide();
        layoutButtons();
        animationStart(this);
        // The scale is part of the reason, so choosing 4 after 3 was offered brings the box up
        // again.
        offerUpgrade(ready ? QStringLiteral("update") : QStringLiteral("scale %1").arg(Local::settings().configScale));
    } else {
        update_->hide();
        const QString text = informsText();
        if (!text.isEmpty()) {
            inform_->setText(text);
            inform_->show();
            layoutButtons();
            animationStart(this);
        } else {
            inform_->hide();
            // No application left to announce: the tray stops reminding.
            if (auto* main = dynamic_cast<MainWidget*>(window_->mainPage())) {
                main->stopRequestReminder();
            }
            window_->updateCounter();
            // Neither button is left to pulse.
            animationStop(this);
        }
    }
    layoutButtons();
    update();
}

void TitleWidget::offerUpgrade(const QString& reason) {
    // Once for each reason, never over the user's own box: every page
    // change runs this again.
    if (offeredUpgrade_ == reason || window_->layer() || window_->passcodePage()) {
        return;
    }
    // Stored just before the box is shown. A call turned away above leaves it untouched, so the
    // offer is made on a later pass.
    offeredUpgrade_ = reason;
    // The box's callback may run after the bar and its buttons are gone; the QPointer is null by
    // then and the click is skipped.
    QPointer<UpdateBtn> button(update_);
    window_->showLayer(new UpgradeBox(QString(), [button] {
        if (button) {
            button->onClick();
        }
    }));
}

// Chooses what inform_ announces, with an empty string for nothing. A running conference comes
// before applications, and onInformClicked tests in the same order, so the click opens what the
// text promised.
QString TitleWidget::informsText() {
    const Boxes::MenuBoxes& boxes = Boxes::menuBoxes();
    if (boxes.conferenceRunning && boxes.conferenceRunning()) {
        return langText(lng_menu_inform_video_conference);
    }
    const Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    if (!manager) {
        return QString();
    }
    const int users = manager->friendRequests().size();
    int groups = 0;
    // Held in a local so that both iterators below belong to one container.
    const auto lists = manager->groupApplicationLists();
    for (auto group = lists.cbegin(); group != lists.cend(); ++group) {
        for (const QMap<QString, QString>& record : group.value()) {
            // Counts map entries, not groups: one group with maps of 1 and 2 entries adds 3. The
            // texts below depend just on the sum being above 0.
            groups += record.size();
        }
    }
    if (users > 0 && groups > 0) {
        return langText(lng_menu_inform);
    }
    if (users > 0) {
        return langText(lng_menu_inform_user);
    }
    if (groups > 0) {
        return langText(lng_menu_inform_group);
    }
    return QString();
}

// A smaller refresh than showUpdateBtn: it leaves the update button, the tray's reminder and the
// pulse as they are.
void TitleWidget::checkApplicationInfo() {
    const QString text = informsText();
    if (text.isEmpty()) {
        inform_->hide();
    } else {
        inform_->setText(text);
        inform_->show();
    }
    layoutButtons();
}

bool TitleWidget::step(double ms) {
    // Rises from 0 at ms 0 through about 0.71 at half of titleBlinkPeriod to 1 at the full period,
    // and is back at 0 after two. fabs folds the negative half of the sine, so the level stays
    // between 0 and 1.
    const double level = std::fabs(std::sin(ms / titleBlinkPeriod * M_PI / 2));
    for (SysBtn* button : {static_cast<SysBtn*>(update_), inform_}) {
        if (!button->isHidden()) {
            button->setOverLevel(level);
        }
    }
    return true;
}

void TitleWidget::onBack() {
    window_->hideSettings();
}

void TitleWidget::onSettings() {
    window_->showSettings();
}

// Brings a hidden window up first, or the box would open where nobody sees it. That happens even
// when the answer is false, so handlers that test a server flag before this call leave the window
// alone if the flag refuses.
bool TitleWidget::prepareMenuAction() {
    if (window_->isHidden()) {
        window_->activate();
        window_->updateCounter();
    }
    return signedIn() && !window_->passcodePage();
}

// A factory may return null, and then no layer is shown.
void TitleWidget::showBox(LayeredWidget* box) {
    if (box) {
        window_->showLayer(box);
    }
}

void TitleWidget::onContacts() {
    // The factories are function objects that may be unset, hence the test before the call here
    // and in the handlers below.
    const auto& create = Boxes::menuBoxes().createContactsBox;
    if (prepareMenuAction() && create) {
        showBox(create());
    }
}

void TitleWidget::onGroups() {
    if (!prepareMenuAction()) {
        return;
    }
    auto* box = new SimpleFoldListBox(Xmpp::XmppPeerStorage::instance()->groupIds());
    // The chosen group's chat opens once the box has gone.
    connect(box, &SimpleFoldListBox::groupChosen, this, [this](const QString& group) {
        // Looked up when the group is chosen, not when the box opens, because the main page may
        // have changed in between.
        if (MainWidget* main = mainWidgetOf(window_)) {
            main->openPeerLink(group, false);
        }
    });
    showBox(box);
}

void TitleWidget::onChannels() {
    const auto& create = Boxes::menuBoxes().createChannelBox;
    if (!serverInfo()->isPartnerPlatform() && prepareMenuAction() && create) {
        showBox(create());
    }
}

void TitleWidget::onBots() {
    const auto& create = Boxes::menuBoxes().createBotBox;
    if (serverInfo()->tokenLogin != QLatin1String("korvandis") && prepareMenuAction() && create) {
        showBox(create());
    }
}

void TitleWidget::onChannelTopArticle() {
    const auto& open = Boxes::menuBoxes().openTopArticle;
    if (serverInfo()->topArticle && prepareMenuAction() && open) {
        open();
    }
}

void TitleWidget::onWorkspace() {
    const auto& open = Boxes::menuBoxes().openWorkspace;
    // Asked again at the click, as the server can withdraw support while the button is on screen.
    if (workspaceSupported() && prepareMenuAction() && open) {
        open();
    }
}

// Needs no sign-in, so it skips prepareMenuAction; the lock screen alone blocks it.
void TitleWidget::onAbout() {
    if (!window_->passcodePage()) {
        showBox(new AboutBox);
    }
}

void TitleWidget::onInformClicked() {
    const Boxes::MenuBoxes& boxes = Boxes::menuBoxes();
    if (boxes.conferenceRunning && boxes.conferenceRunning()) {
        if (boxes.showConference) {
            boxes.showConference();
        }
        // Returns even with no showConference set, so the applications box does not open under a
        // conference text.
        return;
    }
    if (!window_->passcodePage()) {
        showBox(new ApplicationInformBox);
    }
}

// Toggles the security mode. Turning it off takes a confirmation. Turning it on depends on the
// user's record: with no velk type there is just a notice, with a passcode the PasscodeBox leads
// to velkAuthed, and otherwise a confirmation is enough. The mode changes in the boxes' callbacks,
// not in this call.
void TitleWidget::onVelkClicked() {
    if (!App::securityModeOffered() || !signedIn() || window_->passcodePage()) {
        return;
    }
    MainWidget* main = mainWidgetOf(window_);
    // The click is dropped while the chat list loads, with a log line and nothing on screen.
    if (main && main->dialogsWidget() && main->dialogsWidget()->loadingDialogs()) {
        LOG_INFO(QStringLiteral("now in data loading, do not change security mode"));
        return;
    }
    if (App::securityMode()) {
        auto* box = new ConfirmBox(langText(lng_velk_close_comfirm));
        connect(box, &ConfirmBox::confirmed, this, [] { App::setSecurityMode(false); });
        showBox(box);
        return;
    }
    const Xmpp::User* self = Xmpp::XmppPeerStorage::instance()->user(Xmpp::XmppManager::currentUsername());
    if (!self) {
        return;
    }
    if (self->velkType() == Xmpp::User::None) {
        showBox(new InformBox(langText(lng_velk_not_binding)));
    } else if (self->passcode()) {
        auto* box = new PasscodeBox;
        connect(box, &PasscodeBox::passcodeAuthed, this, &TitleWidget::velkAuthed);
        showBox(box);
    } else {
        auto* box = new ConfirmBox(langText(lng_velk_open_comfirm));
        connect(box, &ConfirmBox::confirmed, this, [] { App::setSecurityMode(true); });
        showBox(box);
    }
}

// Shared ending of both passcode paths. The offer is tested again because it may have been
// withdrawn while the box was open.
void TitleWidget::velkAuthed() {
    if (!App::securityModeOffered()) {
        return;
    }
    App::setSecurityMode(true);
    showBox(new TipsMessageBox(langText(lng_velk_opened)));
}

void TitleWidget::onVerifyPasscode() {
    if (!App::securityModeOffered() || !signedIn()) {
        return;
    }
    auto* box = new PasscodeBox;
    connect(box, &PasscodeBox::passcodeAuthed, this, &TitleWidget::velkAuthed);
    showBox(box);
}

void TitleWidget::onLogin() {
    const QString name = Xmpp::XmppManager::currentUsername();
    const Xmpp::User* self = Xmpp::XmppPeerStorage::instance()->user(name);
    // A missing user record or an empty full name falls back to the username, so the account u1
    // without a full name shows as the dash prefix and u1.
    nameText_ = QStringLiteral(" -    ") + (self && !self->fullName().isEmpty() ? self->fullName() : name);
    // hitTest uses this width, so it must be measured with the font that paintEvent draws in, and
    // anew with each change of the text.
    nameWidth_ = App::textWidth(nameText_, titleFont->font);
    layoutButtons();
    update();
}

void TitleWidget::onLogout() {
    nameShown_ = false;
    // Clearing the text matters more than the flag: layoutButtons sets nameShown_ again from
    // about_ and this text, and would bring the old name back.
    nameText_.clear();
    nameWidth_ = 0;
    update();
}

// The argument settles just the label, with the standard text when the server gives no name.
// Whether the button shows is decided in updateButtons from the server's workspace_open.
void TitleWidget::serverSupportWorkspaceChange(bool supported) {
    if (supported) {
        const QString name = serverInfo()->globalParams.workspace_name;
        workspace_->setText(name.isEmpty() ? langText(lng_menu_workspace) : name);
    }
    updateButtons();
}
