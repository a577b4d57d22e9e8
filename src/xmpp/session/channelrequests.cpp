// Searching channels and bots, subscribing to them and leaving them. The two
// kinds share one shape; a kind's traits say which IQ classes, replies,
// store operations, texts and time-out it uses. A search merges what it
// finds into the peer store without subscribing; the subscribed lists change
// only when the server accepted a subscribe or an unsubscribe.

#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/codec/channelcodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/session/operationlines.h"
#include "xmpp/session/subscriptionnotices.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/velkchat.pb.h"

namespace Xmpp {

namespace {

constexpr int kRetries = 3;

struct ChannelKind
{
    using Search = SearchChannelByKey;
    using SearchReply = ChannelQueryResponse;
    static constexpr int timeoutSeconds = 10;

    static void mergeFound(const SearchReply &reply, QStringList &names)
    {
        // A page of found channels is stored in one write per database.
        PersistentBatchScope batch;
        for (const ChannelInfo &info : reply.channels()) {
            const QString name = QString::fromStdString(info.inner_id());
            if (!isChannelRecordName(name)) {
                LOG_WARNING(QStringLiteral("channel record ignored: not a channel's name"));
                continue;
            }
            Channel found(name);
            found.persist = false;
            found.parseChannelInfo(info);
            XmppPeerStorage::instance()->addChannel(found, true);
            names << found.name();
        }
    }
    static void listSubscribed(const QString &id) { XmppPeerStorage::instance()->addChannelId(id, true); }
    static void unlistSubscribed(const QString &id) { XmppPeerStorage::instance()->removeChannelId(id, true); }
};

struct BotKind
{
    using Search = SearchBotByKey;
    using SearchReply = BotQueryResponse;
    static constexpr int timeoutSeconds = 30;

