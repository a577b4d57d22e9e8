#pragma once

#include <QImage>
#include <QString>

// The QR symbol of a text's UTF-8 bytes (version 3 at the least,
// error-correction level L, 8-bit mode): one byte a module, non-zero for a
// dark one, row by row. Empty when the text does not fit any version.
struct QrSymbol {
    int width = 0;
    QByteArray modules;

    bool isNull() const { return width == 0; }
    bool dark(int x, int y) const { return modules.at(y * width + x) != 0; }
};
QrSymbol encodeQrSymbol(const QString &text);

// The symbol as a black-on-white picture, each module `moduleSize` pixels,
// inside the standard quiet zone of `quietModules` light modules.
QImage qrSymbolPicture(const QrSymbol &symbol, int moduleSize, int quietModules);
