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
// line, both cut to the width left of reservedRight. With backZone (the
// one-column layout, where a press on the header leads back to the chat
// list) the title starts after a zone at the left that holds the back
// arrow, brighter as the header's hover goes from 0 to 1.
void paintChatHeaderTitle(QPainter& p, const ChatHeaderTitle& title, int width, int height, int reservedRight,
                          bool backZone = false, double hover = 0.);
