#include "kxmpp/kxmppoutgoingclient.h"

#include "kxmpp/kxmppoutgoingclient_p.h"
#include "kxmpp/kxmpppingiq.h"
#include "kxmpp/kxmppsaslclient.h"
#include "kxmpp/kxmpptrafficmask.h"

#include <QDnsLookup>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QXmlStreamWriter>

namespace {

const QByteArray streamEnd = "</stream:stream>";

// Errors saying that the presented chain does not end at a trusted
// certificate, as opposed to name, date or usage problems.
bool isTrustError(QSslError::SslError error)
{
    switch (error) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::UnableToDecryptCertificateSignature:
    case QSslError::CertificateSignatureFailed:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::InvalidCaCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
        return true;
    default:
        return false;
    }
}

} // namespace

KXmppOutgoingClient::KXmppOutgoingClient(QObject *parent)
    : KXmppLoggable(parent)
    , d(new KXmppOutgoingClientPrivate)
{
    d->socket = new QSslSocket(this);
    connect(d->socket, &QSslSocket::connected, this, &KXmppOutgoingClient::_q_socketConnected);
    connect(d->socket, &QSslSocket::disconnected, this, &KXmppOutgoingClient::_q_socketDisconnected);
    connect(d->socket, &QSslSocket::readyRead, this, &KXmppOutgoingClient::_q_socketReadyRead);
    connect(d->socket, &QAbstractSocket::errorOccurred, this, &KXmppOutgoingClient::_q_socketError);
    connect(d->socket, &QSslSocket::encrypted, this, &KXmppOutgoingClient::_q_socketEncrypted);
    connect(d->socket, &QSslSocket::peerVerifyError, this, &KXmppOutgoingClient::_q_socketPeerVerifyErrors);
    connect(d->socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
            &KXmppOutgoingClient::_q_socketSslErrors);

    d->dns = new QDnsLookup(this);
    connect(d->dns, &QDnsLookup::finished, this, &KXmppOutgoingClient::_q_dnsLookupFinished);

    d->pingTimer = new QTimer(this);
    connect(d->pingTimer, &QTimer::timeout, this, &KXmppOutgoingClient::pingSend);
    d->timeoutTimer = new QTimer(this);
    d->timeoutTimer->setSingleShot(true);
    connect(d->timeoutTimer, &QTimer::timeout, this, &KXmppOutgoingClient::pingTimeout);
    connect(this, &KXmppOutgoingClient::connected, this, &KXmppOutgoingClient::pingStart);
    connect(this, &KXmppOutgoingClient::disconnected, this, &KXmppOutgoingClient::pingStop);

    d->closeTimer = new QTimer(this);
    d->closeTimer->setSingleShot(true);
    d->closeTimer->setInterval(closeTimeoutMs);
    connect(d->closeTimer, &QTimer::timeout, this, &KXmppOutgoingClient::closeTimeout);

    d->connectionTimer = new QTimer(this);
    d->connectionTimer->setSingleShot(true);
    d->connectionTimer->setInterval(connectionTimeoutMs);
    connect(d->connectionTimer, &QTimer::timeout, this, &KXmppOutgoingClient::_connectionTimeout);
    connect(this, &KXmppOutgoingClient::connected, this, &KXmppOutgoingClient::_connectionTimerStop);
    connect(this, &KXmppOutgoingClient::disconnected, this, &KXmppOutgoingClient::_connectionTimerStop);
}

KXmppOutgoingClient::~KXmppOutgoingClient()
{
    // The socket is a Qt child and would report its closing to a half-destroyed object.
    d->socket->disconnect(this);
    delete d;
}

KXmppConfiguration &KXmppOutgoingClient::configuration()
{
    return d->config;
}

QSslSocket *KXmppOutgoingClient::socket() const
{
    return d->socket;
}

void KXmppOutgoingClient::connectToHost()
{
    // An older lookup still running would later connect somewhere else.
    stopLookup();
    d->redirects = 0;
    d->streamErrorCondition.clear();
    d->refusalRepeats = false;
    d->connectionRefused = false;
    d->endedByServer = false;
    if (!d->config.host().isEmpty() && d->config.port() != 0) {
        connectToAddress(d->config.host(), quint16(d->config.port()));
        return;
    }
    debug(QStringLiteral("Looking up server for domain %1").arg(d->config.domain()));
    d->dns->setName(QStringLiteral("_xmpp-client._tcp.") + d->config.domain());
    d->dns->setType(QDnsLookup::SRV);
    d->dns->lookup();
    _connectionTimerRestart();
}

