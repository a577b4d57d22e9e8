/*
 * Fills the frameless browser window with a title bar, a web page and an on-demand download
 * history, and turns what the user does into signals. The constructor ties page, script channel
 * and bridge together and forwards button clicks; replies from outside come in through plain
 * methods and are passed to the history or the bridge. Page and history share one area, and
 * whether the view is hidden tells which of them is showing. Title buttons are placed by hand, so
 * a visibility change that shifts its neighbours needs layoutTitle. A mouse press stores region,
 * pointer and window geometry, and later moves compute the window's place from those.
 */
#include "browser/browser_panel.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QWebChannel>
#include <QWebEngineProfile>

#include "browser/browser_pixmaps.h"
#include "browser/browser_style.h"
#include "browser/download_panel.h"
#include "browser/inform_box.h"
#include "browser/velk_js_bridge.h"
#include "browser/velk_web_page.h"
#include "browser/velk_web_view.h"

namespace {

const int kCornerBand = 12;
const int kEdgeBand = 6;

// Opposite corners share a diagonal cursor, because dragging either stretches the window along the
// same diagonal. None and Move leave the switch and get the plain arrow.
Qt::CursorShape cursorOf(DragRegion region) {
    switch (region) {
    case DragRegion::Top:
    case DragRegion::Bottom:
        return Qt::SizeVerCursor;
    case DragRegion::Left:
    case DragRegion::Right:
        return Qt::SizeHorCursor;
    case DragRegion::TopLeft:
    case DragRegion::BottomRight:
        return Qt::SizeFDiagCursor;
    case DragRegion::TopRight:
    case DragRegion::BottomLeft:
        return Qt::SizeBDiagCursor;
    case DragRegion::None:
    case DragRegion::Move:
        break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

// The buttons and the dimmer are members as well as child widgets. They are destroyed before the
// QWidget base and take themselves off its child list, so Qt does not delete them a second time.
// The view, bridge and channel are heap objects that go with their parent.
VelkChatWebBroswer_impl::VelkChatWebBroswer_impl(QWidget* window, bool maximized)
    : QWidget(window),
      bridge(new VelkJsBridge(this)),
      logoButton(this, BrowserPixmaps::instance().titleLogo()),
      refreshButton(this, BrowserStyle::refreshText(), BrowserStyle::appFont(), Qt::white),
      collectButton(this, BrowserStyle::collectText(), BrowserStyle::appFont(), Qt::white),
      shareButton(this, BrowserStyle::shareText(), BrowserStyle::appFont(), Qt::white),
      channelButton(this, BrowserStyle::channelText(), BrowserStyle::appFont(), Qt::white),
      openOutsideButton(this, BrowserStyle::openoutsideText(), BrowserStyle::appFont(), Qt::white),
      webFileButton(this, BrowserStyle::webFileText(), BrowserStyle::appFont(), Qt::white),
      minButton(this, BrowserPixmaps::instance().titleMinimize()),
      maxButton(this, BrowserPixmaps::instance().titleMaximize()),
      restoreButton(this, BrowserPixmaps::instance().titleRestore()),
      closeButton(this, BrowserPixmaps::instance().titleClose()),
      backButton(this, BrowserStyle::webFileBackText(), BrowserStyle::appFont(), Qt::white),
      dimmer(this) {
    // The view starts one pixel in and just below the title bar. Its size comes later from
    // layoutTitle, which the resize event runs.
    view = new VelkChatWebView(this);
    view->move(1, BrowserStyle::titleHeight());
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    page = new VelkWebEnginePage(profile, view);
    connect(profile, &QWebEngineProfile::downloadRequested, this, &VelkChatWebBroswer_impl::downloadRequested);
    channelObject = new QWebChannel(this);
    // Page scripts find the bridge under this registered name, so it must match what they look up.
    // The object is registered and the channel attached before any address is loaded.
    channelObject->registerObject(QStringLiteral("jsbridge"), bridge);
    page->setWebChannel(channelObject);
    view->setPage(page);
    // Passing a function instead of a URL makes each call read the page's address at that moment,
    // so navigation needs no update here.
    bridge->setPageAddress([this] { return page->url(); });

    connect(bridge, &VelkJsBridge::getWebMessage, this, &VelkChatWebBroswer_impl::onGetWebMessage);
    connect(bridge, &VelkJsBridge::receiveLog, this, &VelkChatWebBroswer_impl::receiveLog);
    connect(bridge, &VelkJsBridge::currentUserInfo, this, &VelkChatWebBroswer_impl::currentUserInfo);

    logoButton.setStateDisabled(true);
    connect(&minButton, &Button::clicked, this, &VelkChatWebBroswer_impl::miniSizeClicked);
    connect(&maxButton, &Button::clicked, this, &VelkChatWebBroswer_impl::maxSizeClicked);
    connect(&restoreButton, &Button::clicked, this, &VelkChatWebBroswer_impl::restoreClicked);
    connect(&closeButton, &Button::clicked, this, &VelkChatWebBroswer_impl::closeClicked);
    connect(&refreshButton, &Button::clicked, this, &VelkChatWebBroswer_impl::refresh);
    connect(&collectButton, &Button::clicked, this, &VelkChatWebBroswer_impl::storeToVelk);
    connect(&shareButton, &Button::clicked, this, &VelkChatWebBroswer_impl::shareToFriend);
    connect(&channelButton, &Button::clicked, this, &VelkChatWebBroswer_impl::channel);
    connect(&openOutsideButton, &Button::clicked, this, &VelkChatWebBroswer_impl::openOutside);
    connect(&webFileButton, &Button::clicked, this, &VelkChatWebBroswer_impl::onWebFile);
    connect(&backButton, &Button::clicked, this, &VelkChatWebBroswer_impl::onWebFileBack);

    // Only one of the restore and maximise buttons shows at a time, starting from the state given
    // by the caller. Nothing is placed yet: the first resize event does that.
    restoreButton.setVisible(maximized);
    maxButton.setVisible(!maximized);
    backButton.hide();
    channelButton.setVisible(BrowserStyle::channelButtonVisible());
    openOutsideButton.setVisible(BrowserStyle::openOutsideButtonVisible());
    collectButton.setVisible(BrowserStyle::storeButtonVisible());
    shareButton.setVisible(BrowserStyle::shareButtonVisible());

    // Black at alpha 40 of 255 darkens what lies below by about 16 percent. A plain child widget
    // paints its palette background only with auto-fill on.
    QPalette shade = dimmer.palette();
    shade.setColor(QPalette::Window, QColor(0, 0, 0, 40));
    dimmer.setPalette(shade);
    dimmer.setAutoFillBackground(true);
    dimmer.setGeometry(0, 0, width(), height());
    dimmer.hide();
}

VelkChatWebBroswer_impl::~VelkChatWebBroswer_impl() {
    // The page goes before the view and the channel it uses.
    delete page;
}

// Looks a button up by its exact, case-sensitive name, whether it is shown or hidden; an unknown
// name gives null. In a const method the members are const, hence the cast on return.
Button* VelkChatWebBroswer_impl::titleButton(const QString& name) const {
    const std::pair<const char*, const Button*> buttons[] = {
        {"logo", &logoButton},       {"refresh", &refreshButton}, {"collect", &collectButton},
        {"share", &shareButton},     {"channel", &channelButton}, {"openOutside", &openOutsideButton},
        {"min", &minButton},         {"max", &maxButton},         {"restore", &restoreButton},
        {"close", &closeButton},     {"webFile", &webFileButton}, {"back", &backButton}};
    for (const auto& entry : buttons) {
        if (name == QLatin1String(entry.first)) {
            return const_cast<Button*>(entry.second);
        }
    }
    return nullptr;
}

// Leaves the download history first, so the new page is not loaded behind it and the back button
// goes away. fromUserInput also accepts text without a scheme, such as a bare host name.
void VelkChatWebBroswer_impl::loadUrl(const QString& address) {
    onWebFileBack();
    view->setUrl(QUrl::fromUserInput(address));
    view->show();
}

void VelkChatWebBroswer_impl::applyVisibility(Button* button, bool visible, bool relayout) {
    // Hidden and wanted visible, or shown and wanted hidden, are the two cases where the values
    // are equal and there is work to do. isHidden tells the button's own flag, so this also works
    // while the whole window is not shown.
    if (button->isHidden() != visible) {
        return;
    }
    button->setVisible(visible);
    if (relayout) {
        layoutTitle();
    }
}

void VelkChatWebBroswer_impl::refreshChannelButton() {
    // No relayout is needed: this button and the open-outside button have the same position, which
    // layoutTitle sets even while they are hidden.
    applyVisibility(&channelButton, BrowserStyle::channelButtonVisible(), false);
}

void VelkChatWebBroswer_impl::refreshOpenOutsideButton() {
    applyVisibility(&openOutsideButton, BrowserStyle::openOutsideButtonVisible(), false);
}

void VelkChatWebBroswer_impl::refreshStoreButton() {
    // This button takes up room in the left-hand row, so showing or hiding it moves everything
    // after it and needs a relayout.
    applyVisibility(&collectButton, BrowserStyle::storeButtonVisible(), true);
}

void VelkChatWebBroswer_impl::refreshShareButton() {
    applyVisibility(&shareButton, BrowserStyle::shareButtonVisible(), true);
}

void VelkChatWebBroswer_impl::applyStateButtons(Qt::WindowState state) {
    if (state == Qt::WindowMaximized) {
        maxButton.hide();
        restoreButton.show();
    } else if (state != Qt::WindowMinimized) {
        // Minimising changes neither button, so the right one is still there when the window
        // returns. Any other state that is not maximised, full screen included, offers maximise.
        // Both buttons have the same position, so no relayout follows.
        maxButton.show();
        restoreButton.hide();
    }
}

void VelkChatWebBroswer_impl::showBox(const QString& text, const QString& confirmText,
                                      std::function<void()> afterConfirm, const QString& cancelText) {
    // Each earlier box is connected to this signal and deletes itself once control is back in the
    // event loop. The dimmer is raised before the new box is created, which puts the box above it.
    emit hideInfoBox();
    showDimmer();
    // The box comes in as an argument because it does not exist yet when this closure is built.
    // closeInfoBox then asks for its deletion again, which Qt allows.
    auto close = [this](QWidget* shown) {
        shown->hide();
        shown->deleteLater();
        closeInfoBox();
    };
    // Stays empty for a box with one button.
    InformBox::Callback cancel;
    if (!cancelText.isEmpty()) {
        cancel = close;
    }
    auto* box = new InformBox(
        this, text, confirmText,
        [close, afterConfirm](QWidget* shown) {
            // Closing comes before the action. In the other order, a box opened by afterConfirm
            // would be deleted by the signal that close sends, and its dimmer hidden.
            close(shown);
            if (afterConfirm) {
                afterConfirm();
            }
        },
        cancelText, cancel);
    // The connection ends with the box, so the signal reaches only boxes that still exist.
    connect(this, &VelkChatWebBroswer_impl::hideInfoBox, box, &QObject::deleteLater);
    box->move((width() - box->width()) / 2, (height() - box->height()) / 2);
    box->show();
}

void VelkChatWebBroswer_impl::showInfoBox(const QString& text) {
    showBox(text, BrowserStyle::infoBoxOk(), nullptr, QString());
}

void VelkChatWebBroswer_impl::onRemoveDownloadFile(const QString& key, const QString& fileKey) {
    // The keys are captured by value, since the user confirms long after this method has returned
    // and its reference parameters are gone.
    showBox(BrowserStyle::webFileRemoveTipsText(), BrowserStyle::infoBoxDelete(),
            [this, key, fileKey] { emit removeDownloadFile(key, fileKey); }, BrowserStyle::infoBoxCancel());
}

void VelkChatWebBroswer_impl::onRemoveAllDownloadFile(const QString& key) {
    showBox(BrowserStyle::webFileRemoveAllTipsText(), BrowserStyle::infoBoxClean(),
            [this, key] { emit removeAllDownloadFile(key); }, BrowserStyle::infoBoxCancel());
}

void VelkChatWebBroswer_impl::onWebFile() {
    // The history is created once and then kept, so its connections are made a single time;
    // repeating them would deliver each signal twice. They are in place before refresh runs below,
    // so a request sent from there is not lost.
    if (!downloadPanel) {
        downloadPanel = new DownloadFileTree(this);
        downloadPanel->setGeometry(view->geometry());
        DownloadFileTree* history = downloadPanel;
        connect(history, &DownloadFileTree::requestFileList, this, &VelkChatWebBroswer_impl::requestFileList);
        connect(history, &DownloadFileTree::requestFileDownloadOffsetList, this,
                &VelkChatWebBroswer_impl::requestFileDownloadOffset);
        connect(this, &VelkChatWebBroswer_impl::requestFileListResponse, history, &DownloadFileTree::onRequestFileList);
        connect(this, &VelkChatWebBroswer_impl::requestFileDownloadOffsetResponse, history,
                &DownloadFileTree::onRequestFileDownloadOffset);
        connect(this, &VelkChatWebBroswer_impl::restartDownloadResponse, history,
                &DownloadFileTree::onRestartDownloadResponse);
        connect(this, &VelkChatWebBroswer_impl::removeHistoryResponse, history,
                &DownloadFileTree::onRemoveHistoryResponse);
        connect(this, &VelkChatWebBroswer_impl::removeAllHistoryResponse, history,
                &DownloadFileTree::onRemoveAllHistoryResponse);
        connect(history, &DownloadFileTree::openFileFoler, this, &VelkChatWebBroswer_impl::openFileFoler);
        connect(history, &DownloadFileTree::redownloadFile, this, &VelkChatWebBroswer_impl::redownloadFile);
        connect(history, &DownloadFileTree::removeDownloadFile, this, &VelkChatWebBroswer_impl::onRemoveDownloadFile);
        connect(history, &DownloadFileTree::removeAllDownloadFile, this,
                &VelkChatWebBroswer_impl::onRemoveAllDownloadFile);
    }
    // A hidden view means the history is already showing.
    if (view->isHidden()) {
        return;
    }
    view->hide();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The unsigned cast also covers a clock that was set back: with a last request at 5000 and now
    // at 4000, the difference of -1000 wraps to a huge number and the list is refreshed. A stored
    // time of 0 makes the first opening refresh. A gap of exactly 1000 ms does not.
    if (quint64(now - lastListRequestMs) > 1000) {
        downloadPanel->refresh();
        lastListRequestMs = now;
    }
    downloadPanel->show();
    backButton.show();
    // The back button sits between logo and refresh, so the buttons to its right must move over.
    layoutTitle();
}

// Undoes onWebFile and does nothing while the page is showing, so loadUrl can call it without
// checking. The history is only hidden and keeps its contents for the next opening.
void VelkChatWebBroswer_impl::onWebFileBack() {
    if (!view->isHidden()) {
        return;
    }
    view->show();
    if (downloadPanel) {
        downloadPanel->hide();
    }
    backButton.hide();
    layoutTitle();
}

void VelkChatWebBroswer_impl::fileListReply(const QByteArray& json) {
    // The history is connected to this signal only once onWebFile has created it; before that, a
    // reply does not reach it. The four replies below work the same way.
    emit requestFileListResponse(json);
}

void VelkChatWebBroswer_impl::downloadOffsetReply(const QByteArray& json) {
    emit requestFileDownloadOffsetResponse(json);
}

void VelkChatWebBroswer_impl::restartDownloadReply(const QByteArray& json) {
    emit restartDownloadResponse(json);
}

void VelkChatWebBroswer_impl::removeHistoryReply(const QByteArray& json) {
    emit removeHistoryResponse(json);
}

void VelkChatWebBroswer_impl::removeAllHistoryReply(const QByteArray& json) {
    emit removeAllHistoryResponse(json);
}

void VelkChatWebBroswer_impl::showDimmer() {
    if (dimmer.isHidden()) {
        dimmer.show();
        // Widgets created later, such as the history, stack above the dimmer until it is raised.
        dimmer.raise();
    }
}

void VelkChatWebBroswer_impl::closeInfoBox() {
    emit hideInfoBox();
    dimmer.hide();
}

void VelkChatWebBroswer_impl::currentUserInfoReply(const QByteArray& json) {
    bridge->setCurrentUserInfo(json);
}

void VelkChatWebBroswer_impl::onGetWebMessage(const QString& msg) {
    // Malformed JSON, or JSON that is not an object, gives an empty object and so an empty action,
    // which is ignored. toString gives an empty string for other types: data holding the text "42"
    // emits goToChannel, while the number 42 does nothing.
    const QJsonObject object = QJsonDocument::fromJson(msg.toUtf8()).object();
    const QString action = object.value(QStringLiteral("action")).toString();
    const QString data = object.value(QStringLiteral("data")).toString();
    if (action == QLatin1String("go_to_channel_info") && !data.isEmpty()) {
        emit goToChannel(data);
    }
}

// Places the left row from the left margin and the window buttons from the right edge, then fits
// the content area and the dimmer. Must run after a size change and whenever a button in the left
// row appears or disappears.
void VelkChatWebBroswer_impl::layoutTitle() {
    const int h = BrowserStyle::titleHeight();
    const int skip = BrowserStyle::titleSkip();
    auto place = [h](QWidget& item, int x) { item.move(x, (h - item.height()) / 2); };
    int x = BrowserStyle::titleLeft();
    for (QWidget* item : {static_cast<QWidget*>(&logoButton), static_cast<QWidget*>(&backButton),
                          static_cast<QWidget*>(&refreshButton), static_cast<QWidget*>(&collectButton),
                          static_cast<QWidget*>(&shareButton), static_cast<QWidget*>(&webFileButton)}) {
        // The logo, refresh and web file buttons are placed unconditionally. Their visibility is
        // never set explicitly, and Qt reports such children as hidden until the panel is first
        // shown.
        if (item == &logoButton || item == &refreshButton || item == &webFileButton || !item->isHidden()) {
            place(*item, x);
            x += item->width() + skip;
        }
    }
    // The messenger shows one of these two at a time.
    place(channelButton, x);
    place(openOutsideButton, x);

    // Works leftwards from the edge. With a width of 800, a right margin of 8, a skip of 10 and
    // buttons 20 wide, close lands at 772, maximise and restore at 742, and minimise at 712.
    int r = width() - BrowserStyle::titleRight();
    r -= closeButton.width();
    place(closeButton, r);
    r -= maxButton.width() + skip;
    place(maxButton, r);
    place(restoreButton, r);
    r -= minButton.width() + skip;
    place(minButton, r);

    // Leaves one pixel free at the left, right and bottom, where the panel's own white background
    // shows.
    view->resize(width() - 2, height() - h - 1);
    if (downloadPanel) {
        // Only the size follows, as the history took its position from the view when created and
        // the view is not moved afterwards.
        downloadPanel->resize(view->size());
    }
    dimmer.setGeometry(0, 0, width(), height());
}

void VelkChatWebBroswer_impl::resizeEvent(QResizeEvent*) {
    layoutTitle();
}

void VelkChatWebBroswer_impl::paintEvent(QPaintEvent*) {
    const int h = BrowserStyle::titleHeight();
    QPainter painter(this);
    painter.fillRect(0, 0, width(), h, BrowserStyle::titleBackground());
    painter.fillRect(0, h, width(), height() - h, Qt::white);
}

// Corners are tested before edges because they overlap: the point (3, 8) is TopLeft although it
// also lies in the left band. Away from the corners, x = 8 is past the 6-pixel band and gives
// Move. None is never returned, which lets dragRegion use it for "no press".
DragRegion VelkChatWebBroswer_impl::hitTest(int x, int y) const {
    const int w = width();
    const int h = height();
    if (x < kCornerBand && y < kCornerBand) {
        return DragRegion::TopLeft;
    }
    if (x < kCornerBand && y > h - kCornerBand) {
        return DragRegion::BottomLeft;
    }
    if (x > w - kCornerBand && y < kCornerBand) {
        return DragRegion::TopRight;
    }
    if (x > w - kCornerBand && y > h - kCornerBand) {
        return DragRegion::BottomRight;
    }
    if (x < kEdgeBand) {
        return DragRegion::Left;
    }
    if (x > w - kEdgeBand) {
        return DragRegion::Right;
    }
    if (y < kEdgeBand) {
        return DragRegion::Top;
    }
    if (y > h - kEdgeBand) {
        return DragRegion::Bottom;
    }
    return DragRegion::Move;
}

void VelkChatWebBroswer_impl::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    // Without tracking, Qt sends move events only while a button is held, and the resize cursors
    // could not follow a hovering pointer.
    setMouseTracking(true);
}

void VelkChatWebBroswer_impl::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setMouseTracking(false);
}

void VelkChatWebBroswer_impl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressGlobalPos = event->globalPos();
    // Where the window really is, from the press itself: the window is
    // frameless, and the place the toolkit last heard of can be stale (seen
    // under a reparenting window manager before the first move).
    pressGeometry = QRect(event->globalPos() - mapTo(window(), event->pos()), window()->size());
    event->accept();
    window()->activateWindow();
    setFocus(Qt::MouseFocusReason);
    // The region is fixed at the press and holds for the whole drag, even though the window's
    // edges move under the pointer.
    dragRegion = hitTest(event->pos().x(), event->pos().y());
    setCursor(cursorOf(dragRegion));
}

