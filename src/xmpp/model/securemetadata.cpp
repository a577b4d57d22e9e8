#include "xmpp/model/securemetadata.h"

#include "xmpp/e2e/e2eencoding.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"

#include <algorithm>
#include <iterator>

namespace Xmpp {

namespace {

// Not the time stamp: the server writes its own into every copy it
// delivers, so a bound one would fail every message that came through it.
const ChatMessage::Key kBoundKeys[] = {
    ChatMessage::Id, ChatMessage::With, ChatMessage::ChatTypeKey, ChatMessage::PropType,
    ChatMessage::CtrlMsgType, ChatMessage::ImMsgType, ChatMessage::Destroy,
    ChatMessage::RefUid, ChatMessage::RefSrc, ChatMessage::RefOriginalMsgType,
};

// The alert and the mentions raise a notice at the receiver, so they are
// bound as well; they join the form only when the stanza carries one, so
// that the messages written before they were bound still read.
const ChatMessage::Key kAlertKeys[] = {
    ChatMessage::AttentionKey, ChatMessage::AttentionSender, ChatMessage::At,
};

}  // namespace

QByteArray secureMetadata(const ChatMessage &stanza, const QString &quotedBody,
                          const QString &quotedHead)
{
    QByteArray form("tvx metadata 1");
    for (ChatMessage::Key key : kBoundKeys)
        form += lengthPrefixed(ChatMessage::keyName(key)) + lengthPrefixed(stanza.value(key));
    const bool alerts = std::any_of(std::begin(kAlertKeys), std::end(kAlertKeys),
                                    [&](ChatMessage::Key key) { return stanza.has(key); });
    if (alerts) {
        form += lengthPrefixed(QByteArray("tvx alerts"));
        for (ChatMessage::Key key : kAlertKeys)
            form += lengthPrefixed(ChatMessage::keyName(key)) + lengthPrefixed(stanza.value(key));
    }
    return form + lengthPrefixed(ChatMessage::keyName(ChatMessage::RefBody)) + lengthPrefixed(quotedBody)
        + lengthPrefixed(ChatMessage::keyName(ChatMessage::RefOriginalMsgHead))
        + lengthPrefixed(quotedHead);
}

QString e2eAddressOf(const QString &userName) { return bareJidOf(userName); }

}  // namespace Xmpp
