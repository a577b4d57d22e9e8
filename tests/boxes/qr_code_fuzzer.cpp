// Arbitrary text to the QR code box in both modes: as text to encode and
// as a Base64 picture. The symbol is square and fits the picture it
// saves; a broken picture gives none.
#include "boxes/qr_code_box.h"
#include "boxes/qr_symbol.h"
#include "fuzz_widget_app.h"


namespace {

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzWidgetApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QrSymbol symbol = encodeQrSymbol(text);
    check(symbol.isNull() || (symbol.width >= 29 && symbol.modules.size() == symbol.width * symbol.width));
    QRCodeBox encoded(text, false);
    check(encoded.savedPicture().isNull() == symbol.isNull());
    if (!symbol.isNull()) {
        check(encoded.savedPicture().width() == encoded.savedPicture().height());
    }
    QRCodeBox picture(text, true);
    // Painting either box runs the drawing of what it holds.
    encoded.grab();
    picture.grab();
    return 0;
}
