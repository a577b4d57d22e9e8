// Whatever the server answers to the channel, bot, article, attention,
// pinned and workspace requests, and whatever menu a bot record carries, the
// result slots and the menu reader take it apart without a crash or a leak.
#include "answered_iq.h"

#include "xmpp/iq/customiqs.h"
#include "xmpp/model/botmenu.h"
#include "xmpp/session/xmppmanager.h"


#include <cstdint>

namespace {

template <typename Iq>
void feed(Iq &&iq, const char *slot, Xmpp::XmppResult kind, const QString &text)
{
    answerIq(iq, kind, text);
    deliverResult(slot, kind, &iq);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startSessionForFuzzing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedAnswer answer;
    if (!readFuzzedAnswer(data, size, &answer))
        return 0;
    const Xmpp::XmppResult kind = answer.kind;
    // Replies come as base64 text; the raw bytes reach the readers encoded.
    const QString text = QString::fromLatin1(answer.bytes.toBase64());

    feed(Xmpp::SearchChannelByKey(QStringLiteral("k")), "onSearchChannel", kind, text);
    feed(Xmpp::SearchBotByKey(QStringLiteral("k")), "onSearchBot", kind, text);
    feed(Xmpp::SubscribeBot(QStringLiteral("bot_f")), "onSubscribeBot", kind, text);
    feed(Xmpp::UnsubscribeChannel(QStringLiteral("c")), "onUnsubscribeChannel", kind, text);
    feed(Xmpp::ChannelHistoryQuery(QStringLiteral("c")), "onQueryChannelArticleHistoryResult", kind, text);
    feed(Xmpp::ChannelTopArticleQuery(), "onQueryChannelTopArticleResult", kind, text);
    feed(Xmpp::GroupAttentionMsgsGetIQ(QStringLiteral("u1_2"), 20), "onGetGroupAttentionMsgsResult", kind, text);
    feed(Xmpp::GroupTopMsgsGetIQ(QStringLiteral("u1_2"), 4), "onGetGroupTopMsgsResult", kind, text);
    feed(Xmpp::RequestWorkspaceIQ(), "onRequestWorkspaceResult", kind, text);

    for (const Xmpp::BotMenuButton &button : Xmpp::readBotMenu(QString::fromUtf8(answer.bytes)))
        Xmpp::botMenuLink(button.content);
    Xmpp::botMenuLink(QString::fromUtf8(answer.bytes));
    return 0;
}
