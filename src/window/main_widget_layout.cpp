// Where the main widget's pages stand in the wide and the one-column layout,
// which of them show, their stacking order, the main widget's own slide-in
// and the cached chat background.
#include "window/main_widget.h"

#include "app/chat_background.h"
#include "app/window_state.h"
#include "boxes/confirm_box.h"
#include "gui/gui_media.h"
#include "gui/kwidget.h"
#include "lang/langtext.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "painting/background_fit.h"
#include "window/background_widget.h"
#include "window/kwindow.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr int kBackgroundDelayMs = 3000;

void setShown(QWidget* widget, bool shown) {
    if (widget && widget->isHidden() == shown) {
        widget->setVisible(shown);
    }
}

}  // namespace

int MainWidget::chatListWidthFor(int width, bool wide) {
    if (!wide) {
        return width;
    }
    const int fitting = width * 5 / 14;
    if (fitting < int(dialogsMinWidth)) {
        return int(dialogsMinWidth);
    }
    return qMin(fitting, int(dialogsMaxWidth));
}

void MainWidget::resizeEvent(QResizeEvent*) {
    if (lastWide_ != App::wideMode()) {
        lastWide_ = App::wideMode();
        applyLayoutMode();
    }
    layoutChildren();
}

void MainWidget::layoutChildren() {
    const bool wide = App::wideMode();
    const int w = width(), h = height();
    const int headerH = (header_ && !header_->widget()->isHidden()) ? int(baseTopBarHeight) : 0;
    chatListWidth_ = chatListWidthFor(w, wide);
    const int pageLeft = wide ? chatListWidth_ : 0;
    const int pageWidth = w - pageLeft;
    const auto mirrored = [this](const QRect& r) {
        return rtlFlag ? QRect(width() - r.x() - r.width(), r.y(), r.width(), r.height()) : r;
    };
    if (chatList_) {
        chatList_->widget()->setGeometry(mirrored(QRect(0, 0, chatListWidth_, h)));
    }
    if (header_) {
        header_->widget()->setGeometry(mirrored(QRect(pageLeft, 0, pageWidth, int(baseTopBarHeight))));
    }
    const QRect pageRect = mirrored(QRect(pageLeft, headerH, pageWidth, h - headerH));
    if (chatPage_) {
        chatPage_->widget()->setGeometry(pageRect);
    }
    if (forwardChooser_) {
        forwardChooser_->widget()->setGeometry(mirrored(QRect(pageLeft, 0, pageWidth, h)));
    }
    if (sidePanel_ && !sidePanel_->widget()->isHidden()) {
        sidePanel_->placeInColumn(sidePanelColumn(), wide);
    }
    for (App::StackPagePart* page : {static_cast<App::StackPagePart*>(profile_),
                                     static_cast<App::StackPagePart*>(overview_)}) {
        if (page) {
            page->widget()->setGeometry(pageRect);
        }
    }
}

void MainWidget::hidePages() {
    for (QWidget* widget :
         {chatList_ ? chatList_->widget() : nullptr, chatPage_ ? chatPage_->widget() : nullptr,
          profile_ ? profile_->widget() : nullptr, overview_ ? overview_->widget() : nullptr,
          sidePanel_ ? sidePanel_->widget() : nullptr, header_ ? header_->widget() : nullptr}) {
        setShown(widget, false);
    }
}

void MainWidget::showPages() {
    const bool wide = App::wideMode();
    QWidget* list = chatList_ ? chatList_->widget() : nullptr;
    QWidget* page = chatPage_ ? chatPage_->widget() : nullptr;
    QWidget* head = header_ ? header_->widget() : nullptr;
    QWidget* side = sidePanel_ ? sidePanel_->widget() : nullptr;
    QWidget* profile = profile_ ? profile_->widget() : nullptr;
    QWidget* overview = overview_ ? overview_->widget() : nullptr;
    const bool openChat = chatPage_ && !chatPage_->openPeerName().isEmpty();
    auto* window = qobject_cast<KWindow*>(parentWidget());

    if (sidePanel_ && !sidePanel_->shownPeerName().isEmpty()) {
        setShown(side, true);
    }
    if (wide) {
        if (forwardChooser_) {
            setShown(forwardChooser_->widget(), true);
            if (forwardConfirm_) {
                // The wide chooser confirms in place.
                if (window && window->layer()) {
                    window->layer()->onClose();
                }
                forwardConfirm_ = nullptr;
            }
        }
        setShown(list, true);
        if (overview) {
            setShown(overview, true);
        } else if (profile) {
            setShown(profile, true);
        } else {
            setShown(page, true);
        }
        if (profile || overview || openChat) {
            setShown(head, true);
        }
    } else {
        if (forwardChooser_) {
            setShown(forwardChooser_->widget(), false);
            if (!forwardConfirm_ && forwardChooser_->hasChosenTarget() && window) {
                auto* box = new ConfirmBox(forwardChooser_->questionText(), langText(lng_forward_send));
                forwardConfirm_ = box;
                App::ForwardChooserPart* chooser = forwardChooser_;
                connect(box, &ConfirmBox::confirmed, this, [this, chooser] {
                    if (forwardChooser_ == chooser) {
                        chooser->forward();
                    }
                });
                connect(box, &ConfirmBox::cancelled, this, &MainWidget::onForwardCancel);
                window->showLayer(box);
            }
            setShown(list, true);
            for (QWidget* hidden : {page, side, profile, overview, head}) {
                setShown(hidden, false);
            }
        } else {
            if (overview) {
                setShown(overview, true);
            } else if (profile) {
                setShown(profile, true);
            } else if (openChat) {
                setShown(page, true);
            } else {
                setShown(list, true);
                setShown(page, false);
                setShown(side, false);
            }
            if (profile || overview || openChat) {
                setShown(head, true);
                setShown(list, false);
            }
        }
    }
    layoutChildren();
    if (window && window->isActive() && window->isVisible() && !(window->windowState() & Qt::WindowMinimized) &&
        window->mainPage() == this && !(window->settingsPage() && window->settingsPage()->pageWidget()->isVisible()) &&
        chatPage_) {
        chatPage_->markOpenChatSeen();
    }
}

