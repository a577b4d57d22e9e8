#pragma once

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppconfiguration.h"
#include "kxmpp/kxmpploggable.h"
#include "kxmpp/kxmpprosteriq.h"
#include "kxmpp/kxmppstanza.h"

#include <QAbstractSocket>
#include <QDomElement>
#include <QSslError>

class QSslSocket;
class KXmppOutgoingClientPrivate;

// The client's single connection to the server: service lookup or a fixed
// address, a TLS-capable socket, incremental reading of the stream, writing
// of stanzas, a 10 s bound on every step of establishing the stream,
// keep-alive pings and the certificate pin check. The protocol logic of the
// three virtual operations (handleStart, handleStream, handleStanza) is the
// stream negotiation.
//
// Safety rules the negotiation keeps:
// - until the stream is authenticated (over TLS unless the configuration
//   disables TLS) only features, stream errors and the TLS and SASL elements
//   are handled; anything else is dropped unseen by the extensions;
// - a stream without TLS is not signed in on unless the configuration
//   disables TLS (its answers would be dropped by the rule above);
// - a stream error from the server is its last word: what follows it,
//   in the same read too, is dropped, and the stream is closed from this
//   side at once, before the error is reported;
// - legacy (non-SASL) authentication is never answered;
// - see-other-host is followed only on a TLS stream whose certificate passed
//   the checks, at most maxRedirects times per connectToHost, with the same
//   configuration (TLS policy, peer name, pins);
// - the pin check accepts a pinned certificate only as the server's own
//   certificate or as a trust anchor of the verified chain, never as an
//   extra certificate in the presented list; a pinned server certificate
//   excuses only the errors saying its chain leads to no trusted authority,
//   never a wrong host name or a validity period that has ended or not
//   begun; a failed check aborts the socket at once.
class KXmppOutgoingClient : public KXmppLoggable
{
    Q_OBJECT

public:
    static constexpr int connectionTimeoutMs = 10000;
    static constexpr int maxRedirects = 3;
    // How long a closed stream waits for the server's closing tag.
    static constexpr int closeTimeoutMs = 2000;

    explicit KXmppOutgoingClient(QObject *parent = nullptr);
    ~KXmppOutgoingClient() override;

    KXmppConfiguration &configuration();
    QSslSocket *socket() const;

    void connectToHost();
    // Closing stream tag, then the socket closes once the server's closing
    // tag arrived (stanzas still in flight are handled) or closeTimeoutMs
    // passed; a running service lookup is abandoned.
    void disconnectFromHost();
    bool sendPacket(const KXmppStanza &stanza);
    bool sendData(const QByteArray &data);

    bool isConnected() const;
    bool isConnecting() const;
    bool isAuthenticated() const;
    KXmppStanza::Error::Condition xmppStreamError() const;
    // The condition element's name of the last stream error the server sent
    // or the client sent in answer to bad input since connectToHost; empty
    // when there was none.
    QString streamErrorCondition() const;
    // The stream was ended for input that the server sends again on every
    // sign-in (a roster past the caps): trying again ends the same way.
    bool refusalRepeats() const;
    // The host refused this attempt's connection outright (nothing listens
    // on its port, as while a server restarts); cleared by connectToHost.
    bool connectionRefused() const;
    // The server ended this attempt's stream with its closing tag; cleared
    // by connectToHost.
    bool endedByServer() const;
    // The items of the roster iq being handled, which the stream read as
    // values and left out of its query; null for any other element.
    const QList<KXmppRosterIq::Item> *streamedRosterItems(const QDomElement &iq) const;

signals:
    void error(KXmppClient::Error error, const QDomElement &element);
    void sslErrors(const QList<QSslError> &errors);
    void connected();
    void disconnected();
    void elementReceived(const QDomElement &element, bool &handled);
    void presenceReceived(const KXmppPresence &presence);
    void messageReceived(const KXmppMessage &message);
    void iqReceived(const KXmppIq &iq);
    void saslLoginFailed(const QByteArray &ba);

protected:
    virtual void handleStart();
    virtual void handleStream(const QDomElement &streamElement);
    virtual void handleStanza(const QDomElement &element);

private slots:
    void _q_socketConnected();
    void _q_socketError(QAbstractSocket::SocketError error);
    void _q_socketDisconnected();
    void _q_socketReadyRead();
    void _q_socketEncrypted();
    void _q_socketPeerVerifyErrors(const QSslError &error);
    void _q_socketSslErrors(const QList<QSslError> &errors);
    void _q_dnsLookupFinished();
    void pingStart();
    void pingStop();
    void pingSend();
    void pingTimeout();
    void _connectionTimeout();
    void _connectionTimerRestart();
    void _connectionTimerStop();
    void closeTimeout();

private:
    friend class KXmppOutgoingClientPrivate;

    void connectToAddress(const QString &host, quint16 port);
    void stopLookup();
    bool acceptsBeforeAuthentication(const QDomElement &element) const;
    // No "from", the domain, or the own bare or full JID.
    bool isFromServer(const QString &from) const;
    void ignorePinnedTrustErrors(const QList<QSslError> &errors);
    bool pinCheckPasses();
    // Sends the stream error streamCondition, closes the socket and reports
    // an XmppStreamError with condition.
    void failStream(const QString &reason, const QString &streamCondition, KXmppStanza::Error::Condition condition);
    // Writes the closing tag (after extra, such as a stream error) and
    // starts waiting for the server's.
    void closeStream(const QByteArray &extra, bool discardInput);
    // Stops taking input at once, even the rest of the read in progress,
    // sends the closing tag unless it went out already and closes the
    // socket without waiting for the server's. True when the closing tag
    // was sent now.
    bool hangUp();
    void streamClosedByServer();
    void resetClosing();
    void handleFeatures(const QDomElement &element);
    void handleStreamError(const QDomElement &element);
    void handleSasl(const QDomElement &element);
    void handleIq(const QDomElement &element);
    void startSasl(const QStringList &offered);
    void requestSession();
    void sessionEstablished();

    KXmppOutgoingClientPrivate *const d;
};
