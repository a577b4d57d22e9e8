#include "kxmpp/kxmppclient.h"

#include "kxmpp/kxmppclientextension.h"
#include "kxmpp/kxmppdiscoveryiq.h"
#include "kxmpp/kxmppdiscoverymanager.h"
#include "kxmpp/kxmppentitytimemanager.h"
#include "kxmpp/kxmpplogger.h"
#include "kxmpp/kxmppoutgoingclient.h"
#include "kxmpp/kxmpprostermanager.h"

#include "kxmpp/kxmppstanzanamespaces.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <QtDebug>

namespace {

constexpr int firstReconnectDelayMs = 1;
constexpr int secondReconnectDelayMs = 5000;
constexpr int keepAliveReconnectDelayMs = 1000;
constexpr int maxReconnectDelayMs = 300000;
// The least random part of a delay: a server that dropped every client at
// once gets them back over this long, not all in the same millisecond.
constexpr int minimumSpreadMs = 2000;
// A server being restarted refuses connections for a few seconds. A refused
// connection costs it nothing (no TLS, no sign-in), so for a while after the
// connection was lost such attempts are repeated this often, plus a random
// part of up to refusedRetrySpreadMs, without adding to the count: the client
// is back within about a second of the server's return instead of after the
// next, doubled delay. Past the window the count goes on as before.
constexpr int refusedRetryMs = 250;
constexpr int refusedRetrySpreadMs = 750;
constexpr int refusedRetryWindowMs = 60000;

// Stream errors after which trying again as before cannot succeed: the
// account or the address is wrong.
bool endsReconnection(const QString &condition)
{
    return condition == QLatin1String("host-unknown") || condition == QLatin1String("invalid-from")
        || condition == QLatin1String("not-authorized");
}

// Stream errors after which the server wants to be left alone for a while.
bool asksForALongWait(const QString &condition)
{
    return condition == QLatin1String("policy-violation") || condition == QLatin1String("see-other-host");
}

// The delay plus a random part of up to a quarter of it, and of up to
// minimumSpreadMs at least, so that clients that failed together do not
// come back together.
int withJitter(int delayMs)
{
    return delayMs + QRandomGenerator::global()->bounded(qMax(delayMs / 4, minimumSpreadMs) + 1);
}

} // namespace

class KXmppClientPrivate
{
public:
    KXmppPresence clientPresence;
    QList<KXmppClientExtension *> extensions;
    KXmppLogger *logger = nullptr;
    KXmppOutgoingClient *stream = nullptr;
    bool receivedConflict = false;
    // Set by disconnectFromServer: the user ended the session, so no failure
    // reported while the socket closes may sign the account back in.
    bool userDisconnected = false;
    // A refusal that trying again cannot change; cleared by connectToServer.
    bool finalFailure = false;
    // The current connection attempt has been counted as failed: the other
    // signals the same failure raises (a stream error, then the socket
    // closing) add nothing.
    bool attemptFailed = false;
    // Failed attempts since a connection last stayed up for
    // stableConnectionMs, or since the last connectToServer.
    int reconnectionTries = 0;
    // Runs from the first failure after the last connection (or
    // connectToServer) on; invalid while connected.
    QElapsedTimer failingSince;
    QTimer *reconnectionTimer = nullptr;
    // Runs while a connection is up; when it fires the connection counts
    // as a success that ends the back-off.
    QTimer *stableTimer = nullptr;
    // Runs while a connection is up; when it fires, losing the connection
    // to the network (not to the server's closing tag or error) ends the
    // back-off.
    QTimer *workingTimer = nullptr;
    bool connectionWorked = false;
};

