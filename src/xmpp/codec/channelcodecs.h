#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Requests of channels and bots, and the JSON conversions of the two chat
// attachments that travel as schema messages: a list of channel articles and
// a shared web page. Each returns base64 text. Answers and pushed updates are
// read with readMessage(): ChannelQueryResponse, SubscribeChannelResponse,
// UnSubscribeChannelResponse, ChannelUnSubscribePrecense,
// ChannelArticleHistoryQueryResponse, TopArticleQueryResponse,
// AllBotsInfoSyncResponse, BotQueryResponse, SubscribeBotResponse,
// UnSubscribeBotResponse, the three bot presences, Articles and VKWebShare.
namespace Xmpp {

// Top articles come in pages of this many.
constexpr quint64 kTopArticlePageLength = 60;

// A search by name or id, exact or by part.
QByteArray buildChannelQueryRequest(const QString &text, bool exact);
// One channel by its inner id.
QByteArray buildChannelInnerIdQueryRequest(const QString &innerId);
QByteArray buildSubscribeChannelRequest(const QString &innerId);
QByteArray buildUnSubscribeChannelRequest(const QString &innerId);
QByteArray buildChannelArticleHistoryQueryRequest(const QString &innerId, quint64 index, quint64 length);
QByteArray buildTopArticleQueryRequest(quint64 index);

// A bot the client holds, with the version it holds.
struct BotSyncEntry {
    qint64 version = 0;
    QString innerId;
};
QByteArray buildAllBotsInfoSyncRequest(const QList<BotSyncEntry> &bots);

QByteArray buildBotQueryRequest(const QString &text, bool exact);
QByteArray buildBotInnerIdQueryRequest(const QString &innerId);
QByteArray buildSubscribeBotRequest(const QString &innerId);
QByteArray buildUnSubscribeBotRequest(const QString &innerId);

// A JSON array of article objects as Articles. Text that is not an array
// gives a message without articles. "allow_forwarding" is kept when present:
// this is the form a message is stored in, so dropping it would lose the flag.
QByteArray articlesFromJson(const QString &json);
// A JSON object of a shared web page as VKWebShare, every field present and
// trimmed, each cut at its first NUL.
QByteArray webShareFromJson(const QString &json);

}  // namespace Xmpp
