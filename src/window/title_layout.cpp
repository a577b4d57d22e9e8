// Where the title bar's buttons stand, its painting, the unread badge
// of the one-column layout, the dimming while a forward target is chosen,
// the maximize and restore switch and the hit test that drags the window.
#include "window/title_widget.h"

#include "app/security_mode.h"
#include "app/window_state.h"
#include "core/start_options.h"
#include "gui/flat_button.h"
#include "gui/gui_media.h"
#include "gui/iconed_button.h"
#include "gui/image_button.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/title_buttons.h"
#include "window/unread_badge.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// hitTest answers with one of these, not a combination: kSystemButton is a right-hand button,
// kClient one of the left-hand buttons, kCaption the bare bar.
enum HitArea { kNone = 0, kClient = 1, kSystemButton = 2, kCaption = 4 };

// Reads the widget's own hidden flag. isVisible would be false for every child while the window is
// off screen, and a layout done then would leave all the buttons out. Null counts as not shown.
bool shown(const QWidget* widget) {
    return widget && !widget->isHidden();
}

// The dimming's painting and hitTest both take their edge from here, so the darkened part and the
// part that refuses the drag begin together.
int chatListRight(const KWindow* window) {
    return MainWidget::chatListWidthFor(window->width(), App::wideMode());
}

}  // namespace

TitleHider::TitleHider(QWidget* parent) : QWidget(parent) {}

void TitleHider::setLevel(double level) {
    level_ = level;
    update();
}

void TitleHider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(level_ * layerAlpha);
    const int left = chatListRight(static_cast<KWindow*>(parentWidget()->window()));
    p.fillRect(QRect(left, 0, width() - left, height()), layerBg.brush());
}

// The hider spans the whole bar, so a left press over the undimmed chat list emits clicked too.
// The base handler is not called, so presses of other buttons stay accepted and do not pass on to
// the bar.
void TitleHider::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        emit clicked();
    }
}

void TitleWidget::resizeEvent(QResizeEvent*) {
    layoutButtons();
}

// Works inward from the right edge: centred returns the left edge of the button it placed, which
// limits the next one. In a bar 800 wide with no margin, a skip of 4 and a close button 30 wide,
// close_ stands at 770 and maximize_ ends at 766. Has to run again after a button is shown or
// hidden or its text changes, because the places of the others depend on it.
void TitleWidget::layoutButtons() {
    const bool windowButtons = true;
    const int margin = (maximized_ && windowButtons) ? 0 : int(titleRightMargin);
    const int skip = int(titleButtonSkip);
    const auto centred = [this](QWidget* button, int right) {
        button->move(right - button->width(), (height() - button->height()) / 2);
        return right - button->width();
    };
    int right = width() - margin;
    right = centred(close_, right);
    // restore_ shares the slot of maximize_, so the edge it returns is dropped; carrying it on
    // would reserve room for both.
    centred(restore_, right - skip);
    right = centred(maximize_, right - skip);
    right = centred(minimize_, right - skip);
    const int windowButtonsLeft = right;
    QWidget* sys = shown(update_) ? static_cast<QWidget*>(update_) : shown(inform_) ? inform_ : nullptr;
    if (sys) {
        right = centred(sys, right);
    }
    if (shown(lock_)) {
        right = centred(lock_, right);
    }
    const int rightButtonsLeft = right;
    cancel_->move((shown(lock_) && !sys ? lock_->x() : windowButtonsLeft) - cancel_->width(), 0);

    // The sprite sheet may come after the bar, or change with the scale.
    const QPixmap& sprite = guiMedia().sprite;
    if (sprite.cacheKey() != brandSpriteKey_) {
        brandSpriteKey_ = sprite.cacheKey();
        // The sheet is cut in its own pixels, and the ratio set afterwards brings the piece to its
        // logical size.
        QPixmap icon = sprite.copy(titleIconImg);
        icon.setDevicePixelRatio(sprite.devicePixelRatio());
        brand_->setImage(icon);
    }
    brand_->move(int(titleIconPos.x()), int(titleIconPos.y()));
    const int menuLeft = int(titleMenuLeft);
    settings_->move(menuLeft, 0);
    back_->move(menuLeft, 0);
    const int backRight = shown(minimize_)  ? minimize_->x()
                          : shown(update_)  ? update_->x()
                          : shown(inform_)  ? inform_->x()
                                            : width();
    // In a narrow window the right-hand buttons can reach past the menu's start: minimize_ at 20
    // with a menu start of 40 gives 0 here, not -20.
    back_->resize(qMax(backRight - menuLeft, 0), back_->height());
    int x = settings_->x() + settings_->width();
    if (!shown(back_) && !shown(cancel_) && !window_->passcodePage()) {
        for (FlatButton* entry : menuEntries()) {
            if (shown(entry)) {
                entry->move(x, 0);
                x += entry->width();
            }
        }
    } else {
        for (FlatButton* entry : menuEntries()) {
            if (entry != about_) {
                entry->hide();
            }
        }
    }
    // The name gets what remains between about_ and the innermost right-hand button. nameShown_ is
    // worked out afresh here, so a value set before a layout does not outlast it.
    nameLeft_ = about_->x() + about_->width();
    nameTop_ = (height() - titleFont->height) / 2;
    nameRight_ = rightButtonsLeft;
    nameShown_ = shown(about_) && !nameText_.isEmpty();
    // Reads the geometry of brand_, so it has to follow the move above.
    placeBadge();
    if (hider_) {
        hider_->setGeometry(rect());
    }
}

void TitleWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The constructor marks the bar as opaque, so Qt clears nothing beforehand and this fill must
    // come first and cover the bar.
    p.fillRect(QRect(0, 0, width(), int(titleHeight)),
               (App::securityMode() ? titleSecurityBg : appTitleBg).brush());
    if (startOptions().testMode) {
        p.fillRect(QRect(0, 0, width(), int(titleTestModeHeight)), QColor(0, 0, 255));
    }
    p.setFont(titleFont->font);
    p.setPen(baseWhite->pen);
    if (shown(cancel_)) {
        p.drawText(QRect(int(titleMenuLeft), 0, cancel_->x() - int(titleMenuLeft), height()),
                   Qt::AlignLeft | Qt::AlignVCenter, langText(lng_forward_choose));
    }
    if (nameShown_ && nameRight_ > nameLeft_) {
        const QString text =
            titleFont->metrics.elidedText(nameText_, Qt::ElideRight, nameRight_ - nameLeft_);
        p.drawText(QRect(nameLeft_, 0, nameRight_ - nameLeft_, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void TitleWidget::updateUnreadBadge() {
    if (App::wideMode()) {
        return;
    }
    const UnreadBadge unread = currentUnreadBadge();
    const int count = unread.count;
    if (count > 0) {
        const bool muted = unread.muted;
        // Scales 2, 3 and 4 replace the retina choice: scale 3 gives -24 on either kind of screen,
        // while scale 1 keeps -32 or -16.
        int size = retinaFlag ? -32 : -16;
        switch (interfaceScale()) {
            case 2: size = -20; break;
            case 3: size = -24; break;
            case 4: size = -32; break;
            default: break;
        }
        badge_ = QPixmap::fromImage(window_->iconWithCounter(size, count, muted ? titleCounterMutedBg : trayCounterBg,
                                                              true));
        badge_.setDevicePixelRatio(retinaFactor);
    } else if (!badge_.isNull()) {
        // A null pixmap is what placeBadge takes as nothing to show.
        badge_ = QPixmap();
    }
    placeBadge();
}

// A child of its own over the brand icon: the icon's button paints after the
// bar and would cover a badge that the bar painted.
void TitleWidget::placeBadge() {
    const bool visible = !App::wideMode() && window_->mainPage() && !badge_.isNull();
    if (visible) {
        const QSize size = badge_.size() / badge_.devicePixelRatio();
        // QRect::right() is the last pixel inside, hence the + 1. An icon at x 10 and 24 wide has
        // right() 33, so a badge 16 wide starts at 18 and ends flush with the icon.
        const QRect icon(brand_->geometry());
        badgeView_->setPixmap(badge_);
        badgeView_->setGeometry(icon.right() + 1 - size.width(), icon.bottom() + 1 - size.height(), size.width(),
                                size.height());
        badgeView_->raise();
    }
    badgeView_->setVisible(visible);
}

// The hider exists just while the level is above 0. It is made at the first positive level and
// dropped at 0, and the pointer is cleared at once so that the next dimming builds a new one.
void TitleWidget::setDimLevel(double level) {
    if (level == dimLevel_) {
        return;
    }
    dimLevel_ = level;
    if (level > 0) {
        if (!hider_) {
            hider_ = new TitleHider(this);
            hider_->setGeometry(rect());
            connect(hider_, &TitleHider::clicked, this, &TitleWidget::hiderClicked);
            hider_->setVisible(App::wideMode());
        }
        hider_->setLevel(level);
    } else if (hider_) {
        // Deferred, since the level may drop while the hider's own clicked signal is still being
        // delivered.
        hider_->deleteLater();
        hider_ = nullptr;
    }
}

// Minimizing keeps the last maximized_, so the right button is there when the window returns. Full
// screen counts as not maximized.
void TitleWidget::stateChanged(Qt::WindowState state) {
    if (state == Qt::WindowMinimized) {
        return;
    }
    setMaximized(state == Qt::WindowMaximized);
}

// force is for callers whose flag is unchanged but whose buttons are not, such as showUpdateBtn
// after the forward chooser hid both.
void TitleWidget::setMaximized(bool maximized, bool force) {
    if (maximized == maximized_ && !force) {
        return;
    }
    // The button about to be hidden loses its hover and press state, or it could come back still
    // lit.
    maximized_ = maximized;
    (maximized ? maximize_ : restore_)->clearState();
    applyWindowButtons();
    layoutButtons();
}

void TitleWidget::applyWindowButtons() {
    if (chooserShownInOneColumn()) {
        return;
    }
    maximize_->setVisible(!maximized_);
    restore_->setVisible(maximized_);
}

// The first match wins, so the order of the tests is a priority. point is in the bar's own
// coordinates, like the children's geometry.
int TitleWidget::hitTest(const QPoint& point) const {
    // A layer hidden under the lock screen covers nothing until the unlock.
    if (window_->layer() && !window_->layer()->isHidden()) {
        return kNone;
    }
    if (App::wideMode() && dimLevel_ > 0 && point.x() > chatListRight(window_)) {
        return kNone;
    }
    if (brand_->geometry().contains(point)) {
        return kClient;
    }
    for (const QWidget* button : {static_cast<const QWidget*>(lock_), static_cast<const QWidget*>(update_),
                                  static_cast<const QWidget*>(inform_), static_cast<const QWidget*>(minimize_),
                                  static_cast<const QWidget*>(maximize_), static_cast<const QWidget*>(restore_),
                                  static_cast<const QWidget*>(close_)}) {
        if (shown(button) && button->geometry().contains(point)) {
            return kSystemButton;
        }
    }
    if (!rect().contains(point)) {
        return kNone;
    }
    if ((shown(back_) && back_->geometry().contains(point)) ||
        (shown(cancel_) && cancel_->geometry().contains(point)) ||
        (shown(settings_) && settings_->geometry().contains(point))) {
        return kClient;
    }
    for (const FlatButton* entry : menuEntries()) {
        if (shown(entry) && entry->geometry().contains(point)) {
            return kClient;
        }
    }
    // nameWidth_ is the full width, not the elided one. A long name can reach under the right-hand
    // buttons, but those were tested earlier and keep their clicks.
    if (nameShown_ && point.x() >= nameLeft_ && point.x() < nameLeft_ + nameWidth_) {
        return kNone;
    }
    return kCaption;
}
