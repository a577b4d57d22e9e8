#pragma once

#include <QString>

#include <functional>

class BotInfo;
class BotInfoUpdatePresence;
class BotSubscribePresence;
class BotUnSubscribePresence;
class ChannelUnSubscribePrecense;

namespace Xmpp {

class Bot;
class NoticeRoutes;
class XmppManager;

// The presence notices of the channel and bot subscriptions and of changed
// bot records, each taken only from the server's domain.
void addSubscriptionNotices(XmppManager &manager, NoticeRoutes &routes);

// The server's notices about the account's channel and bot subscriptions,
// made on another device, and about changed bot records. The notice routes
// take them only from the server's domain; a name of the wrong form changes
// nothing.

// Either channel notice has the channel list synchronised again (an unset
// step is skipped). The subscription notice names the channel in the form
// ChannelUnSubscribePrecense, which is how it is read; that channel gets a
// tips message once the sync lists it.
void takeChannelSubscriptionNotice(const ChannelUnSubscribePrecense &notice, bool subscribed,
                                   const std::function<void()> &syncChannels);
// The tips message for a channel a subscription notice named, once listed.
void noteChannelListed(const QString &id);

void takeBotSubscribedNotice(XmppManager &session, const BotSubscribePresence &notice);
void takeBotUnsubscribedNotice(XmppManager &session, const BotUnSubscribePresence &notice);
// The record is taken by its version; the subscribed list stays.
void takeBotUpdatedNotice(const BotInfoUpdatePresence &notice);

// The names a server record may give a channel or a bot before it keys a
// peer: of the kind's form and of the characters server names have.
bool isChannelRecordName(const QString &name);
bool isBotRecordName(const QString &name);

// A bot record merged into the peer store by its version; null for a record
// whose name is no bot's.
Bot *takeBotRecord(const BotInfo &record);
// A bot record the server says the account subscribes to: stored, listed
// and announced. False for a record without a bot's name.
bool takeSubscribedBot(XmppManager &session, const BotInfo &record);
// Unlisted and announced, when it was listed.
void dropSubscribedBot(XmppManager &session, const QString &name);

}  // namespace Xmpp
