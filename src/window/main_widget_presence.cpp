// The main widget's part in the user's presence: the online state and the
// idle spells, read through the window's clock and idle time.

#include "window/main_widget.h"

#include "window/auto_lock.h"
#include "window/kwindow.h"
#include "window/online_presence.h"

void MainWidget::setUpPresence() {
    auto* owner = qobject_cast<KWindow*>(parentWidget());
    OnlinePresence::Hooks hooks;
    hooks.now = [owner] { return owner ? owner->autoLock()->now() : 0; };
    hooks.idle = [owner] { return owner ? owner->autoLock()->idleNow() : 0; };
    hooks.windowActive = [owner] { return owner && owner->isActive(); };
    hooks.beforeUpdate = [owner] {
        if (owner) {
            owner->checkAutoLock();
        }
    };
    hooks.redrawOnline = [this] { updateOnlineDisplay(); };
    hooks.idleFinished = [owner] {
        if (owner) {
            owner->checkHistoryActivation();
        }
    };
    presence_ = new OnlinePresence(std::move(hooks), this);
}

bool MainWidget::idle() const {
    return presence_ && presence_->idle();
}

void MainWidget::updateOnline(bool gotOtherOffline) {
    if (isCurrent()) {
        presence_->updateOnline(gotOtherOffline);
    }
}

void MainWidget::checkIdleFinish() {
    if (isCurrent()) {
        presence_->checkIdleFinish();
    }
}

void MainWidget::updateOnlineDisplay() {
    if (!isCurrent()) {
        return;
    }
    // The open chat's header paints its peer's online line as it is now.
    if (header_) {
        header_->widget()->update();
    }
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (App::WindowPage* settings = window ? window->settingsPage() : nullptr) {
        settings->refreshOnlineText();
        settings->pageWidget()->update();
    }
}
