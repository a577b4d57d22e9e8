// The messenger's link server on arbitrary bytes in arbitrary reads: every
// record goes through the reader, the dispatcher and the web-file decoder;
// nothing may crash, hang or leak, and nothing is written back (no browser
// is connected).
#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>

#include "webbroswer/channel_webbroswer_process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_browser_link_dispatch";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    ChannelWebBroswerProcess server(QStringLiteral("/nonexistent"), [] { return qint64(0); });
    FuzzedDataProvider input(data, size);
    while (input.remaining_bytes() > 0) {
        const size_t chunk = input.ConsumeIntegralInRange<size_t>(0, 256);
        const std::string bytes = input.ConsumeBytesAsString(chunk);
        server.receiveRead(QByteArray(bytes.data(), int(bytes.size())));
    }
    return 0;
}
