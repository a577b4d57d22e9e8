#include "xmpp/model/securemetadata.h"

#include "xmpp/e2e/e2eencoding.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"

namespace Xmpp {

namespace {

// Not the time stamp: the server writes its own into every copy it
// delivers, so a bound one would fail every message that came through it.
const ChatMessage::Key kBoundKeys[] = {
    ChatMessage::Id, ChatMessage::With, ChatMessage::ChatTypeKey, ChatMessage::PropType,
    ChatMessage::CtrlMsgType, ChatMessage::ImMsgType, ChatMessage::Destroy,
    ChatMessage::RefUid, ChatMessage::RefSrc, ChatMessage::RefOriginalMsgType,
};

}  // namespace

QByteArray secureMetadata(const ChatMessage &stanza, const QString &quotedBody,
                          const QString &quotedHead)
{
    QByteArray form("tvx metadata 1");
    for (ChatMessage::Key key : kBoundKeys)
        form += lengthPrefixed(ChatMessage::keyName(key)) + lengthPrefixed(stanza.value(key));
    return form + lengthPrefixed(ChatMessage::keyName(ChatMessage::RefBody)) + lengthPrefixed(quotedBody)
        + lengthPrefixed(ChatMessage::keyName(ChatMessage::RefOriginalMsgHead))
        + lengthPrefixed(quotedHead);
}

QString e2eAddressOf(const QString &userName) { return bareJidOf(userName); }

}  // namespace Xmpp
