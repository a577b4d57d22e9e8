// A pulled history page as the server could send it: protobuf records whose
// texts are parsed as message stanzas, on both kinds of page.
#include "xmpp/messaging/pulledsessionthread.h"

#include <QDomElement>

#include <cstddef>
#include <cstdint>

namespace {

class PageRun : public Xmpp::PulledSessionThread
{
public:
    using PulledSessionThread::PulledSessionThread;
    using PulledSessionThread::run;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int kind = 1 + (data[0] & 1);
    const QByteArray page = QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)).toBase64();
    PageRun run(nullptr, nullptr, page, kind);
    run.run();
    return 0;
}
