// Channel and bot searches and subscriptions, the article queries and the
// bot sync against the local organisation server; bot records and failure
// forms the server does not send on its own go straight to the result slots.

#include "answered_iq.h"
#include "channel_session.h"

#include "lang/langfill.h"
#include "support/log_capture.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/session/syncversions.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

#include "protobuf/velkchat.pb.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Fault = DevServer::IqFault;
using Xmpp::XmppPeerStorage;

// Adds nothing to ChannelSession: the name of its own gives these tests their suite. The server is
// seeded once for all of them, so what a test changes on the server can be met by the next one,
// while the local stores start empty for each test.
class ChannelRequests : public ChannelSession
{
};

// Runs searches by part and by exact name one after the other and compares the result line, the
// peer signals, the request the server received and the subscription lists. A found peer is held
// in the store but must not turn up among the subscribed ids.
TEST_F(ChannelRequests, SearchesMergeWhatTheyFindAndNeverSubscribe)
{
    struct Case
    {
        const char *name;
        bool bot;
        const char *key;
        // Passed on as the second argument of the search: false looks for a part of the name, true
        // for the whole name.
        bool exact;
        // The query type the sent request must carry: 2 for a search by part, 1 for an exact name.
        int kind;
        const char *found;
        // The expected peer signals in the order they come; an empty list means that the search
        // must leave the store alone.
        QStringList storeSignals;
    };
    // The order of the rows matters. The first search for "research" finds c3 and c4 as new peers
    // and gives the Added signals; the same search in capitals finds them held already and gives
    // Updated. Moving a row changes which of the two signals is due.
    const Case cases[] = {
        {"none found", false, "zz-nothing", false, 2, "", {}},
        {"new by part", false, "research", false, 2, "c3,c4",
         {"peersChannelsAdded c3", "peersChannelsAdded c4"}},
        {"known ones again", false, "RESEARCH", false, 2, "c3,c4",
         {"peersChannelsUpdated c3", "peersChannelsUpdated c4"}},
        {"exact name", false, "Research notes", true, 1, "c3", {"peersChannelsUpdated c3"}},
        {"a private one not by name", false, "Board minutes", true, 1, "", {}},
        {"bot by part", true, "menu", false, 2, "bot_menu", {"peersBotsAdded bot_menu"}},
        {"private bot not by name", true, "Closed bot", true, 1, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder per row, so that first() can't return the result line of an earlier
        // search.
        SessionSignals seen(manager);
        const QString key = QString::fromLatin1(c.key);
        const QString id = c.bot ? manager->searchBot(key, c.exact) : manager->searchChannel(key, c.exact);
        ASSERT_FALSE(id.isEmpty());
        const QString result = c.bot ? "searchBotResult" : "searchChannelResult";
        ASSERT_TRUE(seen.waitFor(result));
        // The line reads name, key, ids in brackets, code and text. For "research" it is
        // "searchChannelResult research [c3,c4] 0 ", and the blank at the end stays because the
        // text after code 0 is empty.
        EXPECT_EQ(seen.first(result), QStringLiteral("%1 %2 [%3] 0 ").arg(result, key, QLatin1String(c.found)));
        // The result lines don't contain "peers", so this filter leaves just the store's signals
        // and keeps their order.
        QStringList storeSignals = seen.lines.filter(QStringLiteral("peers"));
        EXPECT_EQ(storeSignals, c.storeSignals);
        // Checked after each row, not once at the end, so that the trace names the search that
        // subscribed to something.
        EXPECT_TRUE(XmppPeerStorage::instance()->channelIds().isEmpty());
        EXPECT_TRUE(XmppPeerStorage::instance()->botIds().isEmpty());
        if (c.bot) {
            BotQueryRequest sent;
            ASSERT_TRUE(lastRequest("querybot", &sent));
            EXPECT_EQ(int(sent.query_type()), c.kind);
            EXPECT_EQ(sent.filter(), c.key);
        } else {
            ChannelQueryRequest sent;
            ASSERT_TRUE(lastRequest("querychannel", &sent));
            EXPECT_EQ(int(sent.query_type()), c.kind);
            EXPECT_EQ(sent.filter(), c.key);
        }
    }
    // c3 came in with the second row and must still be held after the later searches, although
    // nobody subscribed to it.
    Xmpp::Channel *found = XmppPeerStorage::instance()->channel("c3");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->nickname(), "Research notes");
}

