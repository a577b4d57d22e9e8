#pragma once

#include <QString>

namespace Xmpp {

class Message;

// The sentence the history shows for a tips message, from the current
// language texts with the names the peer store composes; names fill their
// tags as plain text. Empty for an unknown notice type, or when the group a
// notice lists the members of is not held. A whole notice sent as text
// shows without the text-command opener too.
QString tipsMessageText(const Message *message);

// A file name as a notice shows it: more than 30 characters become the
// first 28 and "...", one fewer where the 28th is the first half of a
// surrogate pair.
QString shortenedTipsFileName(const QString &name);

}  // namespace Xmpp
