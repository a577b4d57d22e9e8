#pragma once

#include "kxmpp/kxmppstreamparser.h"

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// A scripted XMPP server on loopback for what no stock server does on
// request. It plays the standard negotiation (STARTTLS with its own
// throw-away certificate, one SASL challenge, bind, optional session) and
// can be told to stall at a step, refuse, redirect, split its writes at
// chosen byte boundaries, or send anything at any time. One connection is
// served at a time; a new one replaces the old.
class ScriptedPeer : public QTcpServer
{
    Q_OBJECT

public:
    enum Step {
        NoStep,
        HeaderStep,    // no answer to the client's first header
        TlsStep,       // no "proceed"
        ChallengeStep, // no SASL challenge
        SuccessStep,   // no SASL success
        BindStep,      // no bind result
        SessionStep,   // no session result
    };

    struct Script
    {
        Step stallAt = NoStep;
        bool offerTls = true;
        QStringList mechanisms = {QStringLiteral("DRUV-DESKTOP"), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD")};
        bool offerBind = true;
        bool offerSession = false;
        // Answer the SASL response with a second challenge carrying this.
        QByteArray refusalChallenge;
        // Answer the SASL auth with success at once, without a challenge.
        bool successOnAuth = false;
        // Error conditions for the bind or session answer.
        QString bindError;
        QString sessionError;
        QString boundJid = QStringLiteral("u1001@localhost/res");
        // Sent right after the first header and features, before TLS.
        QByteArray beforeTls;
        // Sent after the header that follows the TLS handshake, instead of
        // the features.
        QByteArray afterTls;
        // Certificates presented after the peer's own, whether or not they
        // belong to its chain.
        QList<QSslCertificate> extraChain;
        // Presented instead of the peer's own self-signed certificate.
        QSslCertificate certificate;
        QSslKey key;
        // Every write is cut into chunks of this many bytes (0: whole).
        int chunkSize = 0;
        // TLS from the first byte instead of STARTTLS.
        bool directTls = false;
        // Answer the client's closing tag with the own and close.
        bool answerClose = true;
        // Sent after every header instead of the features.
        QByteArray headerAnswer;
        // Written together with "proceed", still in plain text.
        QByteArray afterProceed;
        // Put into every features element.
        QByteArray extraFeatures;
        // Before the bind result, an error answer to the bind from this
        // address (another account guessing the id).
        QString forgedBindErrorFrom;
    };

    ScriptedPeer();
    ~ScriptedPeer() override;

    // Makes the certificate and listens on 127.0.0.1; false on failure.
    bool start();
    quint16 port() const { return serverPort(); }
    QSslCertificate certificate() const { return m_certificate; }

    Script script;
    // Called for each element the client sends once the session is set up.
    std::function<void(const QDomElement &)> onElement;

    // Every element received on the current connection, in order.
    QList<QDomElement> received;
    int connections = 0;
    bool sessionUp = false;

    void send(const QByteArray &bytes);
    // Writes bytes cut at the given offsets, each chunk a separate write
    // a millisecond after the one before.
    void sendSplit(const QByteArray &bytes, const QList<int> &cuts);
    void dropConnection();
    bool clientConnected() const;

signals:
    void sessionEstablished();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readClient();
    void handle(const QDomElement &element);
    void sendFeatures();
    void write(const QByteArray &bytes);

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
    void sendNextChunk();

    QPointer<QSslSocket> m_socket;
    // Chunks waiting to be written, one per timer tick, so that the client
    // reads each on its own.
    QList<QByteArray> m_chunks;
    QTimer m_chunkTimer;
    KXmppStreamParser m_parser;
    bool m_authenticated = false;
};
