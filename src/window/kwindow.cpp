/*
 * Decides what the main window shows: one slot each for the login, main, settings and lock pages,
 * and one layer for boxes above them. A page change usually takes a picture of the old page,
 * empties slots through endPage, fills one through makePage, slides the new page in and restacks
 * what lies on top. A non-null passcode_ is the locked state, which showLayer, showSettings and
 * checkAutoLock consult before acting. Input arrives through an application-wide event filter that
 * records user activity, opens links and starts frame drags.
 */
#include "window/kwindow.h"

#include "app/app_registry.h"
#include "app/quitting.h"
#include "app/window_pages.h"
#include "app/window_state.h"
#include "boxes/confirm_box.h"
#include "core/clock.h"
#include "core/logs.h"
#include "core/start_options.h"
#include "gui/gui_hooks.h"
#include "gui/popup_menu.h"
#include "lang/langtext.h"
#include "storage/clearmanager.h"
#include "storage/settingsvalues.h"
#include "storage/storagepaths.h"
#include "style/style_constants.h"
#include "window/auto_lock.h"
#include "window/background_widget.h"
#include "window/connecting_widget.h"
#include "window/internal_link.h"
#include "window/main_audio.h"
#include "window/main_widget.h"
#include "window/plain_title_bar.h"
#include "window/screenshot_part.h"
#include "window/standalone_windows.h"
#include "window/tray_icon.h"
#include "xmpp/session/xmppmanager.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileOpenEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWindow>

namespace {

const int kInactivePressMs = 200;
const int kActiveCheckMs = 1000;
const int kMinimizedCheckMs = 5000;
// Each move or resize starts the position timer over, so during a drag it doesn't run out until
// the window has rested this long.
const int kPositionSaveMs = 1000;

}  // namespace

KWindow::KWindow(std::unique_ptr<Platform::NativeWindow> native) : PsMainWindow(std::move(native)) {
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("MainWindow"));
    }
    resize(int(appWindowDefaultWidth), int(appWindowDefaultHeight));
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    // What shows where no page covers the window.
    central->setAutoFillBackground(true);
    setCentralWidget(central);
    setWindowTitle(langText(lng_app_title));
    inactiveTimer_.setSingleShot(true);
    connect(&inactiveTimer_, &QTimer::timeout, this, &KWindow::onInactiveTimer);
    activeTimer_.setSingleShot(true);
    connect(&activeTimer_, &QTimer::timeout, this, [this] { updateIsActive(); });
    autoLock_ = new AutoLock(this);
    connect(autoLock_, &AutoLock::checkRequested, this, &KWindow::checkAutoLock);
    const int sides[3] = {16, 32, 64};
    for (int i = 0; i != 3; ++i) {
        icons_[i] = icon256().scaledToWidth(sides[i], Qt::SmoothTransformation);
        largeIcons_[i] = iconLarge256().scaledToWidth(sides[i], Qt::SmoothTransformation);
    }
    // With these two attributes Qt erases nothing before a paint, so what the pages leave
    // uncovered has to be filled by the central widget's background.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The desktop session ends: the program quits once, as on any quit.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [] { App::quit(); });

    // The hooks capture this window, so the destructor has to empty them again. A widget that is
    // no LayeredWidget is ignored by showLayer and stays with its caller.
    GuiHooks &hooks = guiHooks();
    hooks.showLayer = [this](QWidget *box) {
        if (auto *layered = qobject_cast<LayeredWidget *>(box)) {
            showLayer(layered);
        }
    };
    hooks.closeLayer = [this] { hideLayer(); };
    hooks.fileDialogParent = [this]() -> QWidget * { return this; };
    hooks.mainWidgetExists = [this] { return main_ != nullptr; };
}

