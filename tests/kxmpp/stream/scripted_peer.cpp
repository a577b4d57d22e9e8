/*
 * Plays the server side of one XMPP connection as the public script tells it to. Bytes read from
 * the client go through the stream parser; headers are answered with features that depend on
 * encryption and authentication, and elements go to handle(), which moves the negotiation on until
 * sessionUp is set. From then on elements are passed to onElement. Most answers go through
 * write(), which either writes at once or queues chunks for the timer. The script is read at each
 * step, so it has to be set before the step it should affect.
 */
#include "scripted_peer.h"

#include "test_certificate.h"

#include <QFile>

namespace {

const QByteArray serverHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "id='scripted' from='localhost' version='1.0'>";

// The answer repeats the request's id, by which the client matches it. With an error condition the
// payload is left out.
QByteArray iqAnswer(const QDomElement &request, const QString &errorCondition, const QByteArray &payload)
{
    const QByteArray id = request.attribute(QStringLiteral("id")).toUtf8();
    if (!errorCondition.isEmpty())
        return "<iq type='error' id='" + id + "'><error type='cancel'><" + errorCondition.toUtf8()
            + " xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>";
    return "<iq type='result' id='" + id + "'>" + payload + "</iq>";
}

} // namespace

ScriptedPeer::ScriptedPeer()
{
    m_chunkTimer.setInterval(1);
    connect(&m_chunkTimer, &QTimer::timeout, this, &ScriptedPeer::sendNextChunk);
}

ScriptedPeer::~ScriptedPeer()
{
    if (m_socket)
        m_socket->abort();
}

bool ScriptedPeer::start()
{
    QString error;
    // The temporary folder holds the files peer.crt and peer.key made here; both are read back
    // below into the members that later connections use.
    if (!m_dir.isValid() || !makeLocalhostCertificate(m_dir.path(), QStringLiteral("peer"), &error))
        return false;
    QFile certificate(m_dir.filePath(QStringLiteral("peer.crt")));
    QFile key(m_dir.filePath(QStringLiteral("peer.key")));
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    m_certificate = QSslCertificate(&certificate);
    m_key = QSslKey(&key, QSsl::Rsa);
    return listen(QHostAddress::LocalHost, 0);
}

void ScriptedPeer::incomingConnection(qintptr descriptor)
{
    // The old client is cut off and its waiting chunks are dropped first, so that none of them can
    // reach the new connection.
    if (m_socket)
        m_socket->abort();
    m_chunks.clear();
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Certificate and key are chosen together, because a handshake needs the key that belongs to
    // the certificate shown first. extraChain is added in either case.
    const bool ownIdentity = script.certificate.isNull();
    socket->setLocalCertificateChain(QList<QSslCertificate>{ownIdentity ? m_certificate : script.certificate}
                                     + script.extraChain);
    socket->setPrivateKey(ownIdentity ? m_key : script.key);
    m_socket = socket;
    // The state of one connection starts afresh here, while script, onElement and the connections
    // counter carry over, so a reconnecting client meets the same script.
    m_parser.reset();
    m_authenticated = false;
    sessionUp = false;
    received.clear();
    ++connections;
    connect(socket, &QSslSocket::readyRead, this, &ScriptedPeer::readClient);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    if (script.directTls)
        socket->startServerEncryption();
}

bool ScriptedPeer::clientConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ScriptedPeer::write(const QByteArray &bytes)
{
    if (!m_socket)
        return;
    // Even with chunkSize 0 the bytes join the queue while chunks are waiting; written directly,
    // they would overtake them.
    if (script.chunkSize <= 0 && m_chunks.isEmpty()) {
        m_socket->write(bytes);
        return;
    }
    QList<int> cuts;
    // With chunkSize 11, 30 bytes are cut at 11 and 22 into chunks of 11, 11 and 8. The test for a
    // positive size keeps the loop from running for ever on a step of 0.
    for (int at = script.chunkSize; script.chunkSize > 0 && at < bytes.size(); at += script.chunkSize)
        cuts.append(at);
    sendSplit(bytes, cuts);
}

void ScriptedPeer::send(const QByteArray &bytes)
{
    write(bytes);
}

// The cuts must be ascending offsets into bytes. Ten bytes with cuts 1 and 9 give chunks of 1, 8
// and 1 bytes; no cuts give one chunk.
void ScriptedPeer::sendSplit(const QByteArray &bytes, const QList<int> &cuts)
{
    int from = 0;
    QList<int> ends = cuts;
    ends.append(bytes.size());
    for (int end : qAsConst(ends)) {
        m_chunks.append(bytes.mid(from, end - from));
        from = end;
    }
    m_chunkTimer.start();
}

void ScriptedPeer::sendNextChunk()
{
    // The timer runs one tick past the last chunk and is stopped here, or when the socket has
    // gone.
    if (m_chunks.isEmpty() || !m_socket) {
        m_chunks.clear();
        m_chunkTimer.stop();
        return;
    }
    m_socket->write(m_chunks.takeFirst());
    m_socket->flush();
}

void ScriptedPeer::dropConnection()
{
    if (m_socket)
        m_socket->abort();
}

