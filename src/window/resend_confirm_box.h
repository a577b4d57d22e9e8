#pragma once

#include "boxes/confirm_box.h"

#include <QString>

// The question before a failed message is sent again: it remembers the
// chat and the message and names both when the user confirms, once.
class ResendComfirmBox : public ConfirmBox {
    Q_OBJECT

public:
    ResendComfirmBox(const QString& text, const QString& confirmText, const QString& cancelText);

    // Both empty until set.
    void setTarget(const QString& peerName, const QString& messageId);
    QString peerName() const { return peerName_; }
    QString messageId() const { return messageId_; }

signals:
    void confirmed(const QString& peerName, const QString& messageId);

private:
    QString peerName_;
    QString messageId_;
};
