#pragma once

#include <QString>

class QRect;
class QWidget;

namespace Xmpp {
class Peer;
}

// What the chat list asks of the main widget that holds it.
class DialogsHost {
public:
    virtual ~DialogsHost() = default;
    // The open chat's peer, null for none, and the message it shows.
    virtual Xmpp::Peer* activePeer() const = 0;
    virtual QString activeMsgId() const = 0;
    // Another window of the program covers the widget's rectangle.
    virtual bool contentOverlapped(QWidget* widget, const QRect& rect) const = 0;
};
