#include "codec_cases.h"
#include "xmpp/codec/channelcodecs.h"

#include <gtest/gtest.h>

namespace {

using namespace Xmpp;

TEST(ChannelCodecs, SearchesSubscriptionsArticlesAndBotSync)
{
    expectEncodedAsProtocDoes({
        {"exact channel search", buildChannelQueryRequest(QStringLiteral("news"), true), "ChannelQueryRequest",
         R"(query_type: ExactChannelNameOrId filter: "news")"},
        {"channel search by part", buildChannelQueryRequest(QString(), false), "ChannelQueryRequest",
         R"(query_type: SubChannelNameOrId filter: "")"},
        {"channel by inner id", buildChannelInnerIdQueryRequest(QStringLiteral("c9")), "ChannelQueryRequest",
         R"(query_type: ChannelInnerIdType filter: "c9")"},
        {"subscribe channel", buildSubscribeChannelRequest(QStringLiteral("c9")), "SubscribeChannelRequest",
         R"(inner_id: "c9")"},
        {"unsubscribe channel", buildUnSubscribeChannelRequest(QStringLiteral("c9")), "UnSubscribeChannelRequest",
         R"(inner_id: "c9")"},
        {"article history", buildChannelArticleHistoryQueryRequest(QStringLiteral("c9"), 0, 20),
         "ChannelArticleHistoryQueryRequest", R"(channel_inner_id: "c9" index: 0 len: 20)"},
        {"top articles, 60 a page", buildTopArticleQueryRequest(120), "TopArticleQueryRequest", "index: 120 len: 60"},
        {"bot sync in order", buildAllBotsInfoSyncRequest({{3, QStringLiteral("b2")}, {0, QStringLiteral("b1")}}),
         "AllBotsInfoSyncRequest",
         R"(myBot { versioncode: 3 inner_id: "b2" } myBot { versioncode: 0 inner_id: "b1" })"},
        {"exact bot search", buildBotQueryRequest(QStringLiteral("bot_w"), true), "BotQueryRequest",
         R"(query_type: ExactBotNameOrId filter: "bot_w")"},
        {"bot search by part", buildBotQueryRequest(QStringLiteral("w"), false), "BotQueryRequest",
         R"(query_type: SubBotNameOrId filter: "w")"},
        {"bot by inner id", buildBotInnerIdQueryRequest(QStringLiteral("b1")), "BotQueryRequest",
         R"(query_type: BotInnerIdType filter: "b1")"},
        {"subscribe bot", buildSubscribeBotRequest(QStringLiteral("b1")), "SubscribeBotRequest", R"(inner_id: "b1")"},
        {"unsubscribe bot", buildUnSubscribeBotRequest(QStringLiteral("b1")), "UnSubscribeBotRequest",
         R"(inner_id: "b1")"},
    });
    EXPECT_TRUE(buildAllBotsInfoSyncRequest({}).isEmpty());
}

TEST(ChannelCodecs, ArticlesFromJson)
{
    for (const char *nothing : {"[]", "{\"article_id\":\"a\"}", "not json", "", "[1"}) {
        SCOPED_TRACE(nothing);
        EXPECT_TRUE(articlesFromJson(QString::fromUtf8(nothing)).isEmpty());
    }
    expectEncodedAsProtocDoes({
        {"every key, forwarding kept",
         articlesFromJson(QStringLiteral(R"([{"article_id":"a1","channel_inner_id":"c","title":" T ","digest":"d",)"
                                         R"("title_img_key":"k","update_time":1735689600123,"channel_name":"N",)"
                                         R"("allow_forwarding":false,"other":1}])")),
         "Articles",
         R"(articles { article_id: "a1" channel_inner_id: "c" title: " T " digest: "d" title_img_key: "k")"
         R"( update_time: 1735689600123 channel_name: "N" allow_forwarding: false })"},
        {"update time as digits, id as a number",
         articlesFromJson(QStringLiteral(R"([{"article_id":7,"update_time":"18446744073709551615"}])")),
         "Articles",
         R"(articles { article_id: "" channel_inner_id: "" title: "" digest: "" title_img_key: "")"
         R"( update_time: 18446744073709551615 channel_name: "" })"},
        {"update time 0, missing, negative or not a number; not an object",
         articlesFromJson(QStringLiteral(R"([{"update_time":0},{},{"update_time":-5},{"update_time":"12a"},"x"])")),
         "Articles",
         R"(articles { article_id: "" channel_inner_id: "" title: "" digest: "" title_img_key: "" channel_name: "" })"
         R"( articles { article_id: "" channel_inner_id: "" title: "" digest: "" title_img_key: "" channel_name: "" })"
         R"( articles { article_id: "" channel_inner_id: "" title: "" digest: "" title_img_key: "" channel_name: "" })"
         R"( articles { article_id: "" channel_inner_id: "" title: "" digest: "" title_img_key: "" channel_name: "" })"
         R"( articles { article_id: "" channel_inner_id: "" title: "" digest: "" title_img_key: "" channel_name: "" })"},
    });
}

TEST(ChannelCodecs, WebShareFromJson)
{
    const char *const empty =
        R"(webUrl: "" title: "" description: "" webLogoUrl: "" appId: "" appName: "" appSmallIcon: "")";
    expectEncodedAsProtocDoes({
        {"keys to their fields, trimmed",
         webShareFromJson(QStringLiteral(R"({"vk_share_web_url":"https://w","vk_share_web_title":"  Hello \t",)"
                                         R"("vk_share_web_des":"d","vk_share_app_icon":"logo","vk_share_app_id":"id",)"
                                         R"("vk_share_app_name":"app","vk_share_web_thumb":"thumb",)"
                                         R"("vk_share_content_type":"webpage"})")),
         "VKWebShare",
         R"(webUrl: "https://w" title: "Hello" description: "d" webLogoUrl: "logo" appId: "id" appName: "app")"
         R"( appSmallIcon: "thumb")"},
        {"a JSON array", webShareFromJson(QStringLiteral("[1,2]")), "VKWebShare", empty},
        {"not JSON", webShareFromJson(QStringLiteral("{")), "VKWebShare", empty},
        {"cut at the first NUL, non-string values empty",
         webShareFromJson(QStringLiteral(R"({"vk_share_web_title":"ab\u0000cd","vk_share_web_url":5})")),
         "VKWebShare",
         R"(webUrl: "" title: "ab" description: "" webLogoUrl: "" appId: "" appName: "" appSmallIcon: "")"},
    });
}

}  // namespace