KWindow::~KWindow() {
    LOG_INFO(QStringLiteral("~KWindow"));
    GuiHooks &hooks = guiHooks();
    hooks.showLayer = nullptr;
    hooks.closeLayer = nullptr;
    hooks.fileDialogParent = nullptr;
    hooks.mainWidgetExists = nullptr;
    qApp->removeEventFilter(this);
    delete clearManager_;
    clearManager_ = nullptr;
    delete connecting_;
    connecting_ = nullptr;
    trayIcon_.reset();
    delete trayMenu_;
    trayMenu_ = nullptr;
    // The pages are deleted here, while the window's own members still exist: the destroyed
    // handler set in makePage writes to these slots, which would be gone by the time QWidget
    // deletes its children.
    for (App::WindowPage **page : {&intro_, &main_, &settings_, &passcode_}) {
        if (*page) {
            delete (*page)->pageWidget();
            *page = nullptr;
        }
    }
    // Layers closed earlier still wait for their deletion; they must not
    // outlive the window part they report to.
    layer_ = nullptr;
    qDeleteAll(findChildren<BackgroundWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

void KWindow::prepareWindow() {
    if (prepared_) {
        return;
    }
    prepared_ = true;
    psInitNativeWindow();
    qApp->installEventFilter(this);
    QPalette p(palette());
    p.setColor(QPalette::Window, windowBg->color);
    setPalette(p);
    App::WindowPages &pages = App::windowPages();
    // The title bar has to exist before the saved geometry is restored, because resizeEvent lays
    // out nothing and leaves the wide mode alone while title_ is null.
    title_ = pages.createTitle ? pages.createTitle(this) : nullptr;
    if (!title_) {
        title_ = new PlainTitleBar(this);
    }
    title_->titleWidget()->setGeometry(0, 0, width(), titleHeight());
    title_->titleWidget()->show();
    psRestoreGeometry();
    // The banner follows the session from the login page on, across logouts.
    if (Xmpp::XmppManager *session = Xmpp::XmppManager::instance()) {
        connect(session, &Xmpp::XmppManager::connectionChanged, this, &KWindow::updateStatus);
        connect(session, &Xmpp::XmppManager::velkConnectStateChanged, this, &KWindow::updateStatus);
    }
}

int KWindow::titleHeight() const {
    // The qualifier picks the style constant; a plain titleHeight would name this method.
    return int(::titleHeight);
}

// Gives null when there is no factory or the factory makes nothing, so a caller has to test its
// slot before using the page. The new page is sized to the area below the title bar and shown at
// once.
App::WindowPage *KWindow::makePage(const std::function<App::WindowPage *(QWidget *)> &factory) {
    App::WindowPage *page = factory ? factory(this) : nullptr;
    if (!page) {
        return nullptr;
    }
    QWidget *widget = page->pageWidget();
    widget->setGeometry(0, titleHeight(), width(), height() - titleHeight());
    // A page that goes by itself is forgotten.
    connect(widget, &QObject::destroyed, this, [this, page] {
        // The page is compared by address and not used: when destroyed is emitted, its derived
        // parts are already gone. A slot that meanwhile holds another page is left alone.
        for (App::WindowPage **slot : {&intro_, &main_, &settings_, &passcode_}) {
            if (*slot == page) {
                *slot = nullptr;
            }
        }
    });
    widget->show();
    return page;
}

App::WindowPage *KWindow::makeMainPage() {
    const App::WindowPages::Factory &factory = App::windowPages().createMain;
    return makePage(factory ? factory : [](QWidget *window) -> App::WindowPage * { return new MainWidget(window); });
}

void KWindow::endPage(App::WindowPage *&page) {
    if (!page) {
        return;
    }
    App::WindowPage *ending = page;
    // The slot is emptied first, so code that runs during the rest of the ending no longer finds
    // this page in it.
    page = nullptr;
    ending->stopAnimation();
    QWidget *widget = ending->pageWidget();
    // Drops the destroyed handler along with the widget's other connections to the window. The
    // deletion itself waits for the event loop, since the page's own code may still be on the call
    // stack.
    widget->disconnect(this);
    widget->hide();
    widget->deleteLater();
}

QPixmap KWindow::grabCurrentPage() const {
    // Settings come first because they lie over a login or main page that keeps its slot while
    // hidden. With no page at all the pixmap is null.
    for (App::WindowPage *page : {settings_, intro_, main_, passcode_}) {
        if (page) {
            return grabWidget(page->pageWidget());
        }
    }
    return QPixmap();
}

void KWindow::closeLayerNow() {
    if (!layer_) {
        return;
    }
    // The pointer is kept aside because forgetLayer may clear layer_ during onClose. A layerHidden
    // queued from there does nothing later, as layer_ no longer points to this layer.
    BackgroundWidget *old = layer_;
    old->onClose();
    old->hide();
    layer_ = nullptr;
    old->deleteLater();
}

void KWindow::clearPages() {
    endPage(passcode_);
    clearPagesUnderLock();
}

void KWindow::clearPagesUnderLock() {
    closeLayerNow();
    endPage(settings_);
    if (main_) {
        // What plays belongs to the account's chats, whose records go with
        // its page (a log-out frees them next), as a reload stops it.
        mainAudio().stopPlaying();
    }
    endPage(main_);
    endPage(intro_);
    updateTitleButtons();
}

void KWindow::showIntro(bool animated, bool next) {
    // A login page already on view is kept with the step it has reached; once a main page exists,
    // the login page is built anew.
    if (intro_ && !intro_->pageWidget()->isHidden() && !main_) {
        return;
    }
    // The picture has to be taken before clearPages, which hides the page and empties its slot.
    const QPixmap previous = animated ? grabCurrentPage() : QPixmap();
    clearPages();
    intro_ = makePage(App::windowPages().createIntro);
    if (intro_) {
        if (next) {
            intro_->nextStep();
        }
        if (animated) {
            intro_->slideIn(previous, false);
        }
    }
    raiseOverlays();
}

void KWindow::setupMain(bool animated) {
    // A sign-in still going on when the window locked ends under the lock:
    // the main page waits below it for the passcode.
    const bool locked = passcode_ != nullptr;
    const QPixmap previous = animated && !locked ? grabCurrentPage() : QPixmap();
    if (locked) {
        clearPagesUnderLock();
    } else {
        clearPages();
    }
    main_ = makeMainPage();
    // Under the lock the new page is only hidden, not left out: unlockPasscode looks for it in
    // main_ and shows it.
    if (main_ && locked) {
        main_->pageWidget()->hide();
    } else if (main_ && animated) {
        main_->slideIn(previous, false);
    }
    joinSession();
    updateTitleButtons();
    raiseOverlays();
    checkAutoLock();
}

void KWindow::lockWithPasscode() {
    // Taken while the page is still visible, as the start of the lock screen's slide. Ending a
    // lock page that is already there lets a second lock replace the first instead of stacking on
    // it.
    const QPixmap previous = grabCurrentPage();
    endPage(passcode_);
    passcode_ = makePage(App::windowPages().createPasscode);
    // The pages are hidden but keep their slots, which is how unlockPasscode knows what to bring
    // back.
    for (App::WindowPage *page : {main_, settings_, intro_}) {
        if (page) {
            page->pageWidget()->hide();
        }
    }
    // An open box, and the main widget's windows of their own, show the
    // content the lock keeps out of reach; they wait, hidden and as they
    // were, for the unlock.
    if (layer_) {
        layer_->hide();
    }
    StandaloneWindows::hideAll();
    // A capture's frozen picture of the screen, the chat in it, would stay
    // above every window.
    ScreenShot::endCapture();
    // A file dialog left open would answer whoever sits at the locked window
    // (a file sent to the open chat, a place to save its media): cancelled.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QFileDialog *>(top);
        if (dialog && dialog->isVisible()) {
            dialog->reject();
        }
    }
    if (passcode_) {
        passcode_->slideIn(previous, false);
    }
    autoLock_->clearDue();
    updateTitleButtons();
    raiseOverlays();
    setInnerFocus();
}

void KWindow::unlockPasscode() {
    if (!passcode_) {
        return;
    }
    // This has to come first: setInnerFocus and checkAutoLock below both treat a non-null
    // passcode_ as still locked.
    endPage(passcode_);
    // The settings page covers the login or main page it was opened over.
    if (App::WindowPage *shown = settings_ ? settings_ : main_ ? main_ : intro_) {
        shown->pageWidget()->show();
    }
    if (layer_) {
        layer_->show();
    }
    StandaloneWindows::showHidden();
    updateTitleButtons();
    raiseOverlays();
    setInnerFocus();
    checkAutoLock();
}

void KWindow::checkAutoLock() {
    if (!App::passcodeLocked() || passcode_) {
        return;
    }
    if (autoLock_->lockDue(Local::settings().autoLock)) {
        lockWithPasscode();
    }
}

void KWindow::showSettings() {
    if (Xmpp::XmppManager::currentUsername().isEmpty() || passcode_) {
        return;
    }
    if (isHidden()) {
        activate();
    }
    hideLayer(true);
    if (settings_) {
        hideSettings();
        return;
    }
    // Taken before settings_ is filled, since grabCurrentPage prefers that slot and would picture
    // the new page itself.
    const QPixmap previous = grabCurrentPage();
    settings_ = makePage(App::windowPages().createSettings);
    // Without a settings page the page below stays: hidden, nothing would
    // take its place, and nothing would bring it back.
    if (!settings_) {
        return;
    }
    if (App::WindowPage *below = intro_ ? intro_ : main_) {
        below->stopAnimation();
        below->pageWidget()->hide();
    }
    settings_->slideIn(previous, false);
    updateTitleButtons();
    raiseOverlays();
}

void KWindow::hideSettings(bool fast) {
    if (!settings_ || passcode_) {
        return;
    }
    // Here the settings page is the picture wanted, so it is grabbed before endPage. A fast hide
    // needs no picture because nothing slides.
    const QPixmap previous = fast ? QPixmap() : grabCurrentPage();
    endPage(settings_);
    if (App::WindowPage *below = intro_ ? intro_ : main_) {
        below->pageWidget()->show();
        if (!fast) {
            below->slideIn(previous, true);
        }
    }
    updateTitleButtons();
    raiseOverlays();
}

// The last one raised ends on top: the banner above the layer, the layer above the title bar. A
// newly made page is placed above its siblings, so the methods that fill a slot call this
// afterwards.
void KWindow::raiseOverlays() {
    if (title_) {
        title_->titleWidget()->raise();
    }
    if (layer_) {
        layer_->raise();
    }
    if (connecting_) {
        connecting_->raise();
    }
}

void KWindow::updateTitleButtons() {
    if (title_) {
        title_->updateButtons();
    }
}

App::MainWidgetSeam *KWindow::mainWidget() {
    return main_ ? main_->mainWidget() : nullptr;
}

void KWindow::showLayer(LayeredWidget *box, bool fast, bool modal, bool noShadow) {
    if (!box) {
        return;
    }
    if (passcode_ && !box->showsOverLock()) {
        // The lock screen keeps the window's content out of reach: no box
        // opens over it but a notice that ends the session.
        LOG_WARNING(QStringLiteral("a box was refused while the window is locked"));
        box->hide();
        box->deleteLater();
        return;
    }
    // A box that takes the place of another appears without animation. This must be read before
    // closeLayerNow, which empties layer_.
    fast = fast || layer_;
    closeLayerNow();
    layer_ = new BackgroundWidget(this, this, box, !noShadow);
    layer_->setModal(modal);
    if (fast) {
        layer_->finishAppearance();
    }
}

void KWindow::replaceLayer(LayeredWidget *box) {
    if (!box) {
        return;
    }
    // A layer waiting under the lock screen is no place for a box that shows
    // over it.
    if (layer_ && !layer_->hiding() && !layer_->isHidden()) {
        if (passcode_ && !box->showsOverLock()) {
            LOG_WARNING(QStringLiteral("a box was refused while the window is locked"));
            box->hide();
            box->deleteLater();
            return;
        }
        layer_->replaceInner(box);
        return;
    }
    showLayer(box);
}

void KWindow::hideLayer(bool fast) {
    if (!layer_) {
        return;
    }
    if (fast) {
        closeLayerNow();
    } else {
        // Only begins the closing: layer_ stays set until layerHidden or forgetLayer clears it, so
        // code in between has to ask hiding() as well.
        layer_->onClose();
    }
}

void KWindow::layerHidden() {
    if (layer_) {
        BackgroundWidget *old = layer_;
        old->hide();
        layer_ = nullptr;
        old->deleteLater();
    }
    setInnerFocus();
}

void KWindow::forgetLayer(const BackgroundWidget *layer) {
    if (layer_ == layer) {
        layer_ = nullptr;
    }
}

void KWindow::queueLayerHidden(const BackgroundWidget *layer) {
    // A box shown before this runs has a layer of its own, which stays.
    const QPointer<const BackgroundWidget> ending(layer);
    QTimer::singleShot(0, this, [this, ending] {
        if (ending && ending.data() == layer_) {
            layerHidden();
        }
    });
}

// Goes from the top down to what the user can reach. A layer hidden by the lock is passed over, so
// the lock page gets the focus; a login page alone is left as it is.
void KWindow::setInnerFocus() {
    if (layer_ && layer_->box() && !layer_->hiding() && !layer_->isHidden()) {
        layer_->box()->focusContent();
    } else if (passcode_) {
        passcode_->setInnerFocus();
    } else if (settings_) {
        settings_->setInnerFocus();
    } else if (main_) {
        main_->setInnerFocus();
    }
}

bool KWindow::contentOverlapped(QWidget *widget, const QRect &rect) const {
    if (!layer_ || layer_->isHidden() || !widget) {
        return false;
    }
    // The layer compares in screen coordinates, so the rectangle's corner is mapped while its size
    // stays the same.
    return layer_->contentOverlapped(QRect(widget->mapToGlobal(rect.topLeft()), rect.size()));
}

void KWindow::showTip(const QString &text) {
    showLayer(new TipsMessageBox(text));
}

// Points beyond the window's edges get a border code, corners before sides: in an 800 by 600
// window (-3, -2) gives 12, (400, -2) gives 5 and (800, 300) gives 7. A maximized or full-screen
// window has no such border, and those points end as 0.
int KWindow::hitTest(const QPoint &p) const {
    const int w = width(), h = height();
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        if (p.y() < 0) {
            return p.x() < 0 ? 12 : p.x() >= w ? 6 : 5;
        }
        if (p.y() >= h) {
            return p.x() < 0 ? 10 : p.x() >= w ? 8 : 9;
        }
        if (p.x() < 0) {
            return 11;
        }
        if (p.x() >= w) {
            return 7;
        }
    }
    if (title_) {
        const QWidget *bar = title_->titleWidget();
        // The bar is asked in its own coordinates. Its 0 means no special area, and the point then
        // counts as plain window content, 1.
        if (const int area = title_->hitTest(p - bar->pos())) {
            return area;
        }
    }
    return rect().contains(p) ? 1 : 0;
}

