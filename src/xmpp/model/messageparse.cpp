#include "core/log_text.h"
#include "core/logs.h"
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

void refuseStanza(const ChatMessage &msg, const QString &reason)
{
    LOG_WARNING(QStringLiteral("message %1 from %2 refused: %3")
                    .arg(Logs::peerText(msg.msgId()), Logs::peerText(msg.from()), reason));
}

// The bare sender is the address its chat type names for the sender: the
// user (or the customer service) at the server's domain for a one-to-one
// chat, the channel or bot at its service, or the account itself. Group
// stanzas were checked against their room when parsed; a stanza of no known
// chat type names no sender and files under no conversation.
bool senderMatches(const ChatMessage &msg, const QString &sender)
{
    const QString chat = msg.chatType();
    if (chat != QLatin1String("single") && chat != QLatin1String("channel") && chat != QLatin1String("bot"))
        return true;
    if (serverDomain().isEmpty() || sender.isEmpty())
        return false;
    const QString bare = bareJid(msg.from());
    if (sender == Session::currentUsername() && bare == bareJidOf(sender))
        return true;
    if (chat == QLatin1String("single"))
        return isCustomerServiceJid(bare) || bare == bareJidOf(sender);
    const QString service = chat == QLatin1String("channel") ? QStringLiteral("channel") : QStringLiteral("bot");
    return bare == joinUserAndDomain(sender, serviceAddress(service));
}

}  // namespace

bool Message::parse(ChatMessage *msg) { return parse(msg, storedOwner(msg ? msg->msgId() : QString())); }

bool Message::parse(ChatMessage *msg, const StoredOwner &stored)
{
    if (!msg || msg->isRejected())
        return false;
    if (msg->msgId().isEmpty()) {
        refuseStanza(*msg, QStringLiteral("it has no id"));
        return false;
    }
    openBatch(BatchEnd::CommitOrDrop);
    fillFrom(msg);
    if (!senderMatches(*msg, src())) {
        dropBatch();
        refuseStanza(*msg, QStringLiteral("the sender's address does not match its chat type"));
        return false;
    }
    // A peer chooses the id: one already stored belongs to its first sender
    // and conversation, and nobody else's stanza may rewrite it.
    if ((stored.src.isValid() && stored.src.toString() != src()) ||
        (stored.with.isValid() && stored.with.toString() != with())) {
        dropBatch();
        refuseStanza(*msg, QStringLiteral("its id is stored for another sender or conversation"));
        return false;
    }
    return commitBatch();
}

void Message::fillFrom(ChatMessage *msg)
{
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
    // Secure only when the body verified end to end: the stanza's own claim
    // proves nothing. The outcome is kept for the interface to tell an
    // older, unbound one or an unreadable one apart.
    setSecureOutcome(msg->secureOutcome());
    setSecurity(isEndToEnd(m_secureOutcome));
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
    // An alert or mention on a secure body that did not read is nobody's
    // word: whoever rewrote the stanza may have added it.
    const bool alertsHold = !unreadable();
    setAttention(alertsHold && !msg->attention().isEmpty());
    setAttentioner(alertsHold ? msg->attentionSender() : QString());
    setAtNames(alertsHold ? namesOf(msg->at()) : QStringList());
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
}

}  // namespace Xmpp
