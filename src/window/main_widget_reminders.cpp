/*
 * Turns friend and group requests into tray tips through one shared reminder, which calls back
 * here with the text to show. Tips, counter and boxes all go through the parent window, and each
 * is skipped when the parent is not a KWindow.
 */
#include "window/main_widget.h"

#include "boxes/confirm_box.h"
#include "lang/langtext.h"
#include "window/department_refresh.h"
#include "window/kwindow.h"
#include "window/request_reminder.h"

// Made at the first request; stopRequestReminder tests the member itself, so stopping never
// creates one.
RequestReminder* MainWidget::requestReminder() {
    if (!reminder_) {
        reminder_ = new RequestReminder(this, [this](const QString& text) {
            if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
                window->showTrayTips(text);
            }
        });
    }
    return reminder_;
}

void MainWidget::remindRequest(const QString& text) {
    requestReminder()->remind(text);
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->updateCounter();
    }
}

void MainWidget::onUserSubscribedReqeust() {
    remindRequest(langText(lng_tray_new_frined_request));
}

void MainWidget::onGroupsJoinRequest() {
    remindRequest(langText(lng_tray_new_group_request));
}

void MainWidget::stopRequestReminder() {
    if (reminder_) {
        reminder_->stop();
    }
}

void MainWidget::onLoadedDepartment() {
    // The names are widened before the chat page is told of the resize, so that it works with the
    // new widths.
    widenSenderNames();
    if (chatPage_) {
        chatPage_->itemResized(nullptr, false);
    }
}

void MainWidget::showTipsBox() {
    showTip(langText(lng_self_card_message));
}

void MainWidget::showGroupNotFoundBox() {
    showTip(langText(lng_group_not_found));
}

void MainWidget::showTip(const QString& text) {
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->showLayer(new TipsMessageBox(text));
    }
}