void KXmppOutgoingClient::stopLookup()
{
    if (!d->dns->isFinished())
        d->dns->abort();
}

void KXmppOutgoingClient::_q_dnsLookupFinished()
{
    if (d->dns->error() == QDnsLookup::OperationCancelledError)
        return;
    const QList<QDnsServiceRecord> records = d->dns->serviceRecords();
    // A lone record pointing at "." says the domain decidedly offers no
    // service (RFC 2782); connecting to the domain instead would be a guess
    // against the domain's own word.
    if (d->dns->error() == QDnsLookup::NoError && records.size() == 1
        && (records.first().target().isEmpty() || records.first().target() == QLatin1String("."))) {
        warning(QStringLiteral("Domain %1 offers no XMPP service").arg(d->config.domain()));
        _connectionTimerStop();
        emit error(KXmppClient::SocketError, QDomElement());
        return;
    }
    if (d->dns->error() == QDnsLookup::NoError && !records.isEmpty()) {
        connectToAddress(records.first().target(), records.first().port());
        return;
    }
    warning(QStringLiteral("Lookup for domain %1 failed: %2").arg(d->dns->name(), d->dns->errorString()));
    connectToAddress(d->config.domain(), quint16(d->config.port()));
}

void KXmppOutgoingClient::connectToAddress(const QString &host, quint16 port)
{
    info(QStringLiteral("Connecting to XMPP server %1:%2").arg(host).arg(port));
    if (d->socket->state() != QAbstractSocket::UnconnectedState) {
        // A close still in progress (after a ping time-out, or a sign-in right
        // after a sign-out) must not swallow the new connection.
        warning(QStringLiteral("Attempting to Connecting while socket is in progress. drop this"));
        d->abortingForReconnect = true;
        d->socket->abort();
        d->abortingForReconnect = false;
    }
    resetClosing();

    QSslConfiguration tls = d->socket->sslConfiguration();
    // Pinned certificates are the only trust anchors when set: a chain that
    // verifies then ends at one of them.
    if (!d->config.pinnedCertificates().isEmpty())
        tls.setCaCertificates(d->config.pinnedCertificates());
    else if (!d->config.caCertificates().isEmpty())
        tls.setCaCertificates(d->config.caCertificates());
    d->socket->setSslConfiguration(tls);
    d->socket->setProxy(d->config.networkProxy());
    d->socket->setPeerVerifyName(d->config.domain());
    d->certificateAccepted = false;
    d->chainUntrusted = false;

    _connectionTimerRestart();
    if (d->config.streamSecurityMode() != KXmppConfiguration::LegacySsl) {
        d->socket->connectToHost(host, port);
    } else if (QSslSocket::supportsSsl()) {
        d->socket->connectToHostEncrypted(host, port);
    } else {
        warning(QStringLiteral("Not connecting as legacy SSL was requested, but SSL support is not available"));
    }
}

void KXmppOutgoingClient::disconnectFromHost()
{
    // A lookup that answered after a sign-out would sign the account back in.
    stopLookup();
    if (d->socket->state() == QAbstractSocket::ConnectedState)
        closeStream(QByteArray(), false);
    else
        d->socket->disconnectFromHost();
    _connectionTimerStop();
}

void KXmppOutgoingClient::closeStream(const QByteArray &extra, bool discardInput)
{
    d->discardingInput = d->discardingInput || discardInput;
    if (d->closing)
        return;
    sendData(extra + streamEnd);
    // Set before the flush: a TLS socket reads what is pending as it writes,
    // and the server's hanging up found then is the end asked for.
    d->closing = true;
    d->socket->flush();
    d->closeTimer->start();
}

