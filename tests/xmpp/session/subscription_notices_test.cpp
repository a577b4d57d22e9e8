// Subscriptions made on another device of the account: the server's notices
// as a second device receives them, and what the manager does with each
// notice the routes hand it.

#include "channel_session.h"

#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/message.h"
#include "xmpp/session/subscriptionnotices.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

#include "kxmpp/kxmppelement.h"
#include "kxmpp/kxmpppresence.h"

#include <QDomDocument>

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Xmpp::XmppPeerStorage;

class SubscriptionNotices : public ChannelSession
{
protected:
    // The notice on the path the device saw, decoded; false when none came.
    bool noticeOn(OrgRig &device, const QString &path, google::protobuf::MessageLite *notice, int timeoutMs = 10000)
    {
        // The notices are told apart only by the namespace of their x element, which is the
        // server's base followed by the path.
        const QString ns = server->namespaceBase() + path;
        const QDomElement found = device.waitFor(
            [&](const QDomElement &element) {
                return element.tagName() == "presence" && element.firstChildElement("x").namespaceURI() == ns;
            },
            timeoutMs);
        // A timeout is a normal result here: the refused subscription below relies on getting
        // false.
        if (found.isNull())
            return false;
        EXPECT_EQ(found.attribute("from"), server->domain());
        const QByteArray bytes = QByteArray::fromBase64(found.firstChildElement("x").text().toLatin1());
        // The payload is base64 text around the serialised message. Bytes that do not parse also
        // give false, the same as no notice.
        return notice->ParseFromArray(bytes.constData(), bytes.size());
    }
};

TEST_F(SubscriptionNotices, TheAccountsOtherDevicesHearOfEachChange)
{
    // The same account as the manager's, under another resource name, so the server sees two
    // devices of one user.
    OrgRig second(*server, QStringLiteral("u1001"), QStringLiteral("demo-1001"), QStringLiteral("second"));
    ASSERT_TRUE(second.signedIn());
    // Has to listen before the requests go out, or their result signals could be missed.
    SessionSignals seen(manager);
    ASSERT_FALSE(manager->subscribeChannel(QStringLiteral("c4")).isEmpty());
    ASSERT_FALSE(manager->subscribeBot(QStringLiteral("bot_menu")).isEmpty());
    ASSERT_TRUE(seen.waitFor("subscribeChannelResult") && seen.waitFor("subscribeBotResult"));
    // Read as the client reads it: the form that names the channel.
    ChannelUnSubscribePrecense channel;
    ASSERT_TRUE(noticeOn(second, "/protocol/xmpp/iq/subscribechannel", &channel));
    EXPECT_EQ(channel.channel_inner_id(), "c4");
    EXPECT_EQ(channel.subscriber(), "u1001");
    BotSubscribePresence bot;
    ASSERT_TRUE(noticeOn(second, "/protocol/xmpp/iq/subscribebot", &bot));
    EXPECT_EQ(bot.botinfo().inner_id(), "bot_menu");
    EXPECT_EQ(bot.botinfo().menu_size(), 2);

    // No result is awaited here. The notices below can arrive only after the server has taken the
    // requests, and noticeOn() waits for them.
    ASSERT_FALSE(manager->unsubscribeChannel(QStringLiteral("c4")).isEmpty());
    ASSERT_FALSE(manager->unsubscribeBot(QStringLiteral("bot_menu")).isEmpty());
    ChannelUnSubscribePrecense left;
    ASSERT_TRUE(noticeOn(second, "/protocol/xmpp/iq/unsubscribechannel", &left));
    EXPECT_EQ(left.channel_inner_id(), "c4");
    BotUnSubscribePresence unsubscribed;
    ASSERT_TRUE(noticeOn(second, "/protocol/xmpp/iq/unsubscribebot", &unsubscribed));
    EXPECT_EQ(unsubscribed.bot_inner_id(), "bot_menu");

    // A changed record reaches every device of each subscriber.
    ASSERT_FALSE(server->control("update-bot", QJsonObject{{"bot", "bot_helpdesk"}, {"name", "Help desk"}}).isEmpty());
    BotInfoUpdatePresence updated;
    ASSERT_TRUE(noticeOn(second, "/protocol/xmpp/iq/updatebot", &updated));
    EXPECT_EQ(updated.botinfo().name(), "Help desk");
    EXPECT_EQ(updated.botinfo().versioncode(), 4u);
    // A refused subscription tells nobody.
    second.elements.clear();
    // The request still gets an id, because it is the server that refuses c2. The received
    // elements were cleared before it, so that the earlier notice for c4 on this same path cannot
    // be found again.
    ASSERT_FALSE(manager->subscribeChannel(QStringLiteral("c2")).isEmpty());
    EXPECT_FALSE(noticeOn(second, "/protocol/xmpp/iq/subscribechannel", &channel, 1500));
}

