#pragma once

#include "xmpp/model/chatmessage.h"

#include <memory>

namespace Xmpp {

// A content stanza: its constructor sets the family and the kind name.
class ContentStanza : public ChatMessage
{
protected:
    // Text goes as a chat message, every other kind as a ctrl message.
    explicit ContentStanza(const QString &kind);
};

class TextMessage : public ContentStanza {
public:
    TextMessage() : ContentStanza(QStringLiteral("text")) {}
};
class ImageMessage : public ContentStanza {
public:
    ImageMessage() : ContentStanza(QStringLiteral("image")) {}
};
class AudioMessage : public ContentStanza {
public:
    AudioMessage() : ContentStanza(QStringLiteral("audio")) {}
};
class VideoMessage : public ContentStanza {
public:
    VideoMessage() : ContentStanza(QStringLiteral("video")) {}
};
class FileMessage : public ContentStanza {
public:
    FileMessage() : ContentStanza(QStringLiteral("file")) {}
};
class CardMessage : public ContentStanza {
public:
    CardMessage() : ContentStanza(QStringLiteral("card")) {}
};
class ArticlesMessage : public ContentStanza {
public:
    ArticlesMessage() : ContentStanza(QStringLiteral("articles")) {}
};
class ShareMessage : public ContentStanza {
public:
    ShareMessage() : ContentStanza(QStringLiteral("webpage")) {}
};

// The stanza class of a Message::ChatMessageType; null for kinds that are
// never sent (Unknown, Tips, votes, reviews).
std::unique_ptr<ChatMessage> newContentStanza(int type);

}  // namespace Xmpp
