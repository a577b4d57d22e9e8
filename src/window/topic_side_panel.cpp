/*
 * Ties the message list to its scroll area, topic bar, close button and export label, and slides
 * the whole panel in and out. Showing new content empties the list, switches to the close button
 * or the topic bar, binds the list and lays out by calling resizeEvent directly; showing empty
 * names only empties. setPanelGeometry must come before slideIn, which takes the current geometry
 * as its target. Closing or going back empties the list at once and slides out, and closePanel
 * hides the panel when that slide ends.
 */
#include "window/topic_side_panel.h"

#include "app/app_registry.h"
#include "app/chat_background.h"
#include "boxes/confirm_box.h"
#include "boxes/plain_shadow.h"
#include "gui/file_dialog.h"
#include "gui/gui_media.h"
#include "gui/image_button.h"
#include "gui/scroll_area.h"
#include "gui/waiting_label.h"
#include "lang/langtext.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "window/kwindow.h"
#include "window/topic_bar.h"
#include "window/topic_side_list.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

const QString kExportFilter = QStringLiteral("Text files (*.txt);;All files (*.*)");

}  // namespace

SideBarWidget::SideBarWidget(QWidget* parent)
    : KWidget(parent),
      scroll_(new ScrollArea(this, scrollAreaHistory, false)),
      list_(new SideHistoryInner(this, scroll_)),
      sideShadow_(new PlainShadow(this, windowTopBarShadowColor)),
      close_(new ImageButton(this, guiMedia().sprite.copy(baseBoxCloseIcon))),
      topicBar_(new TopicBar(this)),
      exportLabel_(new WaitingLabel(this, langText(lng_export_history_topic_exec), int(sidePanelExportStep))),
      shell_(defaultShell()) {
    scroll_->setWidget(list_);
    scroll_->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    close_->hide();
    topicBar_->hide();
    exportLabel_->hide();

    connect(close_, &Button::clicked, this, &SideBarWidget::onSideBarClose);
    connect(scroll_, &ScrollArea::scrolled, this, &SideBarWidget::onScrolled);
    connect(list_, &SideHistoryInner::msgLoaded, this, &SideBarWidget::onScrolled);
    connect(list_, &SideHistoryInner::startExportTopic, this, &SideBarWidget::onStartExportTopic);
    connect(list_, &SideHistoryInner::finishExportTopic, this, &SideBarWidget::onFinishExportTopic);
    connect(list_, &SideHistoryInner::heightChangeOffset, this, &SideBarWidget::onHeightChangeOffset);
    connect(topicBar_, &TopicBar::goBack, this, &SideBarWidget::onGoBack);
    connect(topicBar_, &TopicBar::exportTopic, this, &SideBarWidget::onExportTopic);
    scroll_->show();
    sideShadow_->show();
}

SideBarWidget::~SideBarWidget() {
    if (slide_) {
        slide_->stop();
    }
    // The scroll area leaves its widget to its owner.
    delete list_;
}

// The window is looked up at each call, not kept. When the panel is not inside a KWindow, inform
// and returnFocus do nothing.
SideBarWidget::Shell SideBarWidget::defaultShell() {
    Shell shell;
    shell.askSavePath = [this](QString& path, const QString& caption, const QString& filter,
                               const QString& proposed) { return askSaveFileName(path, caption, filter, proposed, this); };
    shell.inform = [this](const QString& text) {
        if (auto* window = qobject_cast<KWindow*>(this->window())) {
            window->showLayer(new InformBox(text));
        }
    };
    shell.returnFocus = [this] {
        if (auto* window = qobject_cast<KWindow*>(this->window())) {
            window->setInnerFocus();
        }
    };
    return shell;
}

QString SideBarWidget::peerName() const {
    return list_->peerName();
}

void SideBarWidget::emptyPanel() {
    list_->clear();
    // A size of -1 equals no real area, so the next setPanelGeometry with content is carried out.
    lastArea_ = QRect(0, 0, -1, -1);
    lastWide_ = false;
}

