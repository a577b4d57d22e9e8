#pragma once

#include "kxmpp/kxmppconfiguration.h"
#include "kxmpp/kxmppstanza.h"
#include "kxmpp/kxmppstreamparser.h"

#include <QString>

class QDnsLookup;
class QSslSocket;
class QTimer;
class KXmppSaslClient;

// State of one KXmppOutgoingClient, shared by its transport and its
// negotiation halves.
class KXmppOutgoingClientPrivate
{
public:
    KXmppConfiguration config;
    KXmppStanza::Error::Condition xmppStreamError = KXmppStanza::Error::UndefinedCondition;
    // Condition name of the last stream error received or sent on this
    // connection attempt ("conflict", "policy-violation", ...).
    QString streamErrorCondition;
    // The last failure was this client refusing what the server sends on
    // every sign-in.
    bool refusalRepeats = false;
    QDnsLookup *dns = nullptr;
    QString streamId;
    QString streamFrom;
    QString streamVersion;
    QString redirectHost;
    quint16 redirectPort = 0;
    int redirects = 0;
    QString bindId;
    QString sessionIqId;
    bool sessionAvailable = false;
    // A server header arrived and no element since: only now are stream
    // features taken.
    bool featuresExpected = false;
    // "starttls" went out and no "proceed" came yet.
    bool tlsRequested = false;
    bool sessionStarted = false;
    bool isAuthenticated = false;
    // The TLS certificate of this connection passed the checks.
    bool certificateAccepted = false;
    // The handshake reported that the chain does not lead to a trusted
    // certificate (with pins, the pins are the only trust anchors).
    bool chainUntrusted = false;
    // The closing stream tag went out (ours or in answer to the server's):
    // nothing more is written, the stream no longer counts as connected, and
    // what still arrives is read until the server's closing tag or until
    // closeTimer ends the wait.
    bool closing = false;
    // The host of this attempt refused the connection outright: nothing
    // listens on its port.
    bool connectionRefused = false;
    // The server ended this attempt's stream with its closing tag.
    bool endedByServer = false;
    // The input was refused: what still arrives is dropped unread.
    bool discardingInput = false;
    QTimer *closeTimer = nullptr;
    // Set while a busy socket is aborted for a new connection.
    bool abortingForReconnect = false;
    // Counts stream restarts, so that a read stops handing on elements
    // parsed for a stream that has just been replaced.
    int streamGeneration = 0;
    KXmppSaslClient *saslClient = nullptr;
    QTimer *pingTimer = nullptr;
    QTimer *timeoutTimer = nullptr;
    QTimer *connectionTimer = nullptr;
    KXmppStreamParser parser;
    // While the element it came with is being handled: a roster's items,
    // which the parser read as values instead of elements.
    QDomElement streamedRosterElement;
    QSharedPointer<const KXmppStreamedRoster::Items> streamedRosterItems;
    QSslSocket *socket = nullptr;
};
