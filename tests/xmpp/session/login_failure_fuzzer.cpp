// The server's refusal texts and stream errors as a peer may send them: the
// first byte picks the reader, the rest is the text or the stream error's
// XML. Whatever comes, the readers give a tabled code and never crash.
#include "xmpp/session/loginfailure.h"

#include <QDomDocument>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] & 1) {
        const Xmpp::SaslRefusal refusal = Xmpp::readSaslRefusal(QString::fromUtf8(rest), data[0] & 2);
        switch (refusal.code) {
        case 0: case 401: case 403: case 409: case 998: case 1001:
            break;
        default:
            __builtin_trap();
        }
        return 0;
    }
    QDomDocument document;
    if (document.setContent(rest))
        Xmpp::endSessionDescription(document.documentElement());
    return 0;
}
