#include "xmpp/messaging/attentiontranslation.h"

#include "core/log_text.h"
#include "core/logs.h"
#include "xmpp/messaging/messagingseams.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"

namespace Xmpp {

namespace {

bool refused(const ChatMessage &msg, const QString &reason)
{
    LOG_WARNING(QStringLiteral("attention change %1 from %2 refused: %3")
                    .arg(Logs::peerText(msg.msgId()), Logs::peerText(msg.from()), reason));
    return false;
}

}  // namespace

bool attentionTranslationAccepted(const ChatMessage &msg, QString *peer)
{
    MessageStore *store = messageStore();
    if (!store)
        return false;
    const QString me = Session::currentUsername();
    const QString bareFrom = bareJid(msg.from());
    const bool fromRoom = !serverDomain().isEmpty()
                          && bareFrom == joinUserAndDomain(jidUserPart(bareFrom), QStringLiteral("conference.") + serverDomain());
    QString sender;
    bool mayMarkAny = false;
    if (fromRoom) {
        *peer = jidUserPart(bareFrom);
        sender = msg.from().contains(QLatin1Char('/')) ? jidLastPart(msg.from()) : QString();
        const Group *group = peerStore() ? peerStore()->group(*peer) : nullptr;
        if (!group)
            return refused(msg, QStringLiteral("no such group"));
        mayMarkAny = !sender.isEmpty() && (group->owner() == sender || group->groupManagers().contains(sender));
    } else {
        sender = userAtServer(msg.from());
        *peer = !me.isEmpty() && sender == me ? jidUserPart(msg.with()) : sender;
    }
    if (sender.isEmpty() || peer->isEmpty())
        return refused(msg, QStringLiteral("the sender is no peer of this account"));
    const Message *named = store->message(msg.msgId());
    if (!named)
        return refused(msg, QStringLiteral("the message is not here"));
    for (const QString &id : {msg.msgId(), msg.body()}) {
        const Message *message = id == msg.msgId() ? named : store->message(id);
        if (!message)
            continue;
        if (message->with() != *peer)
            return refused(msg, QStringLiteral("it names a message of another chat"));
        if (message->src() != sender && !mayMarkAny)
            return refused(msg, QStringLiteral("it names a message the sender did not write"));
    }
    return true;
}

}  // namespace Xmpp