KXmppClient::KXmppClient(QObject *parent)
    : KXmppLoggable(parent)
    , d(new KXmppClientPrivate)
{
    d->stream = new KXmppOutgoingClient(this);

    connect(d->stream, &KXmppOutgoingClient::elementReceived, this, &KXmppClient::_q_elementReceived);
    connect(d->stream, &KXmppOutgoingClient::messageReceived, this, &KXmppClient::messageReceived);
    connect(d->stream, &KXmppOutgoingClient::presenceReceived, this, &KXmppClient::presenceReceived);
    connect(d->stream, &KXmppOutgoingClient::iqReceived, this, &KXmppClient::iqReceived);
    connect(d->stream, &KXmppOutgoingClient::sslErrors, this, &KXmppClient::sslErrors);
    connect(d->stream, &KXmppOutgoingClient::connected, this, &KXmppClient::_q_streamConnected);
    connect(d->stream, &KXmppOutgoingClient::disconnected, this, &KXmppClient::_q_streamDisconnected);
    connect(d->stream, &KXmppOutgoingClient::error, this, &KXmppClient::_q_streamError);
    connect(d->stream, &KXmppOutgoingClient::saslLoginFailed, this, &KXmppClient::_q_saslError);

    d->reconnectionTimer = new QTimer(this);
    d->reconnectionTimer->setObjectName(QStringLiteral("reconnectionTimer"));
    d->reconnectionTimer->setSingleShot(true);
    connect(d->reconnectionTimer, &QTimer::timeout, this, &KXmppClient::_q_reconnect);

    d->stableTimer = new QTimer(this);
    d->stableTimer->setObjectName(QStringLiteral("stableConnectionTimer"));
    d->stableTimer->setSingleShot(true);
    d->stableTimer->setInterval(stableConnectionMs);
    connect(d->stableTimer, &QTimer::timeout, this, [this] { d->reconnectionTries = 0; });

    d->workingTimer = new QTimer(this);
    d->workingTimer->setObjectName(QStringLiteral("workingConnectionTimer"));
    d->workingTimer->setSingleShot(true);
    d->workingTimer->setInterval(workingConnectionMs);
    connect(d->workingTimer, &QTimer::timeout, this, [this] { d->connectionWorked = true; });

    setLogger(KXmppLogger::defaultLogger());

    addExtension(new KXmppRosterManager(this));
    addExtension(new KXmppEntityTimeManager);
    addExtension(new KXmppDiscoveryManager);
}

KXmppClient::~KXmppClient()
{
    // Children (stream, extensions) may still signal while being destroyed.
    d->stream->disconnect(this);
    delete d->stream;
    delete d;
}

bool KXmppClient::insertExtension(int index, KXmppClientExtension *extension)
{
    if (d->extensions.contains(extension)) {
        qWarning("Cannot add extension, it has already been added");
        return false;
    }
    extension->setParent(this);
    extension->setClient(this);
    d->extensions.insert(index, extension);
    // The capabilities announced are those of the extensions installed now.
    fillCapabilities(&d->clientPresence);
    return true;
}

bool KXmppClient::addExtension(KXmppClientExtension *extension)
{
    return insertExtension(d->extensions.size(), extension);
}

QList<KXmppClientExtension *> KXmppClient::extensions() const
{
    return d->extensions;
}

KXmppRosterManager *KXmppClient::rosterManager() const
{
    return findExtension<KXmppRosterManager>();
}

KXmppPresence KXmppClient::clientPresence() const
{
    return d->clientPresence;
}

KXmppConfiguration &KXmppClient::configuration()
{
    return d->stream->configuration();
}

KXmppOutgoingClient *KXmppClient::stream() const
{
    return d->stream;
}

KXmppClient::State KXmppClient::state() const
{
    if (d->stream->isConnected())
        return ConnectedState;
    if (d->stream->isConnecting())
        return ConnectingState;
    return DisconnectedState;
}

KXmppLogger *KXmppClient::logger() const
{
    return d->logger;
}

void KXmppClient::setLogger(KXmppLogger *logger)
{
    if (logger == d->logger)
        return;
    if (d->logger) {
        disconnect(this, &KXmppLoggable::logMessage, d->logger, &KXmppLogger::log);
        disconnect(this, &KXmppLoggable::setGauge, d->logger, &KXmppLogger::setGauge);
        disconnect(this, QOverload<const QString &, qint64>::of(&KXmppLoggable::updateCounter), d->logger,
                   &KXmppLogger::updateCounter);
    }
    d->logger = logger;
    if (d->logger) {
        connect(this, &KXmppLoggable::logMessage, d->logger, &KXmppLogger::log);
        connect(this, &KXmppLoggable::setGauge, d->logger, &KXmppLogger::setGauge);
        connect(this, QOverload<const QString &, qint64>::of(&KXmppLoggable::updateCounter), d->logger,
                &KXmppLogger::updateCounter);
    }
    emit loggerChanged(d->logger);
}

