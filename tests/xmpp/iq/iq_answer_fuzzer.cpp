// A received stanza parsed as an answer into every custom IQ class, as the
// tracker parses a reply into the request it registered, then written again:
// nothing may crash, a result text never survives a non-result, and the
// error readers keep nothing from an answer that is no error.
#include "customiqmakers.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDomDocument document;
    if (!document.setContent(QByteArray(reinterpret_cast<const char *>(data), int(size)), true))
        return 0;
    for (const CustomIqMaker &maker : customIqMakers) {
        std::unique_ptr<Xmpp::ProtoBufBaseIQ> iq(maker.make());
        iq->parse(document.documentElement());
        if (iq->type() != KXmppIq::Result && !iq->resultText().isEmpty())
            __builtin_trap();
        if (auto *reader = dynamic_cast<const Xmpp::ProtoBufErrorTextIQ *>(iq.get())) {
            if (iq->type() != KXmppIq::Error && !reader->errorText().isEmpty())
                __builtin_trap();
        }
        if (auto *reader = dynamic_cast<const Xmpp::ProtoBufErrorJsonIQ *>(iq.get())) {
            const bool kept = !reader->errorDescription().isEmpty() || reader->errorReturnCode() != -1;
            if (iq->type() != KXmppIq::Error && kept)
                __builtin_trap();
        }
        QString text;
        QXmlStreamWriter writer(&text);
        iq->toXml(&writer);
    }
    return 0;
}