void MainWidget::onForwardCancel() {
    forwardConfirm_ = nullptr;
    if (forwardChooser_) {
        forwardChooser_->cancel();
    }
}

void MainWidget::applyLayoutMode() {
    showPages();
    if (header_) {
        header_->updateControls();
    }
    const bool wide = App::wideMode();
    if (chatPage_) {
        chatPage_->setShadowShown(wide);
    }
    if (overview_) {
        overview_->setShadowShown(wide);
    }
    if (profile_) {
        profile_->setShadowShown(wide);
    }
}

void MainWidget::raiseLayers() {
    for (QWidget* child : {chatPage_ ? chatPage_->widget() : nullptr, header_ ? header_->widget() : nullptr,
                           sidePanel_ ? sidePanel_->widget() : nullptr, chatList_ ? chatList_->widget() : nullptr,
                           profile_ ? profile_->widget() : nullptr, overview_ ? overview_->widget() : nullptr,
                           forwardChooser_ ? forwardChooser_->widget() : nullptr}) {
        if (child) {
            child->raise();
        }
    }
}

void MainWidget::paintHeader(QPainter& p, int w, int h, double hover, int reservedRight) {
    if (profile_) {
        profile_->paintHeader(p, w, h, hover, reservedRight);
    } else if (overview_) {
        overview_->paintHeader(p, w, h, hover, reservedRight);
    } else if (chatPage_) {
        chatPage_->paintHeader(p, w, h, hover, reservedRight);
    }
}

void MainWidget::slideIn(const QPixmap& previous, bool back) {
    stopAnimation();
    if (previous.isNull() || !animationManager()) {
        showPages();
        checkPendingShare();
        return;
    }
    showPages();
    const QPixmap current = grabWidget(this);
    hidePages();
    (back ? slideOver_ : slideUnder_) = previous;
    (back ? slideUnder_ : slideOver_) = current;
    const int w = width();
    const int shift = int(w * baseSlideShift);
    underOffset_ = anim::ivalue(back ? -shift : 0);
    underOffset_.start(back ? 0 : -shift);
    overOffset_ = anim::ivalue(back ? 0 : w);
    overOffset_.start(back ? w : 0);
    shadowLevel_ = anim::fvalue(back ? 1. : 0.);
    shadowLevel_.start(back ? 0. : 1.);
    showing_ = true;
    show();
    animationStart(&slideAnimation_);
    update();
}

bool MainWidget::stepSlide(double ms) {
    if (stepValues(ms, baseSlideDuration, baseSlideTransition, underOffset_, overOffset_, shadowLevel_)) {
        update();
        return true;
    }
    finishSlide();
    return false;
}

void MainWidget::finishSlide() {
    showing_ = false;
    slideUnder_ = QPixmap();
    slideOver_ = QPixmap();
    showPages();
    checkPendingShare();
    update();
}

void MainWidget::stopAnimation() {
    if (!showing_) {
        return;
    }
    animationStop(&slideAnimation_);
    finishSlide();
}

void MainWidget::paintEvent(QPaintEvent*) {
    if (!showing_) {
        return;
    }
    QPainter p(this);
    paintSlideFrame(p, size(), slideUnder_, slideOver_, underOffset_.current, overOffset_.current,
                    shadowLevel_.current);
}

void MainWidget::paintSlideFrame(QPainter& p, const QSize& size, const QPixmap& under, const QPixmap& over,
                                 int underOffset, int overOffset, double shadow) {
    const double ratio = under.devicePixelRatio();
    if (overOffset > 0 && !under.isNull()) {
        // Only the part of the old content left of the new one shows.
        p.drawPixmap(QRect(0, 0, overOffset, size.height()), under,
                     QRect(int(-underOffset * ratio), 0, int(overOffset * ratio), int(size.height() * ratio)));
        p.setOpacity(shadow * baseSlideFade);
        p.fillRect(0, 0, overOffset, size.height(), layerBg.brush());
        p.setOpacity(1.);
    }
    if (!over.isNull()) {
        p.drawPixmap(overOffset, 0, over);
    }
    p.setOpacity(shadow);
    const QPixmap& sprite = guiMedia().sprite;
    const int shadowWidth = int(baseSideShadow.width() / sprite.devicePixelRatio());
    p.drawPixmap(QRect(overOffset - shadowWidth, 0, shadowWidth, size.height()), sprite, baseSideShadow);
    p.setOpacity(1.);
}

QPixmap MainWidget::cachedBackground(const QRect& forRect, int& x, int& y) {
    if (!cachedBackground_.isNull() && forRect == cachedFor_) {
        x = cachedBackgroundAt_.x();
        y = cachedBackgroundAt_.y();
        return cachedBackground_;
    }
    if (forRect != willCacheFor_ || !backgroundTimer_.isActive()) {
        willCacheFor_ = forRect;
        backgroundTimer_.start(kBackgroundDelayMs);
    }
    return QPixmap();
}

void MainWidget::onCacheBackground() {
    const App::BackgroundCache cache =
        App::cacheBackground(App::chatBackground().picture, Local::settings().tileBackground, willCacheFor_.size(),
                                intRetinaFactor, retinaFactor);
    cachedBackground_ = cache.picture;
    cachedBackgroundAt_ = cache.position;
    cachedFor_ = willCacheFor_;
    update();
}
