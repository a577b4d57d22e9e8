#pragma once

#include "boxes/abstract_box.h"
#include "boxes/qr_symbol.h"

#include <QImage>

class BoxButton;

// A QR code to show and save: with the picture flag the content is a
// Base64 picture (read through the toolkit's picture reading and its size
// limit); else the box encodes the content's text as a QR symbol. "Save
// As..." offers a "qrcode_..." PNG; a content that gives no picture shows
// none and saves nothing.
class QRCodeBox : public AbstractBox {
    Q_OBJECT

public:
    QRCodeBox(const QString &content, bool picture);

    // The picture the box saves: the symbol with its quiet zone, or the
    // decoded picture; null when there is none.
    QImage savedPicture() const { return saved_; }
    BoxButton *saveButton() const { return save_; }
    BoxButton *cancelButton() const { return cancel_; }

    // The name the save dialog proposes.
    static QString proposedFileName();

public slots:
    void onSave();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QRect codeRect() const;

    QrSymbol symbol_;
    QImage saved_;
    BoxButton *save_;
    BoxButton *cancel_;
};