void KXmppClient::fillCapabilities(KXmppPresence *presence) const
{
    const KXmppDiscoveryManager *discovery = findExtension<KXmppDiscoveryManager>();
    if (!discovery)
        return;
    presence->setCapabilityHash(QStringLiteral("sha-1"));
    presence->setCapabilityNode(discovery->clientCapabilitiesNode());
    presence->setCapabilityVer(discovery->capabilities().verificationString());
}

void KXmppClient::resetReconnection()
{
    d->receivedConflict = false;
    d->userDisconnected = false;
    d->finalFailure = false;
    d->attemptFailed = false;
    d->reconnectionTries = 0;
    d->failingSince.invalidate();
    d->reconnectionTimer->stop();
    d->stableTimer->stop();
    d->workingTimer->stop();
    d->connectionWorked = false;
}

void KXmppClient::connectToServer(const KXmppConfiguration &configuration, const KXmppPresence &initialPresence)
{
    resetReconnection();
    d->stream->configuration() = configuration;
    d->clientPresence = initialPresence;
    fillCapabilities(&d->clientPresence);
    d->stream->connectToHost();
}

void KXmppClient::connectToServer(const KXmppConfiguration &configuration)
{
    connectToServer(configuration, KXmppPresence());
}

void KXmppClient::connectToServer(const QString &jid, const QString &password)
{
    resetReconnection();
    KXmppConfiguration configuration;
    configuration.setJid(jid);
    configuration.setPassword(password);
    connectToServer(configuration);
}

void KXmppClient::disconnectFromServer()
{
    d->reconnectionTimer->stop();
    d->userDisconnected = true;
    d->clientPresence.setType(KXmppPresence::Unavailable);
    d->clientPresence.setStatusText(QStringLiteral("Logged out"));
    if (d->stream->isConnected())
        d->stream->sendPacket(d->clientPresence);
    d->stream->disconnectFromHost();
}

bool KXmppClient::sendPacket(const KXmppStanza &stanza)
{
    // Only the stream itself speaks while it negotiates: a receipt written
    // then would reach the server before authentication, or inside the TLS
    // handshake, and break the sign-in.
    if (!d->stream->isConnected())
        return false;
    return d->stream->sendPacket(stanza);
}

void KXmppClient::sendMessage(const QString &bareJid, const QString &message)
{
    const KXmppRosterManager *roster = rosterManager();
    const QStringList resources = roster ? roster->getResources(bareJid) : QStringList();
    const QStringList recipients = resources.isEmpty() ? QStringList(bareJid) : resources;
    for (const QString &recipient : recipients) {
        KXmppMessage chat(QString(), resources.isEmpty() ? recipient : bareJid + QLatin1Char('/') + recipient, message);
        chat.setType(KXmppMessage::Chat);
        sendPacket(chat);
    }
}

void KXmppClient::_q_saslError(const QByteArray &ba)
{
    if (d->receivedConflict) {
        debug(QStringLiteral("clear conflict flag when sasl auth failed."));
        d->receivedConflict = false;
    }
    emit saslError(ba);
}

void KXmppClient::_q_elementReceived(const QDomElement &element, bool &handled)
{
    const QList<KXmppClientExtension *> extensions = d->extensions;
    for (KXmppClientExtension *extension : extensions) {
        if (extension && extension->handleStanza(element)) {
            handled = true;
            return;
        }
    }
}

void KXmppClient::_q_reconnect()
{
    if (!configuration().autoReconnectionEnabled() || d->receivedConflict || d->userDisconnected
        || d->finalFailure)
        return;
    debug(QStringLiteral("Reconnecting to server"));
    d->attemptFailed = false;
    d->stream->connectToHost();
}