// The search with one argument takes its text as an inner id. The request then carries the id type
// instead of a name type, and the result reports the id where a name search reports the key.
TEST_F(ChannelRequests, ASearchByInnerIdSendsKindZeroAndReportsTheIdAsKey)
{
    SessionSignals seen(manager);
    // A card may name a private channel: by its id it is found.
    ASSERT_FALSE(manager->searchChannel(QStringLiteral("c2")).isEmpty());
    // Both searches are under way at once; the two waits below accept their answers in either
    // order.
    ASSERT_FALSE(manager->searchBot(QStringLiteral("bot_helpdesk")).isEmpty());
    ASSERT_TRUE(seen.waitFor("searchChannelResult") && seen.waitFor("searchBotResult"));
    EXPECT_EQ(seen.first("searchChannelResult"), "searchChannelResult c2 [c2] 0 ");
    EXPECT_EQ(seen.first("searchBotResult"), "searchBotResult bot_helpdesk [bot_helpdesk] 0 ");
    ChannelQueryRequest channel;
    ASSERT_TRUE(lastRequest("querychannel", &channel));
    EXPECT_EQ(channel.query_type(), ChannelInnerIdType);
    EXPECT_EQ(channel.filter(), "c2");
    BotQueryRequest bot;
    ASSERT_TRUE(lastRequest("querybot", &bot));
    EXPECT_EQ(bot.query_type(), BotInnerIdType);
    Xmpp::Bot *helpdesk = XmppPeerStorage::instance()->bot("bot_helpdesk");
    ASSERT_TRUE(helpdesk);
    EXPECT_EQ(helpdesk->velkId(), "helpdesk");
    // The server's version of this bot. The bot sync test below ends at the same 3, so a change of
    // the server's record touches both tests.
    EXPECT_EQ(helpdesk->versioncode(), 3u);
    // The stored menu is compact text with the keys in alphabetical order, as Qt's JSON objects
    // write them, so the comparison is exact to the character. Type 0 is an address and type 1 a
    // text.
    EXPECT_EQ(helpdesk->menuITemsJsonData(),
              R"([{"content":"https://help.tarno.test/new","name":"Open a ticket","type":0},)"
              R"({"content":"status","name":"Status","type":1}])");
}

// Each row sends one request and checks the result line, the list signal, the subscribed ids and
// the place at the top of the chat list. An answer with code 0 is not enough for a list signal:
// the list must really have changed.
TEST_F(ChannelRequests, SubscriptionsChangeTheListsOnlyWhenTheServerAgrees)
{
    struct Case
    {
        const char *name;
        bool bot;
        bool subscribe;
        const char *id;
        int code;
        const char *text;
        // Whether the signal for the changed list is due. It is false for a repeated subscription
        // or leave, which the server still answers with code 0.
        bool listChanged;
        bool listedAfter;
    };
    // The rows build on each other: c3 is subscribed, subscribed again, left and left again, and
    // bot_menu goes the same way. The last row of each chain leaves the server without the
    // subscription, so tests that run later find it as it was seeded.
    const Case cases[] = {
        {"subscribe", false, true, "c3", 0, "", true, true},
        {"already subscribed", false, true, "c3", 0, "", false, true},
        {"not public", false, true, "c2", 40301, "the channel is not public", false, false},
        {"unknown", false, true, "c99", 40401, "no such channel", false, false},
        {"unsubscribe", false, false, "c3", 0, "", true, false},
        {"unsubscribe again", false, false, "c3", 0, "", false, false},
        {"bot subscribe", true, true, "bot_menu", 0, "", true, true},
        {"bot already subscribed", true, true, "bot_menu", 0, "", false, true},
        {"bot not public", true, true, "bot_closed", 40301, "the bot is not public", false, false},
        {"bot unsubscribe", true, false, "bot_menu", 0, "", true, false},
        {"bot unsubscribe again", true, false, "bot_menu", 0, "", false, false},
    };
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString::fromLatin1(c.id);
        // Leaving takes the peer off the top of the chat list too.
        peers->stickToTop(id, true);
        SessionSignals seen(manager);
        QString request;
        if (c.bot)
            request = c.subscribe ? manager->subscribeBot(id) : manager->unsubscribeBot(id);
        else
            request = c.subscribe ? manager->subscribeChannel(id) : manager->unsubscribeChannel(id);
        ASSERT_FALSE(request.isEmpty());
        // Puts the name of the expected signal together, so a row with bot and subscribe set waits
        // for "subscribeBotResult".
        const QString result = QStringLiteral("%1%2Result").arg(c.subscribe ? "subscribe" : "unsubscribe",
                                                               c.bot ? "Bot" : "Channel");
        ASSERT_TRUE(seen.waitFor(result));
        // The refused c2 gives "subscribeChannelResult c2 40301 the channel is not public": the
        // server's code and text reach the signal unchanged.
        EXPECT_EQ(seen.first(result), QStringLiteral("%1 %2 %3 %4").arg(result, id).arg(c.code).arg(c.text));
        const QString listSignal = c.bot ? "peersSubscribedBotsUpdated" : "peersSubscribedChannelsUpdated";
        // Counts exactly one signal or none, so a list reported twice for one change fails as
        // well.
        EXPECT_EQ(seen.count(listSignal), c.listChanged ? 1 : 0);
        const QStringList listed = c.bot ? peers->botIds() : peers->channelIds();
        EXPECT_EQ(listed.contains(id), c.listedAfter);
        // A subscription request leaves the sticky mark alone, whether it succeeds or not, and so
        // would a refused leave. A leave with code 0 removes it, even in the "again" rows where
        // the id was no longer in the list.
        EXPECT_EQ(peers->stickyIds().contains(id), c.subscribe || c.code != 0);
        // Takes off the mark that the subscribing rows leave behind, so that each row starts from
        // the same state.
        peers->unstickFromTop(id, true);
    }
    // Every chain above ends with a leave, so both lists must be empty again.
    EXPECT_TRUE(peers->channelIds().isEmpty());
    EXPECT_TRUE(peers->botIds().isEmpty());
}

