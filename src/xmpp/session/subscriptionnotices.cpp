/*
 * Turns the server's pushed notices about channel and bot subscriptions into peer store changes,
 * session signals and channel syncs. addSubscriptionNotices ties each notice path to its handler.
 * A channel takes two steps: the notice marks it as pending and starts a sync, and
 * noteChannelListed then clears the mark and writes the tips message. A bot is dealt with at once,
 * because its notice carries the whole record, which takeBotRecord checks and stores.
 */
#include "xmpp/session/subscriptionnotices.h"

#include "core/logs.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/session/accountsync.h"
#include "xmpp/session/chatkinds.h"
#include "xmpp/session/pushednotices.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

#include <QUuid>

namespace Xmpp {

namespace {

// The tips kind "the channel was subscribed".
constexpr int kChannelSubscribedTips = 57;

}  // namespace

bool isChannelRecordName(const QString &name) { return isServerName(name) && isChannelPeerName(name); }

bool isBotRecordName(const QString &name) { return isServerName(name) && isBotPeerName(name); }

// Fills a local Bot and returns the one addBot hands back, so callers never hold the local object.
// A name that fails the test gives null and leaves the store untouched.
Bot *takeBotRecord(const BotInfo &record)
{
    const QString name = QString::fromStdString(record.inner_id());
    if (!isBotRecordName(name)) {
        LOG_WARNING(QStringLiteral("bot record ignored: not a bot's name"));
        return nullptr;
    }
    Bot found(name);
    found.persist = false;
    found.parseBotInfo(record);
    return XmppPeerStorage::instance()->addBot(found, true);
}

void takeChannelSubscriptionNotice(const ChannelUnSubscribePrecense &notice, bool subscribed,
                                   const std::function<void()> &syncChannels)
{
    const QString id = QString::fromStdString(notice.channel_inner_id());
    // The mark has to be set before the sync starts, or noteChannelListed could meet the channel
    // without it and write no tips message. Unsubscribing sets no mark and only syncs.
    if (subscribed && isChannelRecordName(id))
        XmppPeerStorage::instance()->touchPendingChannel(id);
    if (syncChannels)
        syncChannels();
}

void noteChannelListed(const QString &id)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    // Only channels marked by a notice go on, so those listed in an ordinary sync bring no
    // message. The mark is removed first, and a second listing stops here.
    if (!peers->isPendingChannel(id))
        return;
    peers->removePendingChannel(id);
    Channel *channel = peers->channel(id);
    // The message gets a fresh id of its own. The channel's id stands in for the nickname when the
    // store does not have the channel.
    XmppMessageStorage::instance()->createTipsMessage(
        id, kChannelSubscribedTips, QUuid::createUuid().toString(QUuid::WithoutBraces), id,
        channel ? channel->nickname() : id, QString(), QString(), false, QString(), QString(), QString());
}

bool takeSubscribedBot(XmppManager &session, const BotInfo &record)
{
    Bot *bot = takeBotRecord(record);
    if (!bot)
        return false;
    // The bot is already stored and its id is added before the signal, so a receiver can look it
    // up by name straight away.
    XmppPeerStorage::instance()->addBotId(bot->name(), true);
    emit session.peersSubscribedBotsAdded(bot->name());
    return true;
}

void dropSubscribedBot(XmppManager &session, const QString &name)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    // A repeated notice, or one for a bot not subscribed to, ends here without a signal.
    if (!peers->isSubscribedBot(name))
        return;
    peers->removeBotId(name, true);
    emit session.peersSubscribedBotsRemoved(name);
}

void takeBotSubscribedNotice(XmppManager &session, const BotSubscribePresence &notice)
{
    takeSubscribedBot(session, notice.botinfo());
}

void takeBotUnsubscribedNotice(XmppManager &session, const BotUnSubscribePresence &notice)
{
    dropSubscribedBot(session, QString::fromStdString(notice.bot_inner_id()));
}

// Refreshes the stored record only; the list of subscribed bots stays as it is.
void takeBotUpdatedNotice(const BotInfoUpdatePresence &notice) { takeBotRecord(notice.botinfo()); }

void addSubscriptionNotices(XmppManager &manager, NoticeRoutes &routes)
{
    // The routes keep this pointer, so the manager must live as long as they can be called.
    XmppManager *m = &manager;
    const auto syncChannels = [m] { m->syncChannelInfoWithVersion(); };
    // Both channel paths carry the same message type, so the flag captured by value is what tells
    // subscribing from unsubscribing.
    for (const bool subscribed : {true, false}) {
        const QString path = subscribed ? QStringLiteral("/protocol/xmpp/iq/subscribechannel")
                                        : QStringLiteral("/protocol/xmpp/iq/unsubscribechannel");
        addPresenceNotice<ChannelUnSubscribePrecense>(
            routes, path, [subscribed, syncChannels](const ChannelUnSubscribePrecense &notice, const PushedNotice &) {
                takeChannelSubscriptionNotice(notice, subscribed, syncChannels);
            });
    }
    addPresenceNotice<BotSubscribePresence>(routes, QStringLiteral("/protocol/xmpp/iq/subscribebot"),
        [m](const BotSubscribePresence &notice, const PushedNotice &) { takeBotSubscribedNotice(*m, notice); });
    addPresenceNotice<BotUnSubscribePresence>(routes, QStringLiteral("/protocol/xmpp/iq/unsubscribebot"),
        [m](const BotUnSubscribePresence &notice, const PushedNotice &) { takeBotUnsubscribedNotice(*m, notice); });
    addPresenceNotice<BotInfoUpdatePresence>(routes, QStringLiteral("/protocol/xmpp/iq/updatebot"),
        [](const BotInfoUpdatePresence &notice, const PushedNotice &) { takeBotUpdatedNotice(notice); });
}

}  // namespace Xmpp
