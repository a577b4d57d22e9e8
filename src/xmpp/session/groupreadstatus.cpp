// Which members of a group have read one of its messages.

#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/iq/groupiqs.h"
#include "xmpp/session/groupmemberlists.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

namespace Xmpp {

namespace {

constexpr int kStatusSeconds = 10;
constexpr int kStatusRetries = 1;

}  // namespace

QString XmppManager::fetchGroupMessageStatus(const QString &group, const QString &messageId)
{
    if (connectState() != Connected || currentUsername().isEmpty() || group.isEmpty() || messageId.isEmpty())
        return QString();
    return sendRequest(new GroupMessageStatusIq(group, messageId), kStatusSeconds, kStatusRetries,
                       &XmppManager::onGroupMessageStatusFetched);
}

void XmppManager::onGroupMessageStatusFetched(Xmpp::XmppResult result, KXmppStanza *iq)
{
    const auto *request = dynamic_cast<GroupMessageStatusIq *>(iq);
    if (result != XmppResultSuccess || !request) {
        LOG_WARNING(QStringLiteral("group histories fetched %1 failed(%2)").arg(iq ? iq->id() : QString()).arg(result));
        return;
    }
    const Message *message = XmppMessageStorage::instance()->message(request->messageId());
    const int burnType = message ? int(message->burnType()) : 0;
    const Group *group = XmppPeerStorage::instance()->group(request->group());
    if (!group)
        return;
    // Someone who has left since is no reader to show.
    const QStringList members = group->members();
    emit groupMessageStatusFetched(request->id(), request->group(), burnType,
                                   listedMembers(request->unreadMembers(), members),
                                   listedMembers(request->readMembers(), members));
}

}  // namespace Xmpp