// Sets one server fault per row and checks that the failure reaches the matching result signal and
// the log, while the stored peers and both subscription lists stay as they were.
TEST_F(ChannelRequests, FailedAnswersReportTheirFormAndChangeNothing)
{
    const QString searchPath = QStringLiteral("/protocol/xmpp/iq/querychannel");
    const QString botPath = QStringLiteral("/protocol/xmpp/iq/subscribebot");
    const QString leavePath = QStringLiteral("/protocol/xmpp/iq/unsubscribechannel");
    enum Request { Search, SubscribeBot, UnsubscribeChannel };
    struct Case
    {
        const char *name;
        Fault fault;
        Request request;
        // The whole result line. Its first word is also the name of the signal to wait for.
        QString expected;
        // A part of the log text that must appear while the request of this row runs.
        QString line;
    };
    // An error answer and a reply without its result head both come out as -1, silence as -2, each
    // with the client's own text for that code. A refusal keeps what the server sent, so code 7
    // with "busy" ends as "searchChannelResult research [] 7 busy". The number in brackets in the
    // log line is 1 for an error and 2 for a time-out.
    const Case cases[] = {
        {"search error", faults::error(searchPath, "down"), Search,
         QStringLiteral("searchChannelResult research [] -1 ") + serverErrorText(-1, -1),
         QStringLiteral("search channel failed(1)")},
        {"search time-out", faults::silence(searchPath), Search,
         QStringLiteral("searchChannelResult research [] -2 ") + serverErrorText(-2, -1),
         QStringLiteral("search channel failed timeout(2)")},
        {"search refused", faults::returnCode(searchPath, 7, "busy"), Search,
         QStringLiteral("searchChannelResult research [] 7 busy"), QStringLiteral(" search channel failed.")},
        {"search without head", faults::clearing(searchPath, {"result"}), Search,
         QStringLiteral("searchChannelResult research [] -1 ") + serverErrorText(-1, -1),
         QStringLiteral(" search channel failed !res.has_result()")},
        {"bot subscribe time-out", faults::silence(botPath), SubscribeBot,
         QStringLiteral("subscribeBotResult bot_menu -2 ") + serverErrorText(-2, -1),
         QStringLiteral("subscribe bot failed timeout(2)")},
        {"bot subscribe error", faults::error(botPath), SubscribeBot,
         QStringLiteral("subscribeBotResult bot_menu -1 ") + serverErrorText(-1, -1),
         QStringLiteral("subscribe bot failed(1)")},
        {"channel unsubscribe error", faults::error(leavePath), UnsubscribeChannel,
         QStringLiteral("unsubscribeChannelResult c3 -1 ") + serverErrorText(-1, -1),
         QStringLiteral("unsubscribe channel failed(1)")},
    };
    // A channel held as subscribed stays so when leaving it fails.
    XmppPeerStorage::instance()->addChannelId(QStringLiteral("c3"), false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the fault of the row before would stay set; the rows on the same path need
        // it replaced, not added to.
        server->clearFaults();
        ASSERT_TRUE(server->setIqFault(c.fault));
        SessionSignals seen(manager);
        // Has to exist before the request is sent, as the failure is logged while the answer is
        // handled.
        LogCapture log;
        const QString id = c.request == SubscribeBot         ? manager->subscribeBot(QStringLiteral("bot_menu"))
                           : c.request == UnsubscribeChannel ? manager->unsubscribeChannel(QStringLiteral("c3"))
                                                             : manager->searchChannel(QStringLiteral("research"), false);
        ASSERT_FALSE(id.isEmpty());
        // Cuts the first word off the expected line: "subscribeBotResult bot_menu -2 ..." gives
        // "subscribeBotResult".
        const QString result = c.expected.section(' ', 0, 0);
        // The silent rows get their result only when the client stops waiting for an answer, which
        // takes far longer than a reply from a local server; hence the long limit of 60 seconds.
        ASSERT_TRUE(seen.waitFor(result, 60000));
        EXPECT_EQ(seen.first(result), c.expected);
        // No peer signal of any kind, neither for a found record nor for a changed list.
        EXPECT_EQ(seen.lines.filter("peers").size(), 0);
        EXPECT_TRUE(log.contains(c.line)) << qPrintable(log.text());
        EXPECT_TRUE(XmppPeerStorage::instance()->botIds().isEmpty());
        // c3 was put in the list before the loop, so this shows that a failed leave doesn't drop
        // it, and that the other failures add nothing beside it.
        EXPECT_EQ(XmppPeerStorage::instance()->channelIds(), QStringList{"c3"});
    }
}