void SideBarWidget::clearMessages() {
    emptyPanel();
}

// Asking for the member already shown keeps the loaded rows. The close button and the topic bar
// are switched before resizeEvent, which gives the bar room only when it is not hidden.
void SideBarWidget::showGroupMessage(const QString& groupName, const QString& memberName) {
    if (groupName.isEmpty() || memberName.isEmpty()) {
        emptyPanel();
        return;
    }
    if (list_->peerName() != groupName || list_->memberName() != memberName) {
        emptyPanel();
        close_->show();
        topicBar_->hide();
        list_->showGroupMessage(groupName, memberName);
        list_->resizeToWidth(scroll_->width());
        scroll_->scrollToY(list_->height());
    }
    resizeEvent(nullptr);
    // A member's pages come only on demand: the first one is asked for now.
    onScrolled();
}

void SideBarWidget::showTopic(const QString& peerName, const QString& topic) {
    if (peerName.isEmpty() || topic.isEmpty()) {
        emptyPanel();
        return;
    }
    if (list_->peerName() != peerName || list_->topic() != topic) {
        emptyPanel();
        close_->hide();
        topicBar_->setTitle(topic);
        topicBar_->show();
        list_->showTopic(peerName, topic);
        scroll_->scrollToY(list_->height());
    }
    resizeEvent(nullptr);
}

void SideBarWidget::setPanelGeometry(const QRect& area, bool wide) {
    // New content forgets the last request, so that a member's panel
    // becoming a topic's takes its own width in the same area.
    if ((area == lastArea_ && wide == lastWide_) || list_->mode() == SideHistoryInner::Mode::Empty) {
        return;
    }
    lastArea_ = area;
    lastWide_ = wide;
    switch (list_->mode()) {
    case SideHistoryInner::Mode::Member: {
        // Three quarters, kept at the area's right edge: for x 300 and width 400, w is 300 and the
        // panel starts at 300 + 400 - 300 = 400.
        const int w = wide ? area.width() * 3 / 4 : area.width();
        setGeometry(area.x() + area.width() - w, area.y(), w, area.height());
        break;
    }
    case SideHistoryInner::Mode::Topic:
        setGeometry(area);
        break;
    case SideHistoryInner::Mode::Empty:
        break;
    }
}