// The version is part of the name: version 2 gives "Bot 2". The stored nickname thus tells which
// record won.
BotInfo record(const char *name, quint64 version)
{
    BotInfo info;
    info.set_inner_id(name);
    info.set_versioncode(version);
    info.set_name(("Bot " + std::to_string(version)).c_str());
    info.set_create_time(1);
    info.set_update_time(1);
    return info;
}

// The notices are handed straight to the functions, without the server, so that versions and names
// can be chosen which the server would not send in this order.
TEST_F(SubscriptionNotices, BotNoticesChangeTheListAndTheRecords)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    SessionSignals seen(manager);
    BotSubscribePresence subscribed;
    *subscribed.mutable_botinfo() = record("bot_news", 2);
    Xmpp::takeBotSubscribedNotice(*manager, subscribed);
    EXPECT_EQ(peers->botIds(), QStringList{"bot_news"});
    EXPECT_EQ(seen.count("peersSubscribedBotsAdded bot_news"), 1);

    BotInfoUpdatePresence older;
    *older.mutable_botinfo() = record("bot_news", 1);
    // Version 1 is older than the stored 2, so the record must stay. Notices may come late or out
    // of order, and the last to arrive is not always the newest.
    Xmpp::takeBotUpdatedNotice(older);
    EXPECT_EQ(peers->bot("bot_news")->nickname(), "Bot 2");
    BotInfoUpdatePresence newer;
    *newer.mutable_botinfo() = record("bot_news", 3);
    Xmpp::takeBotUpdatedNotice(newer);
    EXPECT_EQ(peers->bot("bot_news")->nickname(), "Bot 3");
    // An update replaces the record only; it neither adds the bot to the list again nor removes
    // it.
    EXPECT_EQ(peers->botIds(), QStringList{"bot_news"});

    // A record under a name of no bot, or a notice for a bot not listed,
    // changes nothing.
    seen.lines.clear();
    BotSubscribePresence forged;
    *forged.mutable_botinfo() = record("u1002", 9);
    Xmpp::takeBotSubscribedNotice(*manager, forged);
    BotUnSubscribePresence notListed;
    notListed.set_bot_inner_id("bot_other");
    Xmpp::takeBotUnsubscribedNotice(*manager, notListed);
    // No signal at all may come from either notice, since receivers would change their lists on
    // it.
    EXPECT_TRUE(seen.lines.isEmpty()) << qPrintable(seen.lines.join(", "));
    EXPECT_EQ(peers->botIds(), QStringList{"bot_news"});

    BotUnSubscribePresence left;
    left.set_bot_inner_id("bot_news");
    Xmpp::takeBotUnsubscribedNotice(*manager, left);
    EXPECT_TRUE(peers->botIds().isEmpty());
    EXPECT_EQ(seen.count("peersSubscribedBotsRemoved bot_news"), 1);
    // Unsubscribing takes the bot off the list but keeps its record, so it can still be looked up
    // by id.
    EXPECT_TRUE(peers->bot("bot_news"));
}

// A channel notice is handled in two steps. The notice marks the channel as pending and starts a
// sync; once the channel is listed, the pending mark decides whether it gets a tips message.
TEST_F(SubscriptionNotices, AChannelNoticeSyncsTheListAndTheNamedChannelGetsItsTips)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    struct Case
    {
        const char *name;
        bool subscribed;
        const char *payloadId;
        bool pending;
    };
    // The sync runs in every row, even when the payload names nothing useful. Only a subscription
    // that names a channel leaves a pending mark, so c4 is the one that the second half builds on.
    const Case cases[] = {
        {"subscribed", true, "c4", true},
        {"subscribed, empty payload", true, "", false},
        {"subscribed, a name of no channel", true, "u1002", false},
        {"unsubscribed", false, "c3", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChannelUnSubscribePrecense notice;
        notice.set_channel_inner_id(c.payloadId);
        int syncs = 0;
        Xmpp::takeChannelSubscriptionNotice(notice, c.subscribed, [&] { ++syncs; });
        EXPECT_EQ(syncs, 1);
        EXPECT_EQ(peers->isPendingChannel(QString::fromLatin1(c.payloadId)), c.pending);
    }
    // The sync lists it: one tips message in its chat, and only once.
    Xmpp::Channel research(QStringLiteral("c4"));
    research.persist = false;
    research.setNickname(QStringLiteral("Research archive"));
    // The record and the id go into the store before the signal, as the tips message takes the
    // channel's name from there.
    peers->addChannel(research, false);
    peers->addChannelId(QStringLiteral("c4"), false);
    emit manager->peersSubscribedChannelsAdded(QStringLiteral("c4"));
    // The first signal uses up the pending mark, so this second one must add nothing.
    emit manager->peersSubscribedChannelsAdded(QStringLiteral("c4"));
    EXPECT_FALSE(peers->isPendingChannel(QStringLiteral("c4")));
    const QString last = peers->channel(QStringLiteral("c4"))->lastMessage();
    Xmpp::Message *tips = Xmpp::XmppMessageStorage::instance()->message(last);
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->type(), Xmpp::Message::Tips);
    EXPECT_TRUE(tips->content().contains("Research archive")) << qPrintable(tips->content());
    // No message before it: had the second signal added another tips message, the last one would
    // have a predecessor.
    EXPECT_TRUE(tips->prev().isEmpty());
}