// Calls each request while signed out. A call must return an empty request id and log its line at
// once, and signing in again must not send what was asked for in between.
TEST_F(ChannelRequests, WhileDisconnectedNothingGoesOut)
{
    signOut();
    // Taken before the calls as the base for the comparison at the end, since the server's table
    // may already hold requests.
    const int before = requestCount("querychannel") + requestCount("subscribebot");
    struct Case
    {
        const char *line;
        // Held as a function so that calls with different arguments fit one table and run only
        // inside the loop, where the log is being captured.
        std::function<QString()> call;
    };
    // The two channel searches share a log line, while the bot search by id has one of its own
    // that differs from the search by name.
    const Case cases[] = {
        {"search channel failed! xmpp disconnect", [&] { return manager->searchChannel("c1", true); }},
        {"search channel failed! xmpp disconnect", [&] { return manager->searchChannel("c1"); }},
        {"subscribe channel failed! xmpp disconnect", [&] { return manager->subscribeChannel("c1"); }},
        {"unsubscribe channel failed! xmpp disconnect", [&] { return manager->unsubscribeChannel("c1"); }},
        {"search Bot failed! xmpp disconnect", [&] { return manager->searchBot("help", false); }},
        {"search Bot from card failed! xmpp disconnect", [&] { return manager->searchBot("bot_helpdesk"); }},
        {"subscribe bot failed! xmpp disconnect", [&] { return manager->subscribeBot("bot_helpdesk"); }},
        {"unsubscribe bot failed! xmpp disconnect", [&] { return manager->unsubscribeBot("bot_helpdesk"); }},
        {"query channel article history failed! xmpp disconnect",
         [&] { return manager->queryChannelArticleHistory("c1", 0, 10); }},
        {"query channel top article failed! xmpp disconnect", [&] { return manager->queryChannelTopArticles(0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        EXPECT_TRUE(c.call().isEmpty());
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.line)));
    }
    // The counts are compared after this sign-in, because a request kept back for the next
    // connection would reach the server only then.
    ASSERT_TRUE(signIn());
    EXPECT_EQ(requestCount("querychannel") + requestCount("subscribebot"), before);
}

// A bot record fed to the bot search as the server could send it.
BotInfo botRecord(quint64 version, const char *botId, int menuItems)
{
    // The inner id is the same for every record made here, so records fed one after the other
    // speak of one bot and differ by version, bot id and menu.
    BotInfo info;
    info.set_versioncode(version);
    info.set_inner_id("bot_fed");
    // The version is part of the name: "Fed 6" as the nickname shows at once which record was
    // taken last.
    info.set_name(("Fed " + std::to_string(version)).c_str());
    // A null pointer leaves the field unset, while "" sets it to an empty text. The version test
    // needs both forms.
    if (botId)
        info.set_bot_id(botId);
    info.set_create_time(1);
    info.set_update_time(version);
    // The first item goes without a type and the later ones are texts, so two items cover the
    // default type and a set one.
    for (int i = 0; i < menuItems; ++i) {
        BotMenuItem *item = info.add_menu();
        item->set_name("Item");
        item->set_content("item.test");
        if (i > 0)
            item->set_type(BotMenuTypeText);
    }
    return info;
}

// A channel search for the id answered with one record of that id and name.
void feedChannelSearch(const char *id, const char *name)
{
    // Builds the reply by hand and gives it to the result slot directly, so the local server isn't
    // asked and can't limit what the record says.
    ChannelQueryResponse reply;
    reply.mutable_result()->set_return_code(0);
    ChannelInfo *info = reply.add_channels();
    info->set_inner_id(id);
    info->set_name(name);
    Xmpp::SearchChannelByKey search(QString::fromLatin1(id));
    answerIq(search, Xmpp::XmppResultSuccess, base64Of(reply));
    // The assertion macros that end a function need one that returns nothing, which is why the
    // feeding helpers hand no result back.
    ASSERT_TRUE(deliverResult("onSearchChannel", Xmpp::XmppResultSuccess, &search));
}

