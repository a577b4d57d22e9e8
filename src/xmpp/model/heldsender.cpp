/*
 * Compares a stanza's address with the sender kept on a held message, in this order: room and
 * member for a group, then the account's own address, then any other sender.
 */
#include "xmpp/model/heldsender.h"

#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"

namespace Xmpp {

bool isOwnAddress(const QString &from)
{
    const QString me = Session::currentUsername();
    // Without a user name or a server domain no address counts as own.
    return !me.isEmpty() && !serverDomain().isEmpty() && bareJid(from) == bareJidOf(me);
}

bool isFromHeldSender(const ChatMessage &stanza, const Message &held)
{
    const QString from = stanza.from();
    if (held.chatType() == Message::GroupChat)
        return jidUserPart(from) == held.with() && jidLastPart(from) == held.src();
    if (isOwnAddress(from))
        return held.src() == Session::currentUsername();
    return bareJid(from) == bareJidOf(held.src()) || (isCustomerServiceJid(from) && held.src() == jidServicePart(from));
}

}  // namespace Xmpp
