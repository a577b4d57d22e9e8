#pragma once

#include "kxmpp/kxmppconfiguration.h"
#include "kxmpp/kxmppiq.h"
#include "kxmpp/kxmpploggable.h"
#include "kxmpp/kxmppmessage.h"
#include "kxmpp/kxmpppresence.h"

#include <QDomElement>
#include <QList>
#include <QSslError>

class KXmppClientExtension;
class KXmppClientPrivate;
class KXmppLogger;
class KXmppOutgoingClient;
class KXmppRosterManager;

// The one object through which the messenger uses XMPP. It owns the stream,
// the client's own presence, the extensions (the roster, entity-time and
// discovery extensions are installed by the constructor) and the reconnect
// timer. Everything runs on the thread that owns it; nothing is locked.
//
// Reconnection after a failure, while autoReconnectionEnabled is set. Each
// connection attempt counts as failed once, however many signals its failure
// raised, and only a connection that stayed up for stableConnectionMs (or a
// connectToServer) starts the count again: a server that takes the sign-in
// and then ends the stream is not signed in to without a pause. A connection
// that stayed up for workingConnectionMs and was then lost without the server
// ending its stream or reporting an error (the network dropped it) starts the
// count again as well and is tried again within the refused connection's
// spread: the server did not turn the client away, so the user is not kept
// waiting for a back-off meant for it. The first
// failure of a count waits 1 ms (1000 ms after a keep-alive time-out), the
// second 5000 ms, and every later one twice as long as the one before, up to
// five minutes; each delay gets a random part of up to a quarter of it, and
// of up to two seconds at least, so that clients that failed together do not
// return together. While the server refuses the connection outright (being
// restarted), for up to a minute after the connection was lost, it is tried
// again every 250 to 1000 ms without adding to the count. A
// policy-violation or an unfollowed redirect waits the longest delay. No
// reconnection, until the next connectToServer, after the conflict condition
// (the account signed in elsewhere), after a refused sign-in, bind or
// session, after host-unknown, invalid-from or not-authorized, after the
// client's own refusal of what the server sends on every sign-in (a roster
// past the caps), nor after disconnectFromServer.
class KXmppClient : public KXmppLoggable
{
    Q_OBJECT
    Q_PROPERTY(KXmppLogger *logger READ logger WRITE setLogger NOTIFY loggerChanged)
    Q_PROPERTY(State state READ state)

public:
    enum Error {
        SocketError = 0,
        KeepAliveError,
        XmppStreamError,
    };
    Q_ENUM(Error)

    enum State {
        DisconnectedState = 0,
        ConnectingState,
        ConnectedState,
    };
    Q_ENUM(State)

    static constexpr int stableConnectionMs = 60000;
    static constexpr int workingConnectionMs = 2000;

    explicit KXmppClient(QObject *parent = nullptr);
    ~KXmppClient() override;

    // Takes ownership (the client becomes the Qt parent). False, with a
    // warning, when the extension is already installed.
    bool insertExtension(int index, KXmppClientExtension *extension);
    bool addExtension(KXmppClientExtension *extension);
    QList<KXmppClientExtension *> extensions() const;

    // The first installed extension of class T, or null.
    template <typename T>
    T *findExtension() const
    {
        const QList<KXmppClientExtension *> all = extensions();
        for (KXmppClientExtension *extension : all) {
            if (T *match = qobject_cast<T *>(extension))
                return match;
        }
        return nullptr;
    }
    KXmppRosterManager *rosterManager() const;

    KXmppPresence clientPresence() const;
    KXmppConfiguration &configuration();
    KXmppOutgoingClient *stream() const;

    State state() const;

    KXmppLogger *logger() const;
    void setLogger(KXmppLogger *logger);

signals:
    void connected();
    void disconnected();
    void error(KXmppClient::Error error, const QDomElement &xmppErrorNode);
    void sslErrors(const QList<QSslError> &errors);
    void loggerChanged(KXmppLogger *logger);
    void saslError(const QByteArray &ba);
    void messageReceived(const KXmppMessage &message);
    void presenceReceived(const KXmppPresence &presence);
    void iqReceived(const KXmppIq &iq);

public slots:
    void connectToServer(const KXmppConfiguration &configuration, const KXmppPresence &initialPresence);
    void connectToServer(const KXmppConfiguration &configuration);
    void connectToServer(const QString &jid, const QString &password);
    // Sends the unavailable presence when connected and closes the stream.
    // No automatic reconnection follows until the next connectToServer.
    void disconnectFromServer();
    bool sendPacket(const KXmppStanza &stanza);
    // One chat message per known resource of bareJid, or one to the bare JID.
    void sendMessage(const QString &bareJid, const QString &message);
    void _q_saslError(const QByteArray &ba);

private slots:
    void _q_elementReceived(const QDomElement &element, bool &handled);
    void _q_reconnect();
    void _q_streamConnected();
    void _q_streamDisconnected();
    void _q_streamError(KXmppClient::Error error, const QDomElement &nodeRecv);

private:
    void fillCapabilities(KXmppPresence *presence) const;
    void resetReconnection();
    int reconnectDelay(Error error) const;

    KXmppClientPrivate *const d;
};