// Feeds any number of records as one successful reply, in the given order. The search key is
// always "fed", so the result line starts with "searchBotResult fed" whatever the records are.
void feedBotSearch(const std::vector<BotInfo> &records)
{
    BotQueryResponse reply;
    reply.mutable_result()->set_return_code(0);
    for (const BotInfo &record : records)
        *reply.add_bots() = record;
    Xmpp::SearchBotByKey iq(QStringLiteral("fed"));
    answerIq(iq, Xmpp::XmppResultSuccess, base64Of(reply));
    ASSERT_TRUE(deliverResult("onSearchBot", Xmpp::XmppResultSuccess, &iq));
}

// Feeds records for one bot in turn. A record is merged if its version is not below the held one;
// a merged record replaces name and menu, but a missing or empty bot id leaves the known one in
// place.
TEST_F(ChannelRequests, BotRecordsAreTakenByTheirVersion)
{
    struct Case
    {
        const char *name;
        BotInfo record;
        const char *nickname;
        const char *velkId;
        const char *menu;
    };
    const char *twoItems = R"([{"content":"item.test","name":"Item","type":0},)"
                           R"({"content":"item.test","name":"Item","type":1}])";
    // Each row starts from what the one before left, with versions 5, 4, 5, 6 and 7. Version 4 is
    // below the held 5 and changes nothing; the second 5 is equal and its empty menu clears the
    // two items. Reordering the rows changes the expected values.
    const Case cases[] = {
        {"first record, an item without type is an address", botRecord(5, "fed", 2), "Fed 5", "fed", twoItems},
        {"lower version changes nothing", botRecord(4, "other", 0), "Fed 5", "fed", twoItems},
        {"equal version is taken, no items clear the menu", botRecord(5, "fed", 0), "Fed 5", "fed", ""},
        {"higher version without bot id keeps it", botRecord(6, nullptr, 1), "Fed 6", "fed",
         R"([{"content":"item.test","name":"Item","type":0}])"},
        {"an empty bot id keeps it", botRecord(7, "", 0), "Fed 7", "fed", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionSignals seen(manager);
        feedBotSearch({c.record});
        // The same line is due for every row: a record too old to be merged is still listed among
        // the results. There is no wait, as the slot was called directly.
        EXPECT_EQ(seen.first("searchBotResult"), "searchBotResult fed [bot_fed] 0 ");
        Xmpp::Bot *bot = XmppPeerStorage::instance()->bot("bot_fed");
        ASSERT_TRUE(bot);
        EXPECT_EQ(bot->nickname(), c.nickname);
        EXPECT_EQ(bot->velkId(), c.velkId);
        EXPECT_EQ(bot->menuITemsJsonData(), c.menu);
    }
    // One bot twice in a reply is merged twice and listed twice.
    SessionSignals seen(manager);
    // Both records are newer than the held 7, and 9 comes after 8, so both are merged and the bot
    // ends at version 9.
    feedBotSearch({botRecord(8, "fed", 0), botRecord(9, "fed", 0)});
    EXPECT_EQ(seen.first("searchBotResult"), "searchBotResult fed [bot_fed,bot_fed] 0 ");
    EXPECT_EQ(seen.count("peersBotsUpdated bot_fed"), 2);
    EXPECT_EQ(XmppPeerStorage::instance()->bot("bot_fed")->versioncode(), 9u);
    EXPECT_TRUE(XmppPeerStorage::instance()->botIds().isEmpty());
}

// A found record carries no chat of its own: the held peer keeps where its
// chat ends and where its unread part starts, or its history would show
// empty and the next message would start a chain of its own.
TEST_F(ChannelRequests, AFoundChannelOrBotKeepsItsChatsNewestAndFirstUnreadMessage)
{
    Xmpp::Channel held(QStringLiteral("c7"));
    held.persist = false;
    // The pointer is kept across the search below. Reading the new name through it shows that the
    // record was merged into the held object and not put in its place.
    Xmpp::Channel *channel = XmppPeerStorage::instance()->addChannel(held, false);
    ASSERT_TRUE(channel);
    channel->setLastMessage(QStringLiteral("m7"));
    channel->setFirstUnreadMessage(QStringLiteral("m6"));
    feedChannelSearch("c7", "Renamed");
    // The changed name proves that the record was merged; without it the two checks below would
    // pass even if nothing had happened.
    EXPECT_EQ(channel->nickname(), "Renamed");
    EXPECT_EQ(channel->lastMessage(), "m7");
    EXPECT_EQ(channel->firstUnreadMessage(), "m6");

    feedBotSearch({botRecord(1, "fed", 0)});
    Xmpp::Bot *bot = XmppPeerStorage::instance()->bot("bot_fed");
    ASSERT_TRUE(bot);
    bot->setLastMessage(QStringLiteral("b2"));
    bot->setFirstUnreadMessage(QStringLiteral("b1"));
    feedBotSearch({botRecord(2, "fed", 0)});
    // The version moved from 1 to 2, so the record was taken and the message ids were kept in
    // spite of that.
    EXPECT_EQ(bot->versioncode(), 2u);
    EXPECT_EQ(bot->lastMessage(), "b2");
    EXPECT_EQ(bot->firstUnreadMessage(), "b1");
}

// A channel or bot the user left stays stored with its chat, but the next
// start loads only the subscribed ones: found again, it is the stored one
// that takes the record.
TEST_F(ChannelRequests, AFoundChannelOrBotLeftInAnEarlierRunKeepsWhatWasStored)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    Xmpp::Channel record(QStringLiteral("c7"));
    record.persist = false;
    Xmpp::Channel *left = peers->addChannel(record, false);
    ASSERT_TRUE(left);
    left->setLastMessage(QStringLiteral("m7"));
    left->setFirstUnreadMessage(QStringLiteral("m6"));
    // A third value that a search record doesn't carry, to be found again after the reload.
    left->setFirstSeqNo(3);
    feedBotSearch({botRecord(5, "fed", 1)});
    ASSERT_TRUE(peers->bot("bot_fed"));
    peers->bot("bot_fed")->setLastMessage(QStringLiteral("b2"));
    // Stands for the next start: the peers are loaded again from the database. The pointer taken
    // above is not used from here on; the peers are looked up anew.
    peers->loadPeers();

    feedChannelSearch("c7", "Renamed");
    // Version 4 is below the stored 5. If the search took the bot for a new one, the record would
    // be accepted and the checks below would find "Fed 4" and "old".
    feedBotSearch({botRecord(4, "old", 0)});

    Xmpp::Channel *channel = peers->channel(QStringLiteral("c7"));
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->nickname(), "Renamed");
    EXPECT_EQ(channel->lastMessage(), "m7");
    EXPECT_EQ(channel->firstUnreadMessage(), "m6");
    EXPECT_EQ(channel->firstSeqNo(), 3);
    Xmpp::Bot *bot = peers->bot("bot_fed");
    ASSERT_TRUE(bot);
    EXPECT_EQ(bot->versioncode(), 5u) << "an older record is not taken";
    EXPECT_EQ(bot->nickname(), "Fed 5");
    EXPECT_EQ(bot->velkId(), "fed");
    EXPECT_EQ(bot->lastMessage(), "b2");
    // And so it stays for the start after.
    peers->loadPeers();
    EXPECT_EQ(peers->channel(QStringLiteral("c7"))->lastMessage(), "m7");
    EXPECT_EQ(peers->bot("bot_fed")->versioncode(), 5u);
}

