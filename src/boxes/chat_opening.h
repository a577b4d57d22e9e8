#pragma once

#include <QString>

// The chats the boxes open from the peers they list.

// Whether this account can hold a chat with the peer: the receive path
// files one-to-one messages only from contacts, a group's only while the
// account is a member and a channel's or bot's only while subscribed, so a
// chat opened with any other peer would show what is sent and drop every
// answer, and lose both at the next start.
bool isChatHeldWith(const QString &peerName);

// Opens the peer's chat in the main window, when there is one.
void openChatInMainWindow(const QString &peerName);
