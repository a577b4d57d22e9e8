#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/contentforms.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagekinds.h"
#include "xmpp/model/sessioncontext.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Xmpp {

namespace {

QStringList namesOf(const QString &jsonArray)
{
    QStringList names;
    for (const QJsonValue &value : QJsonDocument::fromJson(jsonArray.toUtf8()).array())
        names.append(value.toString());
    return names;
}

}  // namespace

bool Message::parse(ChatMessage *msg)
{
    if (!msg || msg->isRejected())
        return false;
    const QString me = Session::currentUsername();
    setUniqueId(msg->msgId());
    setContent(msg->body());

    const QString chat = msg->chatType();
    if (chat == QLatin1String("single"))
        setChatType(SingleChat);
    else if (chat == QLatin1String("group"))
        setChatType(GroupChat);
    else if (chat == QLatin1String("channel"))
        setChatType(ChannelChat);
    else if (chat == QLatin1String("bot"))
        setChatType(BotChat);

    const QString withUser = jidUserPart(msg->with());
    if (chat == QLatin1String("single")) {
        setSrc(isCustomerServiceJid(msg->from()) ? jidServicePart(msg->from())
                                                 : jidUserPart(msg->from()));
        setWith(src() == me ? withUser : src());
    } else if (chat == QLatin1String("group")) {
        // Filed under the room that relayed it (the stanza checked that the
        // property agrees).
        setSrc(jidLastPart(msg->from()));
        setWith(jidUserPart(msg->from()));
    } else if (chat == QLatin1String("channel") || chat == QLatin1String("bot")) {
        setSrc(jidUserPart(msg->from()));
        if (src() != me)
            setWith(jidUserPart(msg->from()));
        else
            setWith(msg->to() == me ? jidUserPart(msg->to()) : withUser);
    }

    setTimestamp(msg->timestamp());
    setDir(jidUserPart(src()) == me ? Send : Recv);
    if (dir() == Recv && readState() >= Unread)
        setReadState(Unread);
    else if (dir() == Send && readState() <= Unread)
        setReadState(Unread);
    setSecurity(msg->security() == QLatin1String("encryption"));
    setBurnType(msg->destroy() == QLatin1String("never_burn") ? BurnNever : BurnShould);

    if (!msg->isContentMessage()) {
        setType(Text);
        setState(dir() == Recv ? Success : Inprogress);
    } else {
        setState(dir() == Recv ? Downloading : Inprogress);
        const QString kind = msg->ctrlMsgType();
        const int kindValue = kindType(kind);
        if (kindValue == Image || kindValue == Audio || kindValue == Video || kindValue == File) {
            setType(ChatMessageType(kindValue));
        } else if (kindValue == Card) {
            setType(Card);
            setState(Success);
        } else if (kindValue == GroupVote || kindValue == GroupReview) {
            setType(ChatMessageType(kindValue));
            setContent(kindValue == GroupVote ? voteContentFromBody(msg->body())
                                              : reviewContentFromBody(msg->body()));
            setState(Success);
            setBurnType(BurnNever);
        } else if (kindValue == ChannelArticle) {
            setType(ChannelArticle);
            setContent(articlesContentFromBody(msg->body()));
        } else if (kindValue == Share) {
            setType(Share);
            setContent(shareContentFromBody(msg->body()));
        }
    }

    setAttachment(msg->attachment());
    setAttention(!msg->attention().isEmpty());
    setAttentioner(msg->attentionSender());
    setAtNames(namesOf(msg->at()));
    setSourceDevice(msg->sourceDevice());
    setWithDevice(msg->withDevice());
    if (msg->has(ChatMessage::SeqNo))
        setSeqNo(msg->seqNo().toULongLong());
    if (msg->has(ChatMessage::Storage))
        setStorage(msg->storage());
    if (msg->has(ChatMessage::RefUid)) {
        setReplyInfo(true);
        setReplyAttachment(msg->refBody(), msg->refOriginalMsgType(), msg->refSrc(), msg->refUid(),
                           msg->refOriginalMsgHead());
    }
    if (dir() == Send)
        setTopIsRead(true);
    return true;
}

}  // namespace Xmpp
