#pragma once

#include <QByteArray>
#include <QString>

namespace Xmpp {

class ChatMessage;

// The canonical form of the stanza fields that change what a secure
// message means (its id, conversation, chat type, kind, burn flag, quoted
// message, and the alert and mentions when it carries them), which the
// body's MAC covers. The quoted body and head enter as plain text: they
// travel enciphered.
QByteArray secureMetadata(const ChatMessage &stanza, const QString &quotedBody,
                          const QString &quotedHead);

// The name a user's keys and chains go under: the bare address, so that a
// user of another domain with the same user name is someone else.
QString e2eAddressOf(const QString &userName);

}  // namespace Xmpp
