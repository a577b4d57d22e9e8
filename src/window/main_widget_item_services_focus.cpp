// Where the keyboard focus goes in the main widget, the hover found again
// after a list moved, and Escape in the chat list.
#include "window/main_widget.h"

#include "window/kwindow.h"

void MainWidget::setInnerFocus() {
    const bool chatOpen = chatPage_ && !chatPage_->openPeerName().isEmpty();
    if (forwardChooser_ || !chatOpen) {
        // A chooser that asks about the chat it was offered answers keys.
        if (forwardChooser_ && !forwardChooser_->widget()->isHidden() && forwardChooser_->hasChosenTarget()) {
            forwardChooser_->widget()->setFocus(Qt::OtherFocusReason);
        } else if (overview_) {
            overview_->focusList();
        } else if (profile_) {
            profile_->focusList();
        } else if (chatList_) {
            // Nothing else to type into: the list, where a chat is picked.
            chatList_->activate();
        } else {
            setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (overview_) {
        overview_->focusList();
    } else if (profile_) {
        profile_->focusList();
    } else {
        chatPage_->focusInput();
    }
}

void MainWidget::updateHoverFromCursor() {
    if (overview_) {
        overview_->updateHoverFromCursor();
    } else if (chatPage_) {
        chatPage_->updateHoverFromCursor();
    }
}

void MainWidget::dialogsCancelled() {
    if (App::ForwardChooserPart* chooser = forwardChooser_) {
        forwardChooserClosed();
        chooser->startHide();
    }
    if (chatPage_ && !chatPage_->openPeerName().isEmpty()) {
        chatPage_->markOpenChatSeen();
    }
    if (auto* window = qobject_cast<KWindow*>(parentWidget())) {
        window->setInnerFocus();
    }
}
