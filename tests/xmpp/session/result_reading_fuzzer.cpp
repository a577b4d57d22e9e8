// An answer's result text as the server may send it, read as a result slot
// reads it: whatever the bytes, the outcome is one of the forms, and only a
// readable head with code 0 is a success.
#include "xmpp/session/resultreading.h"

#include "protobuf/velkchat.pb.h"

#include <QDomDocument>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto kind = Xmpp::XmppResult(data[0] % 3);
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QDomDocument document;
    QDomElement iqElement = document.createElement(QStringLiteral("iq"));
    iqElement.setAttribute(QStringLiteral("type"), kind == Xmpp::XmppResultError ? "error" : "result");
    iqElement.setAttribute(QStringLiteral("id"), QStringLiteral("f1"));
    QDomElement payload = document.createElementNS(QStringLiteral("urn:x"), QStringLiteral("sessionmessage"));
    QDomElement result = document.createElement(QStringLiteral("result"));
    result.appendChild(document.createTextNode(text));
    payload.appendChild(result);
    iqElement.appendChild(payload);
    Xmpp::ProtoBufBaseIQ iq;
    iq.parse(iqElement);

    const Xmpp::ResultLines lines = {{"n", LogLevel::Warning}, {"%1 e(%2)", LogLevel::Warning},
                                     {"%1 t(%2)", LogLevel::Warning}, {"r", LogLevel::Warning},
                                     {"c", LogLevel::Warning}};
    ChatSessionMessageGetResponse response;
    const Xmpp::ResultOutcome outcome = Xmpp::readResult(kind, iq, &response, lines);
    const bool okForm = outcome.ok && outcome.code == 0 && outcome.description.isEmpty();
    const bool failForm = !outcome.ok && outcome.code != 0;
    if (!okForm && !failForm)
        __builtin_trap();
    const bool answered = kind == Xmpp::XmppResultSuccess && response.has_result();
    if (outcome.ok && (!answered || response.result().return_code() != 0))
        __builtin_trap();
    return 0;
}