// The form of an inner id decides whether a record may become a peer of its kind. A record with an
// id of another form is dropped without a signal and left out of the result ids, while the search
// itself still ends with code 0.
TEST_F(ChannelRequests, RecordsUnderNamesOfAnotherFormKeyNoPeer)
{
    ChannelQueryResponse reply;
    reply.mutable_result()->set_return_code(0);
    // Of these six ids just c7 has the form of a channel id. The others are a user, a group, a
    // bot, a path and an empty text.
    for (const char *name : {"c7", "u1002", "u1002_3", "bot_x", "../c7", ""}) {
        ChannelInfo *info = reply.add_channels();
        info->set_inner_id(name);
        info->set_name("Named");
    }
    Xmpp::SearchChannelByKey channels(QStringLiteral("fed"));
    answerIq(channels, Xmpp::XmppResultSuccess, base64Of(reply));
    // Set up after the reply is made and before it is delivered, so the list compared below covers
    // all three searches from the first signal on.
    SessionSignals seen(manager);
    ASSERT_TRUE(deliverResult("onSearchChannel", Xmpp::XmppResultSuccess, &channels));
    feedBotSearch({botRecord(1, nullptr, 0)});
    BotInfo forged = botRecord(1, nullptr, 0);
    // The id of the channel that was just added, this time in a bot record.
    forged.set_inner_id("c7");
    feedBotSearch({forged});
    // Compares the whole record of signals, so an extra one for a dropped id fails too. The last
    // search lists nothing in its brackets.
    EXPECT_EQ(seen.lines, (QStringList{"peersChannelsAdded c7", "searchChannelResult fed [c7] 0 ",
                                       "peersBotsAdded bot_fed", "searchBotResult fed [bot_fed] 0 ",
                                       "searchBotResult fed [] 0 "}));
    EXPECT_FALSE(XmppPeerStorage::instance()->bot("c7"));
}