    static void mergeFound(const SearchReply &reply, QStringList &names)
    {
        PersistentBatchScope batch;
        for (const BotInfo &info : reply.bots()) {
            if (Bot *found = takeBotRecord(info))
                names << found->name();
        }
    }
    static void listSubscribed(const QString &id) { XmppPeerStorage::instance()->addBotId(id, true); }
    static void unlistSubscribed(const QString &id) { XmppPeerStorage::instance()->removeBotId(id, true); }
};

const OperationLines channelSearchLines("search channel");
const OperationLines channelSubscribeLines("subscribe channel");
const OperationLines channelUnsubscribeLines("unsubscribe channel");
const OperationLines botSearchLines("search bot");
const OperationLines botSubscribeLines("subscribe bot");
const OperationLines botUnsubscribeLines("unsubscribe bot");

// A built request of the IQ class carrying the kept text, the request
// message as its payload.
template <typename Iq>
Iq *requestIq(const QString &kept, const QByteArray &request)
{
    auto *iq = new Iq(kept);
    iq->setRequestText(QString::fromLatin1(request));
    return iq;
}

// What a search slot emits; null iq when the stanza was of another class.
struct SearchOutcome
{
    KXmppStanza *iq = nullptr;
    QString key;
    QStringList names;
    ResultOutcome result;
};

template <typename Kind>
SearchOutcome readSearch(XmppResult kind, KXmppStanza *stanza, const ResultLines &lines)
{
    SearchOutcome outcome;
    auto *iq = resultIqOf<typename Kind::Search>(stanza, lines);
    if (!iq)
        return outcome;
    outcome.iq = iq;
    outcome.key = iq->key();
    typename Kind::SearchReply reply;
    outcome.result = readResult(kind, *iq, &reply, lines);
    if (outcome.result.ok)
        Kind::mergeFound(reply, outcome.names);
    return outcome;
}

// What a subscribe or unsubscribe slot emits, when the stanza was of the
// request's class.
struct ListOutcome
{
    bool answered = false;
    QString name;
    ResultOutcome result;
};

template <typename Iq, typename Reply>
ListOutcome readListChange(XmppResult kind, KXmppStanza *stanza, const ResultLines &lines,
                           void (*apply)(const QString &))
{
    ListOutcome outcome;
    auto *iq = resultIqOf<Iq>(stanza, lines);
    if (!iq)
        return outcome;
    outcome.answered = true;
    outcome.name = iq->innerId();
    Reply reply;
    outcome.result = readResult(kind, *iq, &reply, lines);
    if (outcome.result.ok)
        apply(outcome.name);
    return outcome;
}

}  // namespace

QString XmppManager::searchChannel(const QString &key, bool exact)
{
    if (!ensureConnected("search channel failed! xmpp disconnect"))
        return QString();
    return sendRequest(requestIq<SearchChannelByKey>(key, buildChannelQueryRequest(key, exact)),
                       ChannelKind::timeoutSeconds, kRetries, &XmppManager::onSearchChannel);
}

QString XmppManager::searchChannel(const QString &innerId)
{
    if (!ensureConnected("search channel failed! xmpp disconnect"))
        return QString();
    return sendRequest(requestIq<SearchChannelByKey>(innerId, buildChannelInnerIdQueryRequest(innerId)),
                       ChannelKind::timeoutSeconds, kRetries, &XmppManager::onSearchChannel);
}

QString XmppManager::subscribeChannel(const QString &innerId)
{
    if (!ensureConnected("subscribe channel failed! xmpp disconnect"))
        return QString();
    return sendRequest(requestIq<SubscribeChannel>(innerId, buildSubscribeChannelRequest(innerId)),
                       ChannelKind::timeoutSeconds, kRetries, &XmppManager::onSubscribeChannel);
}

QString XmppManager::unsubscribeChannel(const QString &innerId)
{
    if (!ensureConnected("unsubscribe channel failed! xmpp disconnect"))
        return QString();
    return sendRequest(requestIq<UnsubscribeChannel>(innerId, buildUnSubscribeChannelRequest(innerId)),
                       ChannelKind::timeoutSeconds, kRetries, &XmppManager::onUnsubscribeChannel);
}

QString XmppManager::searchBot(const QString &key, bool exact)
{
    if (!ensureConnected("search Bot failed! xmpp disconnect"))
        return QString();
    return sendRequest(requestIq<SearchBotByKey>(key, buildBotQueryRequest(key, exact)), BotKind::timeoutSeconds,
                       kRetries, &XmppManager::onSearchBot);
}

QString XmppManager::searchBot(const QString &innerId)
{
    if (!ensureConnected("search Bot from card failed! xmpp disconnect"))
        return QString();
    return sendRequest(requestIq<SearchBotByKey>(innerId, buildBotInnerIdQueryRequest(innerId)),
                       BotKind::timeoutSeconds, kRetries, &XmppManager::onSearchBot);
}

QString XmppManager::subscribeBot(const QString &innerId)
{
    if (!ensureConnected("subscribe bot failed! xmpp disconnect"))
        return QString();
    return sendRequest(requestIq<SubscribeBot>(innerId, buildSubscribeBotRequest(innerId)), BotKind::timeoutSeconds,
                       kRetries, &XmppManager::onSubscribeBot);
}

QString XmppManager::unsubscribeBot(const QString &innerId)
{
    if (!ensureConnected("unsubscribe bot failed! xmpp disconnect"))
        return QString();
    return sendRequest(requestIq<UnsubscribeBot>(innerId, buildUnSubscribeBotRequest(innerId)),
                       BotKind::timeoutSeconds, kRetries, &XmppManager::onUnsubscribeBot);
}

void XmppManager::onSearchChannel(XmppResult result, KXmppStanza *stanza)
{
    const SearchOutcome found = readSearch<ChannelKind>(result, stanza, channelSearchLines.lines());
    if (found.iq)
        emit searchChannelResult(found.iq->id(), found.key, found.names, found.result.code,
                                 found.result.description);
}

void XmppManager::onSearchBot(XmppResult result, KXmppStanza *stanza)
{
    const SearchOutcome found = readSearch<BotKind>(result, stanza, botSearchLines.lines());
    if (found.iq)
        emit searchBotResult(found.iq->id(), found.key, found.names, found.result.code, found.result.description);
}

void XmppManager::onSubscribeChannel(XmppResult result, KXmppStanza *stanza)
{
    const ListOutcome change = readListChange<SubscribeChannel, SubscribeChannelResponse>(
        result, stanza, channelSubscribeLines.lines(), &ChannelKind::listSubscribed);
    if (change.answered)
        emit subscribeChannelResult(change.name, change.result.code, change.result.description);
}

void XmppManager::onUnsubscribeChannel(XmppResult result, KXmppStanza *stanza)
{
    const ListOutcome change = readListChange<UnsubscribeChannel, UnSubscribeChannelResponse>(
        result, stanza, channelUnsubscribeLines.lines(), &ChannelKind::unlistSubscribed);
    if (change.answered)
        emit unsubscribeChannelResult(change.name, change.result.code, change.result.description);
}

void XmppManager::onSubscribeBot(XmppResult result, KXmppStanza *stanza)
{
    const ListOutcome change = readListChange<SubscribeBot, SubscribeBotResponse>(result, stanza, botSubscribeLines.lines(),
                                                                                 &BotKind::listSubscribed);
    if (change.answered)
        emit subscribeBotResult(change.name, change.result.code, change.result.description);
}

void XmppManager::onUnsubscribeBot(XmppResult result, KXmppStanza *stanza)
{
    const ListOutcome change = readListChange<UnsubscribeBot, UnSubscribeBotResponse>(
        result, stanza, botUnsubscribeLines.lines(), &BotKind::unlistSubscribed);
    if (change.answered)
        emit unsubscribeBotResult(change.name, change.result.code, change.result.description);
}

}  // namespace Xmpp