// Stopping a slide midway emits no finished signal, so a slide-out cut short by a slide-in does
// not close the panel. A stopped animation deletes itself.
void SideBarWidget::animateGeometry(const QRect& from, const QRect& to, bool closeAtEnd) {
    if (slide_) {
        slide_->stop();
    }
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(int(sidePanelSlideDuration));
    animation->setStartValue(from);
    animation->setEndValue(to);
    if (closeAtEnd) {
        connect(animation, &QPropertyAnimation::finished, this, &SideBarWidget::closePanel);
    }
    slide_ = animation;
    slidingOut_ = closeAtEnd;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SideBarWidget::slideIn() {
    // Content shown while the panel slides out brings it back: the slide's
    // end would empty and hide it.
    if (!isHidden() && !(slide_ && slidingOut_)) {
        return;
    }
    show();
    const QRect target = geometry();
    // The start lies one panel width to the right: a target at x 400 that is 300 wide is reached
    // from 700.
    animateGeometry(target.translated(target.width(), 0), target, false);
}

void SideBarWidget::slideOut() {
    const QRect from = geometry();
    // The slide ends sidePanelSlideRest short of a full width, and closePanel hides what remains:
    // a panel 300 wide with a rest of 20 moves by 280.
    animateGeometry(from, from.translated(from.width() - int(sidePanelSlideRest), 0), true);
}

void SideBarWidget::closePanel() {
    // Content could have been shown during the slide, so the list is emptied once more.
    showGroupMessage(QString(), QString());
    hide();
    if (shell_.returnFocus) {
        shell_.returnFocus();
    }
}

// Empty names take the early return in showGroupMessage, so the layout stays as it is while the
// emptied panel slides away.
void SideBarWidget::onSideBarClose() {
    showGroupMessage(QString(), QString());
    slideOut();
}

void SideBarWidget::onGoBack() {
    showTopic(QString(), QString());
    slideOut();
}

void SideBarWidget::removeMessage(const QString& messageId) {
    list_->removeMessage(messageId);
}

void SideBarWidget::onScrolled() {
    // Older pages are asked for three view heights ahead: with a view of 600, at scroll positions
    // below 1800. As msgLoaded leads here too, a short list goes on loading until the view is far
    // enough from the top or no page is left.
    if (scroll_->scrollTop() < 3 * scroll_->height()) {
        list_->loadMore();
    }
}

void SideBarWidget::onHeightChangeOffset(int offset) {
    // Older rows come in above the view, so moving by the same amount keeps the messages on screen
    // in place: from 50, an offset of 400 leads to 450.
    scroll_->scrollToY(scroll_->scrollTop() + offset);
}

void SideBarWidget::onExportTopic() {
    // Asked before the dialog opens, so that no file is chosen in vain.
    if (list_->exporting()) {
        if (shell_.inform) {
            shell_.inform(langText(lng_export_history_topic_exec_and_waiting));
        }
        return;
    }
    QString path;
    // The list's topic keeps its "#", so "#music" proposes "#music.txt".
    const QString proposed = QStringLiteral("%1.txt").arg(list_->topic());
    if (!shell_.askSavePath || !shell_.askSavePath(path, langText(lng_save_file), kExportFilter, proposed) ||
        path.isEmpty()) {
        return;
    }
    list_->exportTopic(path);
}

void SideBarWidget::onStartExportTopic() {
    exportLabel_->show();
    exportLabel_->raise();
}

void SideBarWidget::onFinishExportTopic() {
    exportLabel_->hide();
}

// The event is not read, since showGroupMessage and showTopic pass null to lay out after a switch
// of content. With a topic bar 50 high the list starts at 50, with a hidden one at 0.
void SideBarWidget::resizeEvent(QResizeEvent*) {
    const int line = int(windowTopBarShadowWidth);
    sideShadow_->setGeometry(rtlFlag ? width() - line : 0, 0, line, height());
    int top = 0;
    if (!topicBar_->isHidden()) {
        topicBar_->setGeometry(line, 0, width() - line, topicBar_->height());
        top = topicBar_->height();
    }
    scroll_->setGeometry(line, top, width() - line, height() - top);
    list_->resizeToWidth(scroll_->width());
    list_->setVisibleHeight(scroll_->height());
    close_->raise();
    const int skip = int(sidePanelCloseSkip);
    close_->move(rtlFlag ? skip : width() - close_->width() - skip, int(sidePanelCloseTop));
    exportLabel_->raise();
    exportLabel_->move(width() - exportLabel_->width(), scroll_->y());
}

void SideBarWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (e->rect() != rect()) {
        p.setClipRect(e->rect());
    }
    const int top = topicBar_->height();
    QWidget* main = parentWidget();
    // As tall as the parent where there is one, so a stretched picture is scaled to the parent's
    // height and not the panel's.
    const QRect area(0, top, width(), (main ? main->height() : height()) - top);
    QPixmap cached;
    int x = 0, y = 0;
    if (App::MainWidgetSeam* widget = App::mainWidget()) {
        cached = widget->cachedBackground(area, x, y);
    }
    if (!cached.isNull()) {
        p.drawPixmap(x, y + top, cached);
        return;
    }
    // Reached only without a cached background: a plain fill when there is no picture, tiles at
    // the picture's own size, or one copy stretched over the area and smoothed because it is
    // scaled.
    const QPixmap& picture = App::chatBackground().picture;
    if (picture.isNull()) {
        p.fillRect(area, historyMsgInBg.brush());
    } else if (Local::settings().tileBackground) {
        p.drawTiledPixmap(area, picture);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(area, picture);
    }
}