void KWindow::openLinkEvent(QFileOpenEvent *event) {
    // The encoded form keeps an escaped "&" distinct from one that separates parameters, which
    // readInternalLink relies on.
    openLink(QString::fromUtf8(event->url().toEncoded()));
    activate();
}

void KWindow::openLink(const QString &link) {
    const QString trimmed = link.trimmed();
    if (trimmed.startsWith(QLatin1String("qv://"), Qt::CaseInsensitive)) {
        pendingInternalLink() = trimmed;
    }
    // A main widget not started yet opens the link at its start, once the
    // peers it may name are there.
    if (auto *widget = main_ ? dynamic_cast<MainWidget *>(main_) : nullptr;
        widget && widget->opensLinks() && !pendingInternalLink().isEmpty()) {
        // Copied and cleared before the opening, so a call back into openLink can't open it twice,
        // and a link stored meanwhile isn't wiped.
        const QString pending = pendingInternalLink();
        pendingInternalLink().clear();
        widget->openInternalUrl(pending);
    }
}

void KWindow::openStartTargets() {
    // Taken once: a later copy's link goes in its place.
    const QString link = startOptions().startUrl;
    startOptions().startUrl.clear();
    openLink(link);
    // The main page may come from a factory and be something other than MainWidget; the cast then
    // gives null and these steps are skipped.
    if (auto *widget = main_ ? dynamic_cast<MainWidget *>(main_) : nullptr) {
        widget->openTargetsWhenOnline();
        widget->checkPendingShare();
    }
}

