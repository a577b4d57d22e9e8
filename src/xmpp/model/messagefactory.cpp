/*
 * Builds outgoing messages from the values set on a factory. createBase fills the common fields
 * and derives chat type and security from the peer id; the typed factories add the kind and, for
 * files, the attachment. Callers pick a factory with factoryForType and set its values before
 * create, which copies them into a new message.
 */
#include "xmpp/model/messagefactory.h"

#include "core/text_checks.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/sessioncontext.h"

#include <QDateTime>
#include <QUuid>

namespace Xmpp {

// Leaves the message type unset; the typed factories override this to set it.
Message *MessageFactory::create() { return createBase(); }

Message *MessageFactory::createBase() const
{
    // A set id is used for every message this factory makes; only an empty one gets a fresh UUID
    // per call.
    const QString id = m_id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : m_id;
    auto *message = new Message(id);
    message->setContent(m_content);
    message->setSrc(Session::currentUsername());
    message->setWith(m_with);

    const bool securityMode = Session::securityMode();
    // A peer that matches none of the tests below counts as a channel. Only user ids and id pairs
    // follow the security mode: customer service, a "bot_" peer and a channel stay plain even when
    // it is on.
    Message::ChatType chatType = Message::ChannelChat;
    bool security = false;
    if (App::isUserIdString(m_with)) {
        chatType = Message::SingleChat;
        security = securityMode;
    } else if (App::isUserIdPairString(m_with)) {
        chatType = Message::GroupChat;
        security = securityMode;
    } else if (m_with == Session::customerServiceName()) {
        chatType = Message::SingleChat;
    } else if (m_with.startsWith(QLatin1String("bot_"))) {
        chatType = Message::BotChat;
    }
    message->setChatType(chatType);
    message->setTimestamp(QString::number(QDateTime::currentMSecsSinceEpoch()));
    message->setSecurity(security);
    message->setBurnType(Message::BurnNever);
    message->setDir(Message::Send);
    message->setState(Message::Inprogress);
    if (m_attention) {
        message->setAttention(true);
        message->setAttentioner(bareJidOf(Session::currentUsername()));
        message->setTopIsRead(true);
    }
    return message;
}

Message *AttachmentMessageFactory::createWithAttachment(Message::ChatMessageType type) const
{
    Message *message = createBase();
    message->setAttachment(m_attachment);
    message->setType(type);
    return message;
}

std::unique_ptr<MessageFactory> factoryForType(int type)
{
    switch (type) {
    case Message::Text: return std::make_unique<TextMessageFactory>();
    case Message::Audio: return std::make_unique<AudioMessageFactory>();
    case Message::Image: return std::make_unique<ImageMessageFactory>();
    case Message::Video: return std::make_unique<VideoMessageFactory>();
    case Message::File: return std::make_unique<FileMessageFactory>();
    case Message::Tips: return std::make_unique<TipsMessageFactory>();
    case Message::Card: return std::make_unique<CardMessageFactory>();
    case Message::ChannelArticle: return std::make_unique<ArticleMessageFactory>();
    case Message::Share: return std::make_unique<ShareMessageFactory>();
    default: return nullptr;
    }
}

}  // namespace Xmpp
