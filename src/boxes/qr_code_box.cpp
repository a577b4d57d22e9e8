/*
 * Shows a QR code and saves it as a picture file. The constructor fills saved_ in both modes,
 * decoded from the content or drawn from the encoded symbol, but symbol_ only when it encodes
 * text. paintEvent prefers symbol_, so the code on screen is drawn module by module at its own
 * scale, and otherwise fits saved_ into the same square. A null saved_ disables the save button
 * and makes onSave return.
 */
#include "boxes/qr_code_box.h"

#include "core/logs.h"
#include "gui/box_button.h"
#include "gui/file_dialog.h"
#include "gui/image_reading.h"
#include "images/write_image.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

#include <QFileInfo>
#include <QPainter>

namespace {

QImage decodedPicture(const QString &content) {
    // The abort option makes a character outside the Base64 alphabet fail the decoding instead of
    // being skipped. An empty content decodes without an error, so the empty result is tested as
    // well.
    const auto decoded = QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        LOG_WARNING(QStringLiteral("QR code box: the picture is no Base64 text"));
        return QImage();
    }
    QByteArray format;
    return readPicture(decoded.decoded, format, QStringLiteral("QR code picture"));
}

}  // namespace

QRCodeBox::QRCodeBox(const QString &content, bool picture)
    : AbstractBox(int(baseBoxWideWidth)), save_(new BoxButton(this, langText(lng_msg_doc_save_as), baseBoxButton)),
      cancel_(new BoxButton(this, langText(lng_cancel), baseBoxCancelButton)) {
    if (picture) {
        saved_ = decodedPicture(content);
    } else {
        symbol_ = encodeQrSymbol(content);
        if (symbol_.isNull()) {
            LOG_WARNING(QStringLiteral("QR code box: %1 bytes do not fit a QR symbol").arg(content.toUtf8().size()));
        }
        // A null symbol gives a null picture, so a failed encoding ends in the same state as a
        // failed decoding.
        saved_ = qrSymbolPicture(symbol_, int(boxQrCodeSavedModule), int(boxQrCodeQuietZone));
    }
    save_->setDisabled(saved_.isNull());
    connect(save_, &Button::clicked, this, [this] {
        if (!(save_->getState() & Button::StateDisabled)) {
            onSave();
        }
    });
    connect(cancel_, &Button::clicked, this, &QRCodeBox::onCloseRequested);
    const QMargins &pad = baseBoxPadding;
    const QMargins &buttons = baseBoxButtonPadding;
    // Starts with the same terms as codeRect() and goes on down to the buttons: a change to one
    // must be followed in the other, or the square no longer fits above them.
    setMaxHeight(int(baseBoxTitleHeight) + pad.top() + int(boxQrCodeSize) + pad.bottom() + buttons.top() +
                 save_->height() + buttons.bottom());
    resizeEvent(nullptr);
    prepareSnapshot();
}

QString QRCodeBox::proposedFileName() {
    return defaultSaveFileName(QStringLiteral("qrcode"), QStringLiteral(".png"));
}

void QRCodeBox::onSave() {
    if (saved_.isNull()) {
        return;
    }
    QString file;
    if (!askSaveFileName(file, langText(lng_msg_doc_save_as), QStringLiteral("Image Files (*.png *.jpg *.bmp)"),
                         proposedFileName(), this) ||
        file.isEmpty()) {
        return;
    }
    // A name without one of the offered kinds is saved as PNG.
    const QString suffix = QFileInfo(file).suffix().toLower();
    // The suffix was lowered before, so "CODE.JPG" counts as jpg and leaves the format open, while
    // "code" has no suffix and gets PNG.
    const char *format = (suffix == QLatin1String("jpg") || suffix == QLatin1String("bmp")) ? nullptr : "PNG";
    if (!App::writeImageWhole(saved_, file, format)) {
        LOG_WARNING(QStringLiteral("QR code box: the picture could not be saved"));
    }
}

QRect QRCodeBox::codeRect() const {
    const int side = int(boxQrCodeSize);
    return QRect((width() - side) / 2, int(baseBoxTitleHeight) + baseBoxPadding.top(), side, side);
}

void QRCodeBox::resizeEvent(QResizeEvent *e) {
    // The constructor passes null just to place the buttons; the base class gets real events only.
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    placeButtons(save_, cancel_);
}

void QRCodeBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (paintBackground(p)) {
        return;
    }
    paintTitle(p, langText(lng_profile_create_qrcode));
    const QRect area = codeRect();
    if (!symbol_.isNull()) {
        // Whole modules as large as the square allows, centred in it.
        const int module = qMax(1, area.width() / symbol_.width);
        // The division above rounds down and leaves a rest: 29 modules in a square of 200 pixels
        // get 6 pixels each, a side of 174 and a margin of 13 at the left and top.
        const int side = module * symbol_.width;
        const QPoint origin = area.topLeft() + QPoint((area.width() - side) / 2, (area.height() - side) / 2);
        for (int y = 0; y < symbol_.width; ++y) {
            for (int x = 0; x < symbol_.width; ++x) {
                if (symbol_.dark(x, y)) {
                    p.fillRect(origin.x() + x * module, origin.y() + y * module, module, module, boxQrCodeFg.brush());
                }
            }
        }
    } else if (!saved_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fitted = saved_.size().scaled(area.size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(area.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted), saved_);
    }
}
