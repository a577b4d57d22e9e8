/*
 * Turns text into a QR symbol with libqrencode and draws a symbol as a picture. Failure travels as
 * a null symbol: encodeQrSymbol returns one when the library gives no code, and qrSymbolPicture
 * answers it with a null image.
 */
#include "boxes/qr_symbol.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace {

constexpr int kSmallestVersion = 3;

}  // namespace

QrSymbol encodeQrSymbol(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    // The data form takes every byte, a zero one too, in 8-bit mode.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(bytes.size(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                          kSmallestVersion, QR_ECLEVEL_L),
        &QRcode_free);
    QrSymbol symbol;
    if (!code || code->width <= 0) {
        return symbol;
    }
    symbol.width = code->width;
    // The modules are copied into a square of width * width bytes, because the library's own
    // buffer is freed with code on return.
    symbol.modules.resize(code->width * code->width);
    for (int i = 0; i < symbol.modules.size(); ++i) {
        // The lowest bit of each byte is the module's colour.
        symbol.modules[i] = char(code->data[i] & 1);
    }
    return symbol;
}

QImage qrSymbolPicture(const QrSymbol &symbol, int moduleSize, int quietModules) {
    if (symbol.isNull() || moduleSize <= 0) {
        return QImage();
    }
    // The quiet zone counts on both sides: 29 modules with 4 quiet ones at 10 pixels give (29 + 8)
    // * 10 = 370 pixels.
    const int side = (symbol.width + 2 * quietModules) * moduleSize;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    for (int y = 0; y < symbol.width; ++y) {
        for (int x = 0; x < symbol.width; ++x) {
            if (symbol.dark(x, y)) {
                p.fillRect((x + quietModules) * moduleSize, (y + quietModules) * moduleSize, moduleSize, moduleSize,
                           Qt::black);
            }
        }
    }
    return picture;
}