void KWindow::recordUserAction() {
    // The time is set before checkIdleFinish, so anything that asks for the last action from there
    // gets the new one.
    App::setLastUserAction(qint64(elapsedMs()));
    App::setDesktopLocked(false);
    if (auto *widget = main_ ? dynamic_cast<MainWidget *>(main_) : nullptr; widget && widget->idle()) {
        widget->checkIdleFinish();
    }
}

// Installed on the application, so it sees the events of other objects too, before they do.
// Activation and file-open events are therefore taken only when addressed to the application
// itself.
bool KWindow::eventFilter(QObject *object, QEvent *event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            recordUserAction();
            break;
        case QEvent::MouseMove:
            // A move counts only as the end of an idle spell.
            if (auto *widget = main_ ? dynamic_cast<MainWidget *>(main_) : nullptr; widget && widget->idle()) {
                recordUserAction();
            }
            break;
        case QEvent::ApplicationActivate:
            if (object == qApp) {
                recordUserAction();
                QTimer::singleShot(1, this, &KWindow::checkHistoryActivation);
            }
            break;
        case QEvent::FileOpen:
            if (object == qApp) {
                openLinkEvent(static_cast<QFileOpenEvent *>(event));
            }
            break;
        default:
            break;
    }
    // Qt delivers a press to the native window object first and then to the widget; the widget
    // test lets the first delivery pass, so the position can be mapped from a real widget.
    if (event->type() == QEvent::MouseButtonPress && object->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(object);
        auto *press = static_cast<QMouseEvent *>(event);
        if (widget->window() == this && !isActiveWindow()) {
            // The click that activates the window: the chat view takes the
            // flag over on its next press so that it does not act on it.
            inactivePress_ = true;
            // If no view takes the flag over, the timer drops it after 200 ms, so a later click
            // isn't mistaken for the activating one.
            inactiveTimer_.start(kInactivePressMs);
        }
        if (press->button() == Qt::LeftButton && widget->window() == this && positionReady() &&
            // From the widget, not the screen: under a window manager the
            // window's own idea of where it is may lag.
            psStartFrameDrag(widget == this ? press->pos() : widget->mapTo(this, press->pos()))) {
            // Once a frame drag has started the press is swallowed, and the widget under the
            // pointer doesn't react to it.
            return true;
        }
    }
    return PsMainWindow::eventFilter(object, event);
}

