#pragma once

#include <QString>

// The kind names of message types on the wire ("text", "image", ...,
// "muc_vote", "articles", "webpage").
namespace Xmpp {

// The name of a Message::ChatMessageType value; "text" for Unknown, Text,
// Tips and any other value.
QString kindName(int type);
// The reverse; Text for any other name (also empty).
int kindType(const QString &name);

}  // namespace Xmpp