// Asks for the seeded articles of c3 and checks the signal, the JSON text of each article and the
// request, then repeats the query with the total taken out of the answer.
TEST_F(ChannelRequests, ArticleHistoryListsOneArrayPerArticle)
{
    SessionSignals seen(manager);
    ASSERT_FALSE(manager->queryChannelArticleHistory(QStringLiteral("c3"), 0, 10).isEmpty());
    ASSERT_TRUE(seen.waitFor("queryChannelArticleHistoryResult"));
    // After the channel come the number of articles, the total and the code: three articles of
    // three in all, code 0.
    EXPECT_EQ(seen.first("queryChannelArticleHistoryResult"), "queryChannelArticleHistoryResult c3 3 3 0 ");
    const QStringList parts = seen.historyArticles;
    ASSERT_EQ(parts.size(), 3);
    struct Expected
    {
        const char *id;
        double time;
        // Empty means that the article must not have the key at all, which is different from
        // having it as false.
        std::optional<bool> forwarding;
    };
    // Newest first, as the server pages them.
    const Expected expected[] = {{"r2", 20, false}, {"r3", 10, true}, {"r1", 0, std::nullopt}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].id);
        // Each text holds an array of its own with one article in it, not a bare object.
        const QJsonArray array = QJsonDocument::fromJson(parts[i].toUtf8()).array();
        ASSERT_EQ(array.size(), 1);
        const QJsonObject article = array.first().toObject();
        EXPECT_EQ(article.value("article_id").toString(), expected[i].id);
        EXPECT_EQ(article.value("channel_inner_id").toString(), "c3");
        EXPECT_EQ(article.value("channel_name").toString(), "Research notes");
        // The default of -1 tells a missing time from a time of 0: r1 is seeded without one and
        // must still carry the key with 0.
        EXPECT_EQ(article.value("update_time").toDouble(-1), expected[i].time);
        EXPECT_EQ(article.contains("allow_forwarding"), expected[i].forwarding.has_value());
        // The default is the opposite of the expected value, so a key that is there but isn't a
        // boolean fails instead of passing by chance.
        if (expected[i].forwarding)
            EXPECT_EQ(article.value("allow_forwarding").toBool(!*expected[i].forwarding), *expected[i].forwarding);
        // Compact text: no blank outside the strings.
        EXPECT_FALSE(parts[i].contains(": ") || parts[i].contains(", "));
    }
    ChannelArticleHistoryQueryRequest sent;
    ASSERT_TRUE(lastRequest("channelarticlehistory", &sent));
    EXPECT_EQ(sent.channel_inner_id(), "c3");
    EXPECT_EQ(sent.len(), 10u);

    // Without totalCount the total is 0, articles or not.
    ASSERT_TRUE(server->setIqFault(faults::clearing(QStringLiteral("/protocol/xmpp/iq/channelarticlehistory"),
                                                    {"totalCount"})));
    // The line of the first query would satisfy the wait below at once, before the second answer
    // is in.
    seen.lines.clear();
    ASSERT_FALSE(manager->queryChannelArticleHistory(QStringLiteral("c3"), 0, 1).isEmpty());
    ASSERT_TRUE(seen.waitFor("queryChannelArticleHistoryResult"));
    // One article was asked for and one came, with a total of 0.
    EXPECT_EQ(seen.first("queryChannelArticleHistoryResult"), "queryChannelArticleHistoryResult c3 1 0 0 ");
}