void ScriptedPeer::readClient()
{
    // A signal from a connection that has been replaced is ignored, so its bytes cannot reach the
    // new connection's parser.
    QPointer<QSslSocket> socket = qobject_cast<QSslSocket *>(sender());
    if (!socket || socket != m_socket)
        return;
    QVector<KXmppStreamParser::Item> items;
    // Items completed before malformed input are still handled; the connection is aborted after
    // the loop.
    const bool ok = m_parser.feed(socket->readAll(), &items);
    for (const KXmppStreamParser::Item &item : qAsConst(items)) {
        // Handling an item can run test code through onElement or a signal, which may end this
        // connection, so the socket is checked again for each item.
        if (socket != m_socket)
            return;
        // This happens several times per connection: the client opens a new stream after the TLS
        // handshake and again after SASL succeeds.
        if (item.kind == KXmppStreamParser::Item::Header) {
            if (script.stallAt == HeaderStep)
                continue;
            write(serverHeader);
            if (!script.headerAnswer.isEmpty())
                write(script.headerAnswer);
            else if (m_socket->isEncrypted() && !m_authenticated && !script.afterTls.isEmpty())
                write(script.afterTls);
            else
                sendFeatures();
        } else if (item.kind == KXmppStreamParser::Item::Element) {
            received.append(item.element);
            handle(item.element);
        } else if (item.kind == KXmppStreamParser::Item::StreamEnd && script.answerClose) {
            // Written straight to the socket, past the chunk queue, because the connection closes
            // right after it.
            m_socket->write("</stream:stream>");
            m_socket->disconnectFromHost();
            return;
        }
    }
    if (!ok && m_socket)
        m_socket->abort();
}

// What is offered follows the state: STARTTLS on a plain connection if the script allows it, then
// the SASL mechanisms, then bind and session once authenticated.
void ScriptedPeer::sendFeatures()
{
    QByteArray features = "<stream:features>";
    if (!m_socket->isEncrypted() && script.offerTls) {
        features += "<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>";
    } else if (!m_authenticated) {
        features += "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>";
        for (const QString &mechanism : qAsConst(script.mechanisms))
            features += "<mechanism>" + mechanism.toUtf8() + "</mechanism>";
        features += "</mechanisms>";
    } else {
        if (script.offerBind)
            features += "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>";
        if (script.offerSession)
            features += "<session xmlns='urn:ietf:params:xml:ns:xmpp-session'/>";
        // With neither bind nor session offered the client has nothing left to request, so the
        // session counts as up with these features.
        if (!script.offerBind && !script.offerSession) {
            sessionUp = true;
            emit sessionEstablished();
        }
    }
    write(features + script.extraFeatures + "</stream:features>");
    if (!m_socket->isEncrypted() && !script.beforeTls.isEmpty())
        write(script.beforeTls);
}

void ScriptedPeer::handle(const QDomElement &element)
{
    const QString tag = element.tagName();
    // Checked first, so that once the session is up even an iq with a bind child goes to the test
    // and not back into the negotiation.
    if (sessionUp) {
        if (onElement)
            onElement(element);
        return;
    }
    if (tag == QLatin1String("starttls")) {
        if (script.stallAt == TlsStep)
            return;
        // Written directly and flushed before the handshake starts: in the chunk queue it could
        // leave too late, and the client begins TLS only after reading it. The parser is reset
        // because a new stream follows inside TLS.
        m_socket->write("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>" + script.afterProceed);
        m_socket->flush();
        m_parser.reset();
        m_socket->startServerEncryption();
    } else if (tag == QLatin1String("auth")) {
        if (script.successOnAuth) {
            write("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
            // From here on the next header is answered with bind and session instead of
            // mechanisms.
            m_authenticated = true;
            m_parser.reset();
        } else if (script.stallAt != ChallengeStep)
            write("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                  + QByteArray("realm=\"localhost\",nonce=\"scripted-nonce\",qop=\"auth\",charset=utf-8").toBase64()
                  + "</challenge>");
    } else if (tag == QLatin1String("response")) {
        if (!script.refusalChallenge.isEmpty()) {
            write("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" + script.refusalChallenge.toBase64()
                  + "</challenge>");
        } else if (script.stallAt != SuccessStep) {
            write("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
            m_authenticated = true;
            m_parser.reset();
        }
    } else if (tag == QLatin1String("iq") && !element.firstChildElement(QStringLiteral("bind")).isNull()) {
        if (script.stallAt == BindStep)
            return;
        // Sent ahead of the real answer and with the same id, so only the sender's address tells
        // the two apart.
        if (!script.forgedBindErrorFrom.isEmpty())
            write("<iq type='error' from='" + script.forgedBindErrorFrom.toUtf8() + "' id='"
                  + element.attribute(QStringLiteral("id")).toUtf8()
                  + "'><error type='cancel'><not-allowed xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
        write(iqAnswer(element, script.bindError,
                       "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>" + script.boundJid.toUtf8()
                           + "</jid></bind>"));
        // If a session is offered too, the session is up only after the client's session request
        // has been answered.
        if (script.bindError.isEmpty() && !script.offerSession) {
            sessionUp = true;
            emit sessionEstablished();
        }
    } else if (tag == QLatin1String("iq") && !element.firstChildElement(QStringLiteral("session")).isNull()) {
        if (script.stallAt == SessionStep)
            return;
        write(iqAnswer(element, script.sessionError, QByteArray()));
        if (script.sessionError.isEmpty()) {
            sessionUp = true;
            emit sessionEstablished();
        }
    }
}