void KWindow::resizeEvent(QResizeEvent *e) {
    PsMainWindow::resizeEvent(e);
    if (!title_) {
        return;
    }
    const bool wide = width() >= int(windowWideWidth);
    // The shared flag is compared first, so the buttons are updated when the width crosses the
    // limit and not at each step of a resize.
    if (wide != App::wideMode()) {
        App::setWideMode(wide);
        updateTitleButtons();
        if (!wide) {
            title_->updateUnreadBadge();
        }
    }
    title_->titleWidget()->setGeometry(0, 0, width(), titleHeight());
    // Hidden pages are resized as well, so one that comes back from under the settings or the lock
    // already fits. The layer, unlike the pages, covers the title bar too.
    for (App::WindowPage *page : {intro_, main_, settings_, passcode_}) {
        if (page) {
            page->pageWidget()->setGeometry(0, titleHeight(), width(), height() - titleHeight());
        }
    }
    if (layer_) {
        layer_->setGeometry(0, 0, width(), height());
    }
    placeConnectingBanner();
    if (positionReady()) {
        positionTimer().start(kPositionSaveMs);
    }
    emit resized(QSize(width(), height() - titleHeight()));
}

void KWindow::moveEvent(QMoveEvent *e) {
    PsMainWindow::moveEvent(e);
    if (positionReady()) {
        positionTimer().start(kPositionSaveMs);
    }
}

