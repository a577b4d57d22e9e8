/*
 * Files a screenshot notice as a tips message, once its from address fits the chat form named in
 * its body. Each branch settles the sender and the chat, and one call at the end files both.
 * Failed address checks are logged; the other early exits are silent.
 */
#include "xmpp/messaging/screenshotnotice.h"

#include "core/log_text.h"
#include "core/logs.h"
#include "xmpp/messaging/messagingseams.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/group.h"
#include "xmpp/model/sessioncontext.h"

namespace Xmpp {

namespace {
constexpr int kScreenshotTips = 10;

Message *refused(const ChatMessage &msg, const char *reason)
{
    LOG_WARNING(QStringLiteral("screenshot notice %1 from %2 refused: %3")
                    .arg(Logs::peerText(msg.id()), Logs::peerText(msg.from()), QLatin1String(reason)));
    return nullptr;
}
}  // namespace

Message *createScreenshotNotice(const ChatMessage &msg)
{
    MessageStore *store = messageStore();
    if (!store)
        return nullptr;
    const QString me = Session::currentUsername();
    const QString chat = msg.body();
    QString sender;
    QString peer;
    // The notice names whoever sent it: an account of the server, or a
    // member through its group's room, never another chat or member.
    if (chat == QLatin1String("single_chat")) {
        sender = userAtServer(msg.from());
        if (sender.isEmpty())
            return refused(msg, "not from an account of this server");
        // The account's own notice goes under the chat in with(), as its sender would name the
        // account itself; anyone else's goes under the sender.
        peer = sender == me ? jidUserPart(msg.with()) : sender;
    } else if (chat == QLatin1String("group_chat")) {
        Group *group = peerStore() ? peerStore()->group(jidUserPart(msg.with())) : nullptr;
        if (!group)
            return nullptr;
        const QString room = joinUserAndDomain(group->name(), QStringLiteral("conference.") + serverDomain());
        // With no domain the room would end in "conference.", so that is refused before comparing;
        // a from without a slash names no member.
        if (serverDomain().isEmpty() || bareJid(msg.from()) != room || !msg.from().contains(QLatin1Char('/')))
            return refused(msg, "not from the group's room");
        sender = jidLastPart(msg.from());
        // All three must hold, so an owner missing from the manager list still gets the notice.
        if (group->memberHide() && group->owner() != me && !group->groupManagers().contains(me))
            return nullptr;
        peer = group->name();
    } else {
        return nullptr;
    }
    return store->createTipsMessage(msg.id(), peer, kScreenshotTips, sender, msg.timestamp(), msg.seqNo());
}

}  // namespace Xmpp
