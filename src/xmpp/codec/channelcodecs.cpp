#include "xmpp/codec/channelcodecs.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/codec/websharefields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace Xmpp {

namespace {

template <typename Request>
QByteArray innerIdOnly(const QString &innerId)
{
    Request request;
    request.set_inner_id(innerId.toStdString());
    return Protobuf::serializeToByteArray(request);
}

template <typename Request, typename Kind>
QByteArray query(const QString &filter, Kind kind)
{
    Request request;
    request.set_filter(filter.toStdString());
    request.set_query_type(kind);
    return Protobuf::serializeToByteArray(request);
}

std::string jsonText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().toStdString();
}

// A JSON number or a string of digits; anything else, and anything out of
// range, is 0.
quint64 jsonUnsigned(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        const quint64 number = value.toString().toULongLong(&ok);
        return ok ? number : 0;
    }
    const double number = value.toDouble();
    // 2^64: the first double that does not fit.
    return number >= 0 && number < 18446744073709551616.0 ? quint64(number) : 0;
}

// The text up to its first NUL, as a C string copy would take it.
std::string upToNul(const std::string &text)
{
    return std::string(text.c_str(), std::strlen(text.c_str()));
}

}  // namespace

QByteArray buildChannelQueryRequest(const QString &text, bool exact)
{
    return query<ChannelQueryRequest>(text, exact ? ExactChannelNameOrId : SubChannelNameOrId);
}

QByteArray buildChannelInnerIdQueryRequest(const QString &innerId)
{
    return query<ChannelQueryRequest>(innerId, ChannelInnerIdType);
}

QByteArray buildSubscribeChannelRequest(const QString &innerId)
{
    return innerIdOnly<SubscribeChannelRequest>(innerId);
}

QByteArray buildUnSubscribeChannelRequest(const QString &innerId)
{
    return innerIdOnly<UnSubscribeChannelRequest>(innerId);
}

QByteArray buildChannelArticleHistoryQueryRequest(const QString &innerId, quint64 index, quint64 length)
{
    ChannelArticleHistoryQueryRequest request;
    request.set_channel_inner_id(innerId.toStdString());
    request.set_index(index);
    request.set_len(length);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildTopArticleQueryRequest(quint64 index)
{
    TopArticleQueryRequest request;
    request.set_index(index);
    request.set_len(kTopArticlePageLength);
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildAllBotsInfoSyncRequest(const QList<BotSyncEntry> &bots)
{
    AllBotsInfoSyncRequest request;
    for (const BotSyncEntry &bot : bots) {
        BotSyncInfo *info = request.add_mybot();
        info->set_versioncode(quint64(bot.version));
        info->set_inner_id(bot.innerId.toStdString());
    }
    return Protobuf::serializeToByteArray(request);
}

QByteArray buildBotQueryRequest(const QString &text, bool exact)
{
    return query<BotQueryRequest>(text, exact ? ExactBotNameOrId : SubBotNameOrId);
}

QByteArray buildBotInnerIdQueryRequest(const QString &innerId)
{
    return query<BotQueryRequest>(innerId, BotInnerIdType);
}

QByteArray buildSubscribeBotRequest(const QString &innerId)
{
    return innerIdOnly<SubscribeBotRequest>(innerId);
}

QByteArray buildUnSubscribeBotRequest(const QString &innerId)
{
    return innerIdOnly<UnSubscribeBotRequest>(innerId);
}

QByteArray articlesFromJson(const QString &json)
{
    Articles articles;
    const QJsonArray array = QJsonDocument::fromJson(json.toUtf8()).array();
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        Article *article = articles.add_articles();
        article->set_article_id(jsonText(object, "article_id"));
        article->set_channel_inner_id(jsonText(object, "channel_inner_id"));
        article->set_title(jsonText(object, "title"));
        article->set_digest(jsonText(object, "digest"));
        article->set_title_img_key(jsonText(object, "title_img_key"));
        if (const quint64 updated = jsonUnsigned(object.value(QLatin1String("update_time"))))
            article->set_update_time(updated);
        article->set_channel_name(jsonText(object, "channel_name"));
        const QJsonValue forwarding = object.value(QLatin1String("allow_forwarding"));
        if (!forwarding.isUndefined())
            article->set_allow_forwarding(forwarding.toBool());
    }
    return Protobuf::serializeToByteArray(articles);
}

QByteArray webShareFromJson(const QString &json)
{
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    VKWebShare share;
    for (const WebShareField &field : kWebShareFields) {
        const QString text = object.value(QLatin1String(field.key)).toString().trimmed();
        *(share.*field.edit)() = upToNul(text.toStdString());
    }
    return Protobuf::serializeToByteArray(share);
}

}  // namespace Xmpp