bool KXmppOutgoingClient::hangUp()
{
    d->discardingInput = true;
    // Elements of the read in progress belong to the stream that ends here.
    ++d->streamGeneration;
    d->closeTimer->stop();
    const bool unasked = !d->closing;
    if (unasked) {
        // Sent so the server knows nothing more comes; anything written
        // after its closing tag or its stream error would go into a closed
        // stream.
        sendData(streamEnd);
        d->closing = true;
        d->socket->flush();
    }
    d->socket->disconnectFromHost();
    // A TLS socket still has its close alert to write; writing it now lets
    // the socket close, and report it, before the caller goes on.
    if (d->socket->state() == QAbstractSocket::ClosingState)
        d->socket->flush();
    _connectionTimerStop();
    return unasked;
}

void KXmppOutgoingClient::streamClosedByServer()
{
    debug(QStringLiteral("Stream closed by the server"));
    d->endedByServer = true;
    // The connection is lost as surely as if the server had dropped it.
    if (hangUp())
        emit error(KXmppClient::SocketError, QDomElement());
}

void KXmppOutgoingClient::closeTimeout()
{
    warning(QStringLiteral("No closing tag from the server in time; closing the socket"));
    d->socket->abort();
}

void KXmppOutgoingClient::resetClosing()
{
    d->closing = false;
    d->discardingInput = false;
    d->closeTimer->stop();
}

bool KXmppOutgoingClient::sendPacket(const KXmppStanza &stanza)
{
    QByteArray data;
    QXmlStreamWriter writer(&data);
    stanza.toXml(&writer);
    // The writer drops characters that XML cannot carry and stops writing
    // properly after them; what it made is not the stanza that was asked for.
    if (writer.hasError()) {
        warning(QStringLiteral("Not sending a stanza that contains characters XML cannot carry"));
        return false;
    }
    return sendData(data);
}

bool KXmppOutgoingClient::sendData(const QByteArray &data)
{
    if (d->closing) {
        warning(QStringLiteral("Not sending into a closed stream"));
        return false;
    }
    logSent(KXmppTrafficMask::maskedCopy(QString::fromUtf8(data), true));
    if (d->socket->state() != QAbstractSocket::ConnectedState)
        return false;
    return d->socket->write(data) == data.size();
}

bool KXmppOutgoingClient::isConnected() const
{
    return d->socket->state() == QAbstractSocket::ConnectedState && d->sessionStarted && !d->closing;
}

bool KXmppOutgoingClient::isConnecting() const
{
    const QAbstractSocket::SocketState state = d->socket->state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState
        || (state == QAbstractSocket::ConnectedState && !d->sessionStarted && !d->closing);
}

bool KXmppOutgoingClient::isAuthenticated() const
{
    return d->isAuthenticated;
}

KXmppStanza::Error::Condition KXmppOutgoingClient::xmppStreamError() const
{
    return d->xmppStreamError;
}

QString KXmppOutgoingClient::streamErrorCondition() const
{
    return d->streamErrorCondition;
}

bool KXmppOutgoingClient::refusalRepeats() const
{
    return d->refusalRepeats;
}

bool KXmppOutgoingClient::connectionRefused() const
{
    return d->connectionRefused;
}

bool KXmppOutgoingClient::endedByServer() const
{
    return d->endedByServer;
}

const QList<KXmppRosterIq::Item> *KXmppOutgoingClient::streamedRosterItems(const QDomElement &iq) const
{
    if (!d->streamedRosterItems || iq.isNull() || iq != d->streamedRosterElement)
        return nullptr;
    return d->streamedRosterItems.data();
}

void KXmppOutgoingClient::_q_socketConnected()
{
    // Stanzas are small and each one is awaited: held back until the last
    // write is acknowledged, a request sent right after a receipt waited for
    // the server's delayed acknowledgement, 40 ms and more on every link.
    d->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    info(QStringLiteral("Socket connected to %1 %2")
             .arg(d->socket->peerAddress().toString())
             .arg(d->socket->peerPort()));
    // With TLS from the first byte the stream starts once the handshake and
    // the certificate checks are done; a header sent now would go out twice.
    if (d->config.streamSecurityMode() != KXmppConfiguration::LegacySsl)
        handleStart();
    _connectionTimerRestart();
}

void KXmppOutgoingClient::_q_socketEncrypted()
{
    debug(QStringLiteral("Socket encrypted"));
    if (!pinCheckPasses()) {
        // Nothing may cross a session with a server that failed the check,
        // and waiting for the connection timer would only keep it open.
        d->socket->abort();
        _connectionTimerStop();
        emit error(KXmppClient::SocketError, QDomElement());
        return;
    }
    d->certificateAccepted = true;
    handleStart();
    _connectionTimerRestart();
}