void KWindow::changeEvent(QEvent *e) {
    PsMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates states = windowState();
        // The state is a set of flags, and a window minimized from maximized carries both.
        // Minimized is tested first, so that window is reported as minimized.
        stateChanged(states & Qt::WindowMinimized    ? Qt::WindowMinimized
                     : states & Qt::WindowMaximized  ? Qt::WindowMaximized
                     : states & Qt::WindowFullScreen ? Qt::WindowFullScreen
                                                     : Qt::WindowNoState);
    } else if (e->type() == QEvent::ActivationChange) {
        updateIsActive(kActiveCheckMs);
        // The open chat may be read now; the tray menu's first entry hides
        // an active window, else shows it.
        QTimer::singleShot(1, this, &KWindow::checkHistoryActivation);
    }
}

void KWindow::stateChanged(Qt::WindowState state) {
    recordUserAction();
    updateIsActive(state == Qt::WindowMinimized ? kMinimizedCheckMs : kActiveCheckMs);
    psSyncSystemMenu(state);
    psSavePosition(state);
    emit windowStateChanged(state);
}

// With a timeout it only schedules: the timer calls back with 0, and that call reads the state.
// Each new request restarts the timer, so a burst of changes ends in one reading, timed from the
// last request.
void KWindow::updateIsActive(int timeout) {
    if (timeout) {
        activeTimer_.start(timeout);
        return;
    }
    active_ = isWindowActive();
    if (auto *widget = main_ ? dynamic_cast<MainWidget *>(main_) : nullptr) {
        widget->updateOnline();
    }
}

