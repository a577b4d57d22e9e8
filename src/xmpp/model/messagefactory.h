#pragma once

#include "xmpp/model/attachment.h"
#include "xmpp/model/message.h"

#include <memory>

namespace Xmpp {

// Builds new outgoing messages with the sender-side defaults: the signed-in
// user as sender, the current time, the chat kind from the peer id, the
// end-to-end flag from the security mode, direction Send and state
// Inprogress. Every property create sets is written at once. A factory is
// short-lived; create may run more than once, each time a new message.
class MessageFactory
{
public:
    virtual ~MessageFactory() = default;

    // The caller owns the message (normally handing it to the store).
    virtual Message *create();

    virtual void setId(const QString &id) { m_id = id; }
    virtual void setContent(const QString &content) { m_content = content; }
    virtual void setAttachment(const Attachment &attachment) { m_attachment = attachment; }
    virtual void setWith(const QString &with) { m_with = with; }
    virtual void setAttention(bool attention) { m_attention = attention; }

protected:
    Message *createBase() const;

    QString m_id;
    QString m_content;
    Attachment m_attachment;
    QString m_with;
    bool m_attention = false;
};

// A factory that gives its messages one kind.
template <Message::ChatMessageType Type>
class TypedMessageFactory : public MessageFactory
{
public:
    Message *create() override
    {
        Message *message = createBase();
        message->setType(Type);
        return message;
    }
};

// The four file kinds also copy the attachment, key state included.
class AttachmentMessageFactory : public MessageFactory
{
protected:
    Message *createWithAttachment(Message::ChatMessageType type) const;
};

template <Message::ChatMessageType Type>
class TypedAttachmentMessageFactory : public AttachmentMessageFactory
{
public:
    Message *create() override { return createWithAttachment(Type); }
};

using TextMessageFactory = TypedMessageFactory<Message::Text>;
using TipsMessageFactory = TypedMessageFactory<Message::Tips>;
using CardMessageFactory = TypedMessageFactory<Message::Card>;
using ArticleMessageFactory = TypedMessageFactory<Message::ChannelArticle>;
using ShareMessageFactory = TypedMessageFactory<Message::Share>;
using AudioMessageFactory = TypedAttachmentMessageFactory<Message::Audio>;
using ImageMessageFactory = TypedAttachmentMessageFactory<Message::Image>;
using VideoMessageFactory = TypedAttachmentMessageFactory<Message::Video>;
using FileMessageFactory = TypedAttachmentMessageFactory<Message::File>;

// The factory of a kind; null for Unknown, votes, reviews and other values.
std::unique_ptr<MessageFactory> factoryForType(int type);

}  // namespace Xmpp