bool KXmppOutgoingClient::pinCheckPasses()
{
    info(QStringLiteral("ssl peer cert verify"));
    const QList<QSslCertificate> pins = d->config.pinnedCertificates();
    if (pins.isEmpty())
        return true;
    // The server proved it holds the key of its own certificate; any other
    // pin counts only as the anchor the handshake verified the chain to.
    if (pins.contains(d->socket->peerCertificate()) || !d->chainUntrusted) {
        info(QStringLiteral("ssl peer cert match"));
        return true;
    }
    emit sslErrors({QSslError(QSslError::CertificateUntrusted, d->socket->peerCertificate())});
    return false;
}

void KXmppOutgoingClient::ignorePinnedTrustErrors(const QList<QSslError> &errors)
{
    // A pinned server certificate stands in for the trust anchor, so the
    // errors that only say the chain leads to no trusted authority are
    // answered by the pin. Every other error (name, dates, usage) stays
    // fatal, pins or not.
    const QList<QSslCertificate> pins = d->config.pinnedCertificates();
    if (pins.isEmpty() || !pins.contains(d->socket->peerCertificate())) {
        if (d->config.ignoreSslErrors())
            warning(QStringLiteral("TLS errors are ignored only for pinned certificates"));
        return;
    }
    for (const QSslError &sslError : errors) {
        if (!isTrustError(sslError.error())) {
            warning(QStringLiteral("A pinned certificate does not excuse: %1").arg(sslError.errorString()));
            return;
        }
    }
    d->socket->ignoreSslErrors(errors);
}

void KXmppOutgoingClient::_q_socketError(QAbstractSocket::SocketError error)
{
    // Once our closing tag is out, the server may hang up without its own:
    // that is the end we asked for, and the disconnect that follows says so.
    if (error == QAbstractSocket::RemoteHostClosedError && d->closing) {
        debug(QStringLiteral("The server hung up after our closing tag"));
        return;
    }
    warning(QStringLiteral("Socket error: %1 %2").arg(int(error)).arg(d->socket->errorString()));
    if (error == QAbstractSocket::OperationError)
        return;
    if (error == QAbstractSocket::ConnectionRefusedError)
        d->connectionRefused = true;
    _connectionTimerStop();
    emit this->error(KXmppClient::SocketError, QDomElement());
}

void KXmppOutgoingClient::_q_socketDisconnected()
{
    debug(QStringLiteral("Socket disconnected"));
    d->isAuthenticated = false;
    resetClosing();
    if (!d->abortingForReconnect && !d->redirectHost.isEmpty() && d->redirectPort != 0) {
        const QString host = d->redirectHost;
        const quint16 port = d->redirectPort;
        d->redirectHost.clear();
        d->redirectPort = 0;
        // The socket finishes its own clean-up after this signal; a
        // connection started from here would be torn down with it.
        QMetaObject::invokeMethod(this, [this, host, port] { connectToAddress(host, port); }, Qt::QueuedConnection);
    } else {
        emit disconnected();
    }
    _connectionTimerStop();
}

void KXmppOutgoingClient::_q_socketReadyRead()
{
    // One read of exactly what is waiting: readAll grows its result past that
    // to look for more and shrinks it again, and for a long answer each of
    // the two can copy what was read.
    const QByteArray data = d->socket->read(d->socket->bytesAvailable());
    if (d->discardingInput)
        return;
    logReceived(KXmppTrafficMask::maskedCopy(QString::fromUtf8(data), true));
    QVector<KXmppStreamParser::Item> items;
    const bool ok = d->parser.feed(data, &items);
    const int generation = d->streamGeneration;
    for (const KXmppStreamParser::Item &item : qAsConst(items)) {
        switch (item.kind) {
        case KXmppStreamParser::Item::Header:
            handleStream(item.element);
            break;
        case KXmppStreamParser::Item::Element:
            d->streamedRosterElement = item.rosterItems ? item.element : QDomElement();
            d->streamedRosterItems = item.rosterItems;
            handleStanza(item.element);
            d->streamedRosterElement = QDomElement();
            d->streamedRosterItems.reset();
            break;
        case KXmppStreamParser::Item::KeepAlive:
            handleStanza(QDomElement());
            break;
        case KXmppStreamParser::Item::StreamEnd:
            streamClosedByServer();
            return;
        }
        if (generation != d->streamGeneration || d->discardingInput)
            return;
    }
    if (!ok) {
        d->refusalRepeats = d->parser.failure() == KXmppStreamParser::OversizedRoster;
        failStream(d->parser.errorString(), d->parser.failureCondition(), KXmppStanza::Error::UndefinedCondition);
    }
}