bool KWindow::isWindowActive() const {
    return isActiveWindow() && isVisible() && !(windowState() & Qt::WindowMinimized);
}

void KWindow::activate() {
    // Clears just the minimized flag, so a window that was maximized comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    setVisible(true);
    activateWindow();
    updateIsActive(kActiveCheckMs);
}

void KWindow::onInactiveTimer() {
    inactivePress_ = false;
    inactiveTimer_.stop();
}

void KWindow::quit() {
    LOG_INFO(QStringLiteral("~KWindow::quit"));
}

void KWindow::startLocalClear(int mask) {
    // A manager that accepts the task carries on with it. One that refuses is left to deleteLater
    // and a new manager takes its place.
    if (clearManager_ && clearManager_->addTask(mask)) {
        return;
    }
    if (clearManager_) {
        clearManager_->deleteLater();
    }
    // Made without a parent, because Qt refuses to move an object that has one to another thread.
    clearManager_ = new Local::ClearManager();
    clearManager_->addTask(mask);
    connect(clearManager_, &Local::ClearManager::succeed, this, &KWindow::onClearFinished);
    connect(clearManager_, &Local::ClearManager::failed, this, &KWindow::onClearFailed);
    QThread *thread = clearManager_->workerThread();
    // The move comes before the thread starts, so onStart runs in the worker thread. Signals
    // emitted from there are queued and reach the window's slots in its own thread.
    clearManager_->moveToThread(thread);
    connect(thread, &QThread::started, clearManager_, &Local::ClearManager::onStart);
    thread->start();
}

void KWindow::onClearFinished(int task, void *manager) {
    // The pointer serves only for comparison. A late signal from a replaced manager, or a null
    // one, leaves the current manager running, while the result is passed on in each case.
    if (manager && manager == clearManager_) {
        clearManager_->deleteLater();
        clearManager_ = nullptr;
    }
    emit tempDirCleared(task);
}

void KWindow::onClearFailed(int task, void *manager) {
    if (manager && manager == clearManager_) {
        clearManager_->deleteLater();
        clearManager_ = nullptr;
    }
    emit tempDirClearFailed(task);
}

// 0 while a clearing task is pending, 1 when the folder exists, 2 when it doesn't or has no path.
// The task is checked first, as the folder may still be there in the middle of a clearing.
int KWindow::downloadsFolderState() const {
    if (clearManager_ && clearManager_->hasTask()) {
        return 0;
    }
    const QString path = Local::tempDownloadsPath();
    return !path.isEmpty() && QDir(path).exists() ? 1 : 2;
}