// The whole way is covered here, from a request on the second device, over the server's notice, to
// the lists of the manager.
TEST_F(SubscriptionNotices, ASubscriptionOnAnotherDeviceReachesThisOne)
{
    OrgRig second(*server, QStringLiteral("u1001"), QStringLiteral("demo-1001"), QStringLiteral("second"));
    ASSERT_TRUE(second.signedIn());
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    // True for an answer of either kind, an error included. Whether the request took effect is
    // shown only by the waits that follow each call.
    const auto ask = [&](const char *element, const google::protobuf::MessageLite &request) {
        const QString ns = server->namespaceBase() + QStringLiteral("/protocol/xmpp/iq/") + QLatin1String(element);
        const QString id = second.sendIq(QStringLiteral("set"), QStringLiteral("<%1 xmlns='%2'><req>%3</req></%1>")
                                                                    .arg(QLatin1String(element), ns, requestText(request)));
        return !second.waitForIq(id).isNull();
    };
    SessionSignals seen(manager);
    SubscribeChannelRequest channel;
    channel.set_inner_id("c3");
    ASSERT_TRUE(ask("subscribechannel", channel));
    // The notice has the channel list synchronised; the channel it named
    // gets its tips message once listed.
    ASSERT_TRUE(waitUntil([&] { return peers->channelIds().contains("c3"); }, 20000));
    // A separate wait, because the tips message comes after the listing and may not be there yet
    // when the id appears.
    ASSERT_TRUE(waitUntil([&] { return !peers->channel("c3")->lastMessage().isEmpty(); }, 5000));
    Xmpp::Message *tips = Xmpp::XmppMessageStorage::instance()->message(peers->channel("c3")->lastMessage());
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->type(), Xmpp::Message::Tips);

    SubscribeBotRequest bot;
    bot.set_inner_id("bot_menu");
    ASSERT_TRUE(ask("subscribebot", bot));
    // The subscribe notice for a bot carries its record, so the bot can be listed from the notice
    // itself.
    ASSERT_TRUE(seen.waitFor("peersSubscribedBotsAdded bot_menu", 20000));
    EXPECT_TRUE(peers->botIds().contains("bot_menu"));
    UnSubscribeBotRequest leave;
    leave.set_inner_id("bot_menu");
    ASSERT_TRUE(ask("unsubscribebot", leave));
    ASSERT_TRUE(seen.waitFor("peersSubscribedBotsRemoved bot_menu", 20000));

    // The same notice from another account changes nothing.
    OrgRig other(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("x"));
    ASSERT_TRUE(other.signedIn());
    BotSubscribePresence forged;
    forged.mutable_botinfo()->set_inner_id("bot_forged");
    forged.mutable_botinfo()->set_name("Forged");
    forged.mutable_botinfo()->set_versioncode(1);
    QDomDocument document;
    // The last argument turns on namespace processing. Without it the x element would have no
    // namespace URI, and the forged notice could be ignored for that reason and not for its
    // sender.
    ASSERT_TRUE(document.setContent(QStringLiteral("<x xmlns='%1/protocol/xmpp/iq/subscribebot'>%2</x>")
                                        .arg(server->namespaceBase(), requestText(forged)),
                                    true));
    KXmppPresence presence;
    // Addressed to the full id with its resource, so that the presence is meant for one session
    // and not for the account as a whole.
    presence.setTo(account() + QLatin1Char('@') + server->domain() + QStringLiteral("/core"));
    presence.setExtensions({KXmppElement(document.documentElement())});
    ASSERT_TRUE(other.rig.client->sendPacket(presence));
    // Nothing marks the moment at which a notice is ignored, so the test allows time for it to
    // arrive and be handled. Without this wait the two checks below would pass too early.
    waitUntil([] { return false; }, 1500);
    EXPECT_FALSE(peers->botIds().contains("bot_forged"));
    EXPECT_FALSE(peers->bot("bot_forged"));
}

}  // namespace
