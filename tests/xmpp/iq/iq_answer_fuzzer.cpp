// A received stanza parsed into a custom IQ, as an answer is, then written
// again: neither may crash, and a result text never survives a non-result.
#include "xmpp/iq/xmppiq.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDomDocument document;
    if (!document.setContent(QByteArray(reinterpret_cast<const char *>(data), int(size))))
        return 0;
    Xmpp::ProtoBufBaseIQ iq;
    iq.parse(document.documentElement());
    if (iq.type() != KXmppIq::Result && !iq.resultText().isEmpty())
        __builtin_trap();
    QString text;
    QXmlStreamWriter writer(&text);
    iq.toXml(&writer);
    return 0;
}
