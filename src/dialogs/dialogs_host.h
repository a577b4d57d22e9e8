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

    // Opens the peer's chat at the message (an empty id: where the user
    // left it).
    virtual void choosePeer(const QString& peerName, const QString& msgId) = 0;
    virtual void showPeerProfile(Xmpp::Peer* peer) = 0;
    // Back to the page under the navigation stack's top, when one is there.
    virtual void showBackFromStack() = 0;
    // A forward chooser with messages to forward is shown.
    virtual bool forwardChooserShown() const = 0;
    // Restricts the chat list's search to the peer's chat.
    virtual void searchInPeer(Xmpp::Peer* peer) = 0;
    // Closes the chat when open and drops it with its local messages; with
    // onServer the server drops the session too.
    virtual void deleteConversation(Xmpp::Peer* peer, bool onServer) = 0;
    // Destroys the user's messages of the chat on every device.
    virtual void remoteDestroyConversation(Xmpp::Peer* peer) = 0;
    // Shows the box in the window's layer, which takes it over.
    virtual void showBox(QWidget* box) = 0;
    // Closes the window's layer and the photo viewer.
    virtual void closeLayer() = 0;
    // The security mode's own switch, with its confirmations.
    virtual void openSecurityMode() = 0;
};
