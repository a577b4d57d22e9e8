#include "core/text_checks.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

namespace Xmpp {

bool XmppPeerStorage::isMessageFromKnownPeer(const Message *message)
{
    const QString with = message->with();
    const QString src = message->src();
    const QString serviceName = Session::customerServiceName();
    const QString self = Session::configurationUser();
    // The customer-service chat holds what the service and this account
    // wrote there; the service's name alone admits it to no other chat.
    if (with == serviceName)
        return src == serviceName || (!self.isEmpty() && src == self);
    if (!self.isEmpty() && src == self && with == self)
        return true;
    const Message::ChatType chat = message->chatType();
    if (App::isUserIdString(with))
        return chat == Message::SingleChat && isContact(with) && user(src);
    if (App::isUserIdPairString(with)) {
        if (chat != Message::GroupChat)
            return false;
        // A group the account left keeps its record, and a dropped one its
        // owner as member: only a group the account is still in takes
        // messages.
        Group *room = group(with);
        return room && room->hasMember(src) && (self.isEmpty() || room->hasMember(self));
    }
    if (chat == Message::BotChat && with.startsWith(QLatin1String("bot_")))
        return bot(with) && isSubscribedBot(with);
    if (chat == Message::ChannelChat && !with.startsWith(QLatin1String("bot_")))
        return channel(with) && isSubscribedChannel(with);
    return false;
}

namespace {

template <typename Kind>
bool heldIn(QMutex &mutex, const QHash<QString, Kind *> &map, const QString &name, const Peer *peer)
{
    QMutexLocker lock(&mutex);
    return map.value(name) == peer;
}

}  // namespace

bool XmppPeerStorage::holds(const QString &name, const Peer *peer) const
{
    return peer && (heldIn(m_usersMutex, m_users, name, peer) || heldIn(m_groupsMutex, m_groups, name, peer) ||
                    heldIn(m_channelsMutex, m_channels, name, peer) || heldIn(m_botsMutex, m_bots, name, peer));
}

}  // namespace Xmpp
