/*
 * Gives outgoing content stanzas their family and kind name and picks the stanza class for a
 * message type. newContentStanza builds the class, whose constructor hands its kind name to
 * ContentStanza.
 */
#include "xmpp/model/contentmessages.h"

#include "xmpp/model/message.h"

namespace Xmpp {

ContentStanza::ContentStanza(const QString &kind)
{
    // The kind name goes into the field of its family: "text" sets the im type, while "image" sets
    // the ctrl type.
    if (kind == QLatin1String("text")) {
        setPropType(kTypeChat);
        setImMsgType(kind);
    } else {
        setPropType(kTypeCtrl);
        setCtrlMsgType(kind);
    }
}

std::unique_ptr<ChatMessage> newContentStanza(int type)
{
    switch (type) {
    case Message::Text: return std::make_unique<TextMessage>();
    case Message::Image: return std::make_unique<ImageMessage>();
    case Message::Audio: return std::make_unique<AudioMessage>();
    case Message::Video: return std::make_unique<VideoMessage>();
    case Message::File: return std::make_unique<FileMessage>();
    case Message::Card: return std::make_unique<CardMessage>();
    case Message::ChannelArticle: return std::make_unique<ArticlesMessage>();
    case Message::Share: return std::make_unique<ShareMessage>();
    // Any other number ends here too, so callers must check for null before using the stanza.
    default: return nullptr;
    }
}

}  // namespace Xmpp
