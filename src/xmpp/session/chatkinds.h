#pragma once

#include <QString>

// What kind of chat a peer name stands for, in the numbers the server's
// requests carry. The schema's ChatType numbers (GroupChat 0, SingleChat 1,
// ChannelChat 3, BotChat 4) are not the data model's Message::ChatType
// (SingleChat 0): the requests take these, never the model's.
namespace Xmpp {

enum SchemaChatType : int {
    SchemaGroupChat = 0,
    SchemaSingleChat = 1,
    SchemaChannelChat = 3,
    SchemaBotChat = 4,
};

// "bot_" and more.
bool isBotPeerName(const QString &name);
// Not empty, not a user id, group id or bot name, not "customerservice".
bool isChannelPeerName(const QString &name);

// The chat an upload token is asked for: a user id or the customer-service
// account a single chat, a group id a group, then bots and channels; -1 for
// a name of no known kind.
int uploadTokenChatType(const QString &receiver);
// The chat a store's file ids are asked for: bots and channels by name,
// anything else a single chat.
int seaweedChatType(const QString &peer);

// The peer of a session id (user, "_", peer): with two parts the second
// ("customerservice" as the configured customer-service name), with three
// the last two joined by "_" (a group); empty for any other count.
QString sessionPeerName(const QString &sessionId);
// The peer of a session id of the signed-in account ("<me>_..."); empty,
// with a log line, for anyone else's, which no notice to this account may
// name.
QString ownSessionPeerName(const QString &sessionId);

}  // namespace Xmpp