// The release of any button ends the drag; the next move is treated as hovering again.
void VelkChatWebBroswer_impl::mouseReleaseEvent(QMouseEvent*) {
    dragRegion = DragRegion::None;
    setCursor(Qt::ArrowCursor);
}

// Starts from the geometry at the press, not the current one, so rounding and clamping do not add
// up and a pointer coming back restores the size. The minimum is the panel's own.
QRect VelkChatWebBroswer_impl::draggedGeometry(const QPoint& globalPos) const {
    const int dx = globalPos.x() - pressGlobalPos.x();
    const int dy = globalPos.y() - pressGlobalPos.y();
    const QRect r = pressGeometry;
    const int minW = minimumWidth();
    const int minH = minimumHeight();
    int x = r.x();
    int y = r.y();
    int w = r.width();
    int h = r.height();
    const bool left = dragRegion == DragRegion::Left || dragRegion == DragRegion::TopLeft ||
                      dragRegion == DragRegion::BottomLeft;
    const bool right = dragRegion == DragRegion::Right || dragRegion == DragRegion::TopRight ||
                       dragRegion == DragRegion::BottomRight;
    const bool top = dragRegion == DragRegion::Top || dragRegion == DragRegion::TopLeft ||
                     dragRegion == DragRegion::TopRight;
    const bool bottom = dragRegion == DragRegion::Bottom || dragRegion == DragRegion::BottomLeft ||
                        dragRegion == DragRegion::BottomRight;
    if (left) {
        x += dx;
        w -= dx;
        // At the minimum the right edge must stay put, so x is worked out from it. From x = 100,
        // width 500 and minimum 400, a drag of 150 gives width 350, raised to 400, and x = 200;
        // the right edge remains at 600. The top edge below follows the same rule.
        if (w < minW) {
            w = minW;
            x = r.x() + r.width() - minW;
        }
    } else if (right) {
        w = std::max(w + dx, minW);
    }
    if (top) {
        y += dy;
        h -= dy;
        if (h < minH) {
            h = minH;
            y = r.y() + r.height() - minH;
        }
    } else if (bottom) {
        h = std::max(h + dy, minH);
    }
    return QRect(x, y, w, h);
}

void VelkChatWebBroswer_impl::mouseMoveEvent(QMouseEvent* event) {
    if (dragRegion == DragRegion::None) {
        setCursor(cursorOf(hitTest(event->pos().x(), event->pos().y())));
        return;
    }
    setCursor(cursorOf(dragRegion));
    // An exact comparison: while a second button is held along with the left one, the window stays
    // where it is.
    if (event->buttons() != Qt::LeftButton) {
        return;
    }
    event->accept();
    if (dragRegion == DragRegion::Move) {
        // Sent on every move of such a drag, before the new geometry is set, so a directly
        // connected receiver acts first.
        emit clearWindowState();
        // A press at (300, 200) with the pointer now at (310, 195) puts the window 10 right of and
        // 5 above where it was at the press.
        window()->setGeometry(pressGeometry.translated(event->globalPos() - pressGlobalPos));
        return;
    }
    window()->setGeometry(draggedGeometry(event->globalPos()));
}
