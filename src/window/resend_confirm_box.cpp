#include "window/resend_confirm_box.h"

ResendComfirmBox::ResendComfirmBox(const QString& text, const QString& confirmText, const QString& cancelText)
    : ConfirmBox(text, confirmText, baseBoxButton, cancelText, baseBoxCancelButton,
                 // The box answers once: a second click finds it answered.
                 [this] { emit confirmed(peerName_, messageId_); }) {}

void ResendComfirmBox::setTarget(const QString& peerName, const QString& messageId) {
    peerName_ = peerName;
    messageId_ = messageId;
}