// Top articles come as a single JSON array over all channels. The caller gives the start index,
// while the length of 60 is set by the manager.
TEST_F(ChannelRequests, TopArticlesComeAsOneArrayInPagesOfSixty)
{
    struct Case
    {
        const char *name;
        quint64 index;
        QStringList ids;
    };
    // The total stays 3 for both rows, since it counts the top articles on the server and not
    // those on the page; index 100 lies behind them and gives an empty page.
    const Case cases[] = {{"first page", 0, {"a1", "r1", "r3"}}, {"past the end", 100, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionSignals seen(manager);
        ASSERT_FALSE(manager->queryChannelTopArticles(c.index).isEmpty());
        ASSERT_TRUE(seen.waitFor("queryChannelTopArticleResult"));
        EXPECT_EQ(seen.first("queryChannelTopArticleResult"), "queryChannelTopArticleResult 3 0 ");
        const QString json = seen.topArticles;
        // An empty page is still a valid array, "[]"; a refused query at the end of this test
        // leaves the text empty instead.
        if (c.ids.isEmpty())
            EXPECT_EQ(json, "[]");
        QStringList ids;
        for (const QJsonValue &article : QJsonDocument::fromJson(json.toUtf8()).array())
            ids << article.toObject().value("article_id").toString();
        // Sorted because this test checks which articles come, not their order.
        ids.sort();
        EXPECT_EQ(ids, c.ids);
        TopArticleQueryRequest sent;
        ASSERT_TRUE(lastRequest("toparticle", &sent));
        EXPECT_EQ(sent.index(), c.index);
        EXPECT_EQ(sent.len(), 60u);
    }
    SessionSignals seen(manager);
    // The refusal must reach the signal with its code and text, a total of 0 and no JSON.
    ASSERT_TRUE(server->setIqFault(faults::returnCode(QStringLiteral("/protocol/xmpp/iq/toparticle"), 3, "later")));
    LogCapture log;
    ASSERT_FALSE(manager->queryChannelTopArticles(0).isEmpty());
    ASSERT_TRUE(seen.waitFor("queryChannelTopArticleResult"));
    EXPECT_EQ(seen.first("queryChannelTopArticleResult"), "queryChannelTopArticleResult 0 3 later");
    EXPECT_TRUE(seen.topArticles.isEmpty());
    EXPECT_TRUE(log.contains("query channel top article failed."));
}

// Starts the bot sync by emitting the signal it waits for. The sync tells the server which bot
// versions are held only if the stored sync mark is current; without it the request lists none and
// the server answers with all subscribed bots.
TEST_F(ChannelRequests, TheBotSyncListsTheHeldBotsOnlyUnderTheCurrentSyncMark)
{
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    // Held: the helpdesk at an older version and a bot no longer subscribed.
    const auto hold = [peers] {
        // The helpdesk is held at 1, below the server's 3, so it counts as changed. bot_gone is
        // unknown to the server as a subscription and so has to be removed.
        for (const auto &held : {std::make_pair("bot_helpdesk", 1), std::make_pair("bot_gone", 2)}) {
            Xmpp::Bot record(QString::fromLatin1(held.first));
            record.persist = false;
            record.setVersioncode(held.second);
            // Lets the older record in again. After a sync the helpdesk can be held at 3, and
            // addBot with version 1 would then be ignored as older; against version 0 it is taken.
            if (Xmpp::Bot *known = peers->bot(record.name()))
                known->setVersioncode(0);
            peers->addBot(record, false);
            peers->addBotId(record.name(), false);
        }
    };
    struct Case
    {
        const char *name;
        bool mark;
        // The number of held bots the request must list: none without the mark, both of them with
        // it.
        int entries;
        QStringList signalLines;
    };
    // The row without the mark has to come first, since the mark stays stored once the second row
    // has written it.
    const Case cases[] = {
        {"no mark: every subscribed bot, as new", false, 0, {"peersSubscribedBotsAdded bot_helpdesk"}},
        {"current mark: the held versions", true, 2,
         {"peersBotsUpdated bot_helpdesk", "peersSubscribedBotsUpdated", "peersSubscribedBotsRemoved bot_gone"}},
    };
    // A refused sync changes no bot, whatever its answer lists.
    hold();
    ASSERT_TRUE(server->setIqFault(faults::returnCode(QStringLiteral("/protocol/xmpp/iq/allbotsinfosync"), 5, "later")));
    {
        SessionSignals seen(manager);
        // The bot sync follows this signal, so emitting it by hand starts the sync again without a
        // new sign-in.
        emit manager->allSyncFetched();
        ASSERT_TRUE(seen.waitFor("fetchAllBotInfoResult"));
        EXPECT_EQ(seen.first("fetchAllBotInfoResult"), "fetchAllBotInfoResult 5");
        EXPECT_EQ(seen.lines.filter("peers"), QStringList());
        EXPECT_EQ(peers->botIds(), (QStringList{"bot_helpdesk", "bot_gone"}));
        EXPECT_EQ(peers->bot("bot_helpdesk")->versioncode(), 1u);
    }
    // The two syncs below need the server's real answer in place of the refusal.
    server->clearFaults();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hold();
        if (c.mark)
            Xmpp::storeSyncVersions(Xmpp::currentUserJid(), Xmpp::SyncVersions{});
        // Checks the state the row depends on before the sync starts, so a mark left from
        // elsewhere is reported here and not as a wrong number of entries.
        ASSERT_EQ(Xmpp::holdsCurrentSyncData(Xmpp::currentUserJid()), c.mark);
        SessionSignals seen(manager);
        emit manager->allSyncFetched();
        ASSERT_TRUE(seen.waitFor("fetchAllBotInfoResult"));
        EXPECT_EQ(seen.first("fetchAllBotInfoResult"), "fetchAllBotInfoResult 0");
        AllBotsInfoSyncRequest sent;
        ASSERT_TRUE(lastRequest("allbotsinfosync", &sent));
        EXPECT_EQ(sent.mybot_size(), c.entries);
        for (const QString &line : c.signalLines)
            EXPECT_EQ(seen.count(line), 1) << qPrintable(line) << qPrintable(seen.lines.join(", "));
    }
    // After the sync with the mark the bot no longer subscribed is gone from the list and the
    // helpdesk has moved from 1 to the server's 3.
    EXPECT_EQ(peers->botIds(), QStringList{"bot_helpdesk"});
    EXPECT_EQ(peers->bot("bot_helpdesk")->versioncode(), 3u);
}

}  // namespace
