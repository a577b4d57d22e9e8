// Arbitrary bytes as what the messenger sends the browser program, in reads
// of 1 to 64 bytes as the first byte says: cut into records by the link's
// reader and dispatched as the slices it hands out (config values, picture bytes,
// events, replies), and as the messenger's answer to the script bridge.
// Records that open a page are skipped: they start the web engine.
#include <QBuffer>
#include <QImageReader>

#include "browser/transport.h"
#include "browser/velk_js_bridge.h"
#include "images/picture_budget.h"
#include "webbroswer/link/link_names.h"
#include "webbroswer/link/link_records.h"
#include "fuzz_browser_app.h"

namespace {

// Pictures beyond a quarter megapixel cost the harness time, not the program.
bool pictureFits(const QByteArray& bytes) {
    // A PNG chunk that announces more than follows makes libpng allocate the
    // announced length, which under the sanitizers counts as resident.
    if (!pictureChunksFit(bytes)) {
        return false;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    return !size.isValid() || qint64(size.width()) * size.height() <= 512 * 512;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startBrowserFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    BrowserLink::RecordReader reader;
    QList<BrowserLink::RecordText> records;
    const int chunk = bytes.isEmpty() ? 1 : 1 + uchar(bytes.at(0)) % 64;
    for (int at = 0; at < bytes.size(); at += chunk) {
        records += reader.feed(bytes.mid(at, chunk));
    }
    for (const BrowserLink::RecordText& text : records) {
        const BrowserLink::Record record = BrowserLink::parseRecord(text.trimmed());
        if (record.name == BrowserLink::Event::ShowUrl || !pictureFits(record.payload())) {
            continue;
        }
        transport::instance()->dispatchRecord(text.trimmed());
    }
    VelkJsBridge bridge;
    bridge.setCurrentUserInfo(bytes);
    return 0;
}
