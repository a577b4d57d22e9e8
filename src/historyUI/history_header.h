#pragma once

#include <QString>

class QPainter;

namespace Xmpp {
class Peer;
}  // namespace Xmpp

// The open chat's title in the header above the page: the peer's name and
// a state line (a contact's presence, a group's member count).
struct ChatHeaderTitle {
    QString name;
    QString status;
    bool online = false;
};

ChatHeaderTitle chatHeaderTitle(const Xmpp::Peer* peer);

// Paints the title inside the header's padding, the name over the state
// line, both cut to the width left of reservedRight.
void paintChatHeaderTitle(QPainter& p, const ChatHeaderTitle& title, int width, int height, int reservedRight);