void KXmppOutgoingClient::failStream(const QString &reason, const QString &streamCondition,
                                     KXmppStanza::Error::Condition condition)
{
    if (d->closing) {
        d->discardingInput = true;
        return;
    }
    warning(QStringLiteral("Closing the stream (%1): %2").arg(streamCondition, reason));
    d->xmppStreamError = condition;
    d->streamErrorCondition = streamCondition;
    if (d->socket->state() == QAbstractSocket::ConnectedState)
        closeStream("<stream:error><" + streamCondition.toUtf8()
                        + " xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>",
                    true);
    else
        d->socket->abort();
    _connectionTimerStop();
    emit error(KXmppClient::XmppStreamError, QDomElement());
}

void KXmppOutgoingClient::_q_socketSslErrors(const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &sslError : errors) {
        texts.append(sslError.errorString());
        d->chainUntrusted = d->chainUntrusted || isTrustError(sslError.error());
    }
    info(QStringLiteral("ssl socket error; %1").arg(texts.join(QStringLiteral("; "))));
    warning(QStringLiteral("SSL errors"));
    for (const QString &text : qAsConst(texts))
        warning(text);
    emit sslErrors(errors);
    ignorePinnedTrustErrors(errors);
}

void KXmppOutgoingClient::_q_socketPeerVerifyErrors(const QSslError &error)
{
    d->chainUntrusted = d->chainUntrusted || isTrustError(error.error());
    info(QStringLiteral("ssl peer verify error; %1").arg(error.errorString()));
    warning(QStringLiteral("SSL errors"));
    warning(error.errorString());
    emit sslErrors({error});
}

void KXmppOutgoingClient::pingStart()
{
    if (d->config.keepAliveInterval() > 0) {
        d->pingTimer->setInterval(d->config.keepAliveInterval() * 1000);
        d->pingTimer->start();
    }
}

void KXmppOutgoingClient::pingStop()
{
    d->pingTimer->stop();
    d->timeoutTimer->stop();
}

void KXmppOutgoingClient::pingSend()
{
    KXmppPingIq ping;
    ping.setTo(d->config.domain());
    sendPacket(ping);
    // An unanswered ping keeps its deadline: restarting it with every ping
    // would never time out when pings come as often as the time-out.
    if (d->config.keepAliveTimeout() > 0 && !d->timeoutTimer->isActive()) {
        d->timeoutTimer->setInterval(d->config.keepAliveTimeout() * 1000);
        d->timeoutTimer->start();
    }
}

void KXmppOutgoingClient::pingTimeout()
{
    warning(QStringLiteral("Ping timeout"));
    if (d->socket->state() == QAbstractSocket::ConnectedState) {
        sendData(streamEnd);
        d->socket->flush();
    }
    // Aborted rather than closed gracefully: the reconnect 1000 ms later must
    // find the socket free.
    d->socket->abort();
    _connectionTimerStop();
    emit error(KXmppClient::KeepAliveError, QDomElement());
}

void KXmppOutgoingClient::_connectionTimeout()
{
    warning(QStringLiteral("Xmpp(socket + tls + sasl) connecting timeout"));
    d->socket->abort();
    _q_socketError(QAbstractSocket::SocketTimeoutError);
}

void KXmppOutgoingClient::_connectionTimerRestart()
{
    info(QStringLiteral("Xmpp(socket + tls + sasl) connecting timer restart"));
    d->connectionTimer->start();
}

void KXmppOutgoingClient::_connectionTimerStop()
{
    info(QStringLiteral("Xmpp(socket + tls + sasl) connecting timer stop"));
    d->connectionTimer->stop();
}
