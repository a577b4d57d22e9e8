#include "xmpp/messaging/screenshotnotice.h"

#include "xmpp/messaging/messagingseams.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/group.h"
#include "xmpp/model/sessioncontext.h"

namespace Xmpp {

namespace {
constexpr int kScreenshotTips = 10;
}

Message *createScreenshotNotice(const ChatMessage &msg)
{
    MessageStore *store = messageStore();
    if (!store)
        return nullptr;
    const QString me = Session::currentUsername();
    const QString chat = msg.body();
    QString sender;
    QString peer;
    if (chat == QLatin1String("single_chat")) {
        sender = jidUserPart(msg.from());
        peer = sender == me ? jidUserPart(msg.with()) : sender;
    } else if (chat == QLatin1String("group_chat")) {
        sender = jidLastPart(msg.from());
        Group *group = peerStore() ? peerStore()->group(jidUserPart(msg.with())) : nullptr;
        if (!group)
            return nullptr;
        if (group->memberHide() && group->owner() != me && !group->groupManagers().contains(me))
            return nullptr;
        peer = group->name();
    } else {
        return nullptr;
    }
    return store->createTipsMessage(msg.id(), peer, kScreenshotTips, sender, msg.timestamp(), msg.seqNo());
}

}  // namespace Xmpp