void KXmppClient::_q_streamConnected()
{
    d->receivedConflict = false;
    d->finalFailure = false;
    d->attemptFailed = false;
    d->failingSince.invalidate();
    d->reconnectionTimer->stop();
    // A server that takes the sign-in and then ends the stream would
    // otherwise be signed in to again and again without a pause.
    d->stableTimer->start();
    d->connectionWorked = false;
    d->workingTimer->start();
    emit connected();
    if (d->stream->isAuthenticated() && configuration().sendInitialPresence())
        d->stream->sendPacket(d->clientPresence);
}

void KXmppClient::_q_streamDisconnected()
{
    d->stableTimer->stop();
    d->workingTimer->stop();
    emit disconnected();
}

int KXmppClient::reconnectDelay(Error error) const
{
    if (d->reconnectionTries == 1)
        return withJitter(error == KeepAliveError ? keepAliveReconnectDelayMs : firstReconnectDelayMs);
    // Doubling from the second delay on, up to the cap.
    const int doublings = qMin(d->reconnectionTries - 2, 16);
    const qint64 delay = qMin<qint64>(qint64(secondReconnectDelayMs) << doublings, maxReconnectDelayMs);
    return withJitter(int(delay));
}

void KXmppClient::_q_streamError(KXmppClient::Error error, const QDomElement &nodeRecv)
{
    d->stableTimer->stop();
    d->workingTimer->stop();
    const bool linkDropped = d->connectionWorked && error == SocketError && !d->stream->endedByServer();
    d->connectionWorked = false;
    if (configuration().autoReconnectionEnabled() && !d->userDisconnected && !d->receivedConflict
        && !d->finalFailure) {
        const QString condition = d->stream->streamErrorCondition();
        const bool fromServer = !nodeRecv.isNull();
        const bool streamError =
            nodeRecv.namespaceURI() == QLatin1String(ns_stream) && nodeRecv.tagName() == QLatin1String("error");
        // A verdict that stops or slows the reconnects holds even when the
        // same failure was counted already (a TLS socket may report the
        // server hanging up before the stream error it sent first).
        if (error == XmppStreamError && d->stream->xmppStreamError() == KXmppStanza::Error::Conflict) {
            d->receivedConflict = true;
            d->reconnectionTimer->stop();
        } else if (error == XmppStreamError && fromServer && (!streamError || endsReconnection(condition))) {
            // A refused sign-in, bind or session, or a stream error saying
            // the account or address is wrong.
            d->finalFailure = true;
            d->reconnectionTimer->stop();
            info(QStringLiteral("Not reconnecting after the server's refusal"));
        } else if (error == XmppStreamError && !fromServer && d->stream->refusalRepeats()) {
            d->finalFailure = true;
            d->reconnectionTimer->stop();
            warning(QStringLiteral("Not reconnecting: the server sends more than this client takes on every "
                                   "sign-in; the next sign-in tries again"));
        } else if (error == XmppStreamError && fromServer && asksForALongWait(condition)) {
            if (!d->attemptFailed)
                ++d->reconnectionTries;
            d->reconnectionTimer->start(withJitter(maxReconnectDelayMs));
        } else if (!d->attemptFailed && error == SocketError && d->stream->connectionRefused()
                   && d->failingSince.isValid() && d->failingSince.elapsed() < refusedRetryWindowMs) {
            d->reconnectionTimer->start(refusedRetryMs
                                        + QRandomGenerator::global()->bounded(refusedRetrySpreadMs + 1));
        } else if (!d->attemptFailed) {
            if (!d->failingSince.isValid())
                d->failingSince.start();
            if (linkDropped) {
                d->reconnectionTries = 1;
                d->reconnectionTimer->start(firstReconnectDelayMs
                                            + QRandomGenerator::global()->bounded(refusedRetrySpreadMs + 1));
            } else {
                ++d->reconnectionTries;
                d->reconnectionTimer->start(reconnectDelay(error));
            }
        }
        d->attemptFailed = true;
    }
    emit this->error(error, nodeRecv);
}
