#pragma once

#include "boxes/abstract_box.h"

#include <QImage>
#include <QPixmap>

#include <functional>

class BoxButton;

// A picture about to be sent (a screenshot): previewed fitted to the box,
// sent as it stands by the send action when the user sends.
class PhotoSendPreviewBox : public AbstractBox {
    Q_OBJECT

public:
    using SendAction = std::function<void(const QImage &image)>;

    PhotoSendPreviewBox(const QImage &image, SendAction send);

    BoxButton *sendButton() const { return send_; }
    BoxButton *cancelButton() const { return cancel_; }

public slots:
    void onSend();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QRect previewRect() const;

    QImage image_;
    QPixmap preview_;
    SendAction action_;
    BoxButton *send_;
    BoxButton *cancel_;
};
