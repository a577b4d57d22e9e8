#pragma once

#include "xmpp/iq/xmppresult.h"
#include "xmpp/session/xmppmanager.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QString>

#include <cstddef>
#include <cstdint>

#include <google/protobuf/message_lite.h>

// An IQ of the generated classes made to look answered, and handed to a
// result slot by name, as the result pattern does: for replies no server
// sends on its own (and for the fuzz targets).
template <typename Iq>
void answerIq(Iq &iq, Xmpp::XmppResult kind, const QString &resultText)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("iq"));
    element.setAttribute(QStringLiteral("type"), kind == Xmpp::XmppResultError ? "error" : "result");
    element.setAttribute(QStringLiteral("id"), QStringLiteral("f1"));
    QDomElement payload = document.createElementNS(Iq::path(), Iq::element());
    QDomElement result = document.createElement(QStringLiteral("result"));
    result.appendChild(document.createTextNode(resultText));
    payload.appendChild(result);
    element.appendChild(payload);
    iq.parse(element);
}

inline QString base64Of(const google::protobuf::MessageLite &message)
{
    const std::string bytes = message.SerializePartialAsString();
    return QString::fromLatin1(QByteArray(bytes.data(), int(bytes.size())).toBase64());
}

// The fuzz targets' application object and session manager, made once.
inline void startSessionForFuzzing(int *argc, char ***argv)
{
    static QCoreApplication *application = new QCoreApplication(*argc, *argv);
    Q_UNUSED(application);
    Xmpp::XmppManager::init();
}

// A fuzz input as an answer: the first byte picks the result kind, the rest
// is the payload.
struct FuzzedAnswer
{
    Xmpp::XmppResult kind = Xmpp::XmppResultSuccess;
    QByteArray bytes;
};

inline bool readFuzzedAnswer(const uint8_t *data, size_t size, FuzzedAnswer *answer)
{
    if (size == 0)
        return false;
    answer->kind = Xmpp::XmppResult(data[0] % 3);
    answer->bytes = QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1));
    return true;
}

inline bool deliverResult(const char *slot, Xmpp::XmppResult kind, KXmppStanza *iq)
{
    return QMetaObject::invokeMethod(Xmpp::XmppManager::instance(), slot, Qt::DirectConnection,
                                     Q_ARG(Xmpp::XmppResult, kind), Q_ARG(KXmppStanza *, iq));
}
