// The protocol half of KXmppOutgoingClient: stream header, STARTTLS, SASL,
// binding, session, stream errors and the dispatch of stanzas.

#include "kxmpp/kxmppoutgoingclient.h"

#include "kxmpp/kxmppbindiq.h"
#include "kxmpp/kxmppoutgoingclient_p.h"
#include "kxmpp/kxmpppingiq.h"
#include "kxmpp/kxmppsaslclient.h"
#include "kxmpp/kxmppsaslelements.h"
#include "kxmpp/kxmppsessioniq.h"
#include "kxmpp/kxmppstanzanamespaces.h"
#include "kxmpp/kxmppstreamfeatures.h"
#include "kxmpp/kxmpputils.h"

#include <QRegularExpression>
#include <QSslSocket>
#include <QTimer>

namespace {

const char mechanismToken[] = "DRUV-DESKTOP";
const char mechanismPassword[] = "DRUV-DESKTOP-SIGNATURE-PWD";

int modeNumber(KXmppStreamFeatures::Mode mode)
{
    return int(mode);
}

} // namespace

void KXmppOutgoingClient::handleStart()
{
    d->parser.reset();
    // Only the server, once it knows who we are, sends the roster, which
    // may be far larger than any other element.
    // The senders are those the roster extension takes a roster from.
    if (d->isAuthenticated)
        d->parser.allowRosters(
            [this](const QString &from) { return from.isEmpty() || KXmppUtils::sameJid(from, d->config.jidBare()); });
    ++d->streamGeneration;
    d->streamId.clear();
    d->streamFrom.clear();
    d->streamVersion.clear();
    if (d->saslClient) {
        d->config.setServerParameters(d->saslClient->serverParameters());
        delete d->saslClient;
        d->saslClient = nullptr;
    }
    d->bindId.clear();
    d->sessionIqId.clear();
    d->sessionAvailable = false;
    d->sessionStarted = false;
    d->featuresExpected = false;
    d->tlsRequested = false;
    sendData("<?xml version='1.0'?><stream:stream to='" + d->config.domain().toUtf8()
             + "' xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>");
}

void KXmppOutgoingClient::handleStream(const QDomElement &streamElement)
{
    if (d->streamId.isEmpty())
        d->streamId = streamElement.attribute(QStringLiteral("id"));
    if (d->streamFrom.isEmpty())
        d->streamFrom = streamElement.attribute(QStringLiteral("from"));
    if (d->streamVersion.isEmpty())
        d->streamVersion = streamElement.attribute(QStringLiteral("version"));
    d->featuresExpected = true;
}

bool KXmppOutgoingClient::isFromServer(const QString &from) const
{
    return from.isEmpty() || KXmppUtils::sameJid(from, d->config.domain())
        || KXmppUtils::sameJid(from, d->config.jidBare()) || KXmppUtils::sameJid(from, d->config.jid());
}

bool KXmppOutgoingClient::acceptsBeforeAuthentication(const QDomElement &element) const
{
    const QString ns = element.namespaceURI();
    if (ns == QLatin1String(ns_stream))
        return element.tagName() == QLatin1String("features") || element.tagName() == QLatin1String("error");
    return ns == QLatin1String(ns_tls) || ns == QLatin1String(ns_sasl);
}

void KXmppOutgoingClient::handleStanza(const QDomElement &element)
{
    d->timeoutTimer->stop();

    // A TLS session whose certificate failed the checks carries nothing to
    // act on: its peer could otherwise go on negotiating, and be sent the
    // sign-in, over it.
    if (d->socket->isEncrypted() && !d->certificateAccepted) {
        if (!element.isNull())
            warning(QStringLiteral("Dropping '%1' received over a rejected TLS session").arg(element.tagName()));
        return;
    }

    // Before the server is known to be the server (TLS) and knows who we are
    // (SASL), a stanza could have been injected by anyone on the path.
    const bool trusted = d->isAuthenticated
        && (d->socket->isEncrypted() || d->config.streamSecurityMode() == KXmppConfiguration::TlsDisabled);
    if (!trusted && (element.isNull() || !acceptsBeforeAuthentication(element))) {
        if (!element.isNull())
            warning(QStringLiteral("Dropping '%1' received before authentication").arg(element.tagName()));
        return;
    }

    // Features are the server's first word on a new stream (RFC 6120
    // 4.3.2); later ones could only make it negotiate again.
    const bool firstAfterHeader = d->featuresExpected;
    if (!element.isNull())
        d->featuresExpected = false;

    bool handled = false;
    emit elementReceived(element, handled);
    if (handled || element.isNull())
        return;

    const QString ns = element.namespaceURI();
    const QString tag = element.tagName();
    if (KXmppStreamFeatures::isStreamFeatures(element)) {
        if (firstAfterHeader)
            handleFeatures(element);
        else
            warning(QStringLiteral("Ignoring stream features that do not follow a stream header"));
    } else if (ns == QLatin1String(ns_stream) && tag == QLatin1String("error")) {
        handleStreamError(element);
    } else if (ns == QLatin1String(ns_tls)) {
        if (tag == QLatin1String("proceed") && d->tlsRequested && !d->socket->isEncrypted()) {
            debug(QStringLiteral("Starting encryption"));
            d->tlsRequested = false;
            // Whatever came after "proceed" was sent in plain text, where
            // anyone on the path could have put it: it is dropped unread,
            // and the TLS stream starts a new parse.
            d->parser.reset();
            ++d->streamGeneration;
            d->socket->startClientEncryption();
            _connectionTimerRestart();
        }
    } else if (ns == QLatin1String(ns_sasl)) {
        handleSasl(element);
    } else if (ns == QLatin1String(ns_client)) {
        if (tag == QLatin1String("iq")) {
            handleIq(element);
        } else if (tag == QLatin1String("presence")) {
            KXmppPresence presence;
            presence.parse(element);
            emit presenceReceived(presence);
        } else if (tag == QLatin1String("message")) {
            KXmppMessage message;
            message.parse(element);
            emit messageReceived(message);
        }
    }
}

void KXmppOutgoingClient::handleFeatures(const QDomElement &element)
{
    KXmppStreamFeatures features;
    features.parse(element);
    const bool encrypted = d->socket->isEncrypted();
    info(QStringLiteral("socket isEncrypted:%1").arg(encrypted ? 1 : 0));

    if (!encrypted) {
        const KXmppConfiguration::StreamSecurityMode local = d->config.streamSecurityMode();
        const KXmppStreamFeatures::Mode remote = features.tlsMode();
        info(QStringLiteral("socket local security mode:%1 and remote:%2").arg(int(local)).arg(modeNumber(remote)));
        const bool tlsSupported = QSslSocket::supportsSsl();
        if (!tlsSupported
            && (local == KXmppConfiguration::TlsRequired || remote == KXmppStreamFeatures::Required)) {
            warning(QStringLiteral("Disconnecting as TLS is required, but SSL support is not available"));
            disconnectFromHost();
            return;
        }
        if (local == KXmppConfiguration::TlsRequired && remote == KXmppStreamFeatures::Disabled) {
            warning(QStringLiteral("Disconnecting as TLS is required, but not supported by the server"));
            disconnectFromHost();
            return;
        }
        if (tlsSupported && local != KXmppConfiguration::TlsDisabled && remote != KXmppStreamFeatures::Disabled) {
            d->tlsRequested = true;
            sendData("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
            _connectionTimerRestart();
            return;
        }
        // Nothing but negotiation is taken before an authenticated TLS
        // stream, so signing in here would only hand the sign-in to whoever
        // stripped TLS, and then wait for the time-out.
        if (local != KXmppConfiguration::TlsDisabled) {
            warning(QStringLiteral("Disconnecting as the server offers no TLS and TLS is not disabled"));
            disconnectFromHost();
            return;
        }
    }

    const bool nonSaslAvailable = features.nonSaslAuthMode() != KXmppStreamFeatures::Disabled;
    const bool saslAvailable = !features.authMechanisms().isEmpty();
    // An authenticated stream never signs in again, whatever it offers.
    if (saslAvailable && d->config.useSASLAuthentication() && !d->isAuthenticated) {
        startSasl(features.authMechanisms());
        return;
    }
    if (nonSaslAvailable && d->config.useNonSASLAuthentication()) {
        warning(QStringLiteral("nonSaslAvailable and configuration useNonSASLAuthentication"));
        disconnectFromHost();
        return;
    }

    d->sessionAvailable = features.sessionMode() != KXmppStreamFeatures::Disabled;
    if (features.bindMode() != KXmppStreamFeatures::Disabled) {
        KXmppBindIq bind(KXmppIq::Set);
        bind.setResource(d->config.resource());
        d->bindId = bind.id();
        sendPacket(bind);
        _connectionTimerRestart();
    } else if (d->sessionAvailable) {
        requestSession();
    } else {
        sessionEstablished();
    }
}

void KXmppOutgoingClient::startSasl(const QStringList &offered)
{
    const QStringList available = KXmppSaslClient::availableMechanisms();
    QStringList common;
    for (const QString &mechanism : offered) {
        if (available.contains(mechanism))
            common.append(mechanism);
    }
    if (common.isEmpty()) {
        warning(QStringLiteral("No supported SASL Authentication mechanism available"));
        disconnectFromHost();
        return;
    }
    const QString wanted = d->config.saslAuthMechanism();
    if (!common.contains(wanted)) {
        warning(QStringLiteral("No SASL Authentication mechanism available"));
        disconnectFromHost();
        return;
    }
    d->saslClient = KXmppSaslClient::create(wanted, this);
    if (!d->saslClient) {
        warning(QStringLiteral("SASL mechanism negotiation failed"));
        disconnectFromHost();
        return;
    }
    info(QStringLiteral("SASL mechanism '%1' selected").arg(d->saslClient->mechanism()));
    d->saslClient->setHost(d->config.domain());
    d->saslClient->setServiceType(QStringLiteral("xmpp"));

    const QString name = d->saslClient->mechanism();
    if (name != QLatin1String(mechanismToken) && name != QLatin1String(mechanismPassword)) {
        warning(QStringLiteral("SASL mechanism client failed"));
        disconnectFromHost();
        return;
    }
    d->saslClient->setUsername(d->config.user());
    d->saslClient->setPassword(d->config.password());
    d->saslClient->setPlatform(d->config.platform());
    d->saslClient->setAppVersion(d->config.appVersion());
    d->saslClient->setServerPublicKey(d->config.serverPublicKey());
    d->saslClient->setServerParameters(d->config.serverParameters());
    if (name == QLatin1String(mechanismToken)) {
        d->saslClient->setSessionId(d->config.sessionId());
    } else {
        d->saslClient->setResource(d->config.resource());
        d->saslClient->setUseAlias(d->config.useAlias());
    }

    QByteArray response;
    if (!d->saslClient->respond(QByteArray(), response)) {
        warning(QStringLiteral("SASL initial response failed"));
        disconnectFromHost();
        return;
    }
    sendPacket(KXmppSaslAuth(name, response));
    _connectionTimerRestart();
}

void KXmppOutgoingClient::handleSasl(const QDomElement &element)
{
    if (!d->saslClient) {
        warning(QStringLiteral("SASL stanza received, but no mechanism selected"));
        return;
    }
    const QString tag = element.tagName();
    if (tag == QLatin1String("success") && !d->saslClient->isComplete()) {
        // The server never had the answer that proves the password and
        // carries the session's new token, so a session now would run on no
        // proof at all and on the token of an earlier sign-in.
        d->xmppStreamError = KXmppStanza::Error::UndefinedCondition;
        warning(QStringLiteral("SASL success before the mechanism's answer was sent"));
        emit error(KXmppClient::XmppStreamError, element);
        disconnectFromHost();
    } else if (tag == QLatin1String("success")) {
        debug(QStringLiteral("Authenticated"));
        d->isAuthenticated = true;
        handleStart();
        _connectionTimerRestart();
    } else if (tag == QLatin1String("challenge")) {
        KXmppSaslChallenge challenge;
        challenge.parse(element);
        QByteArray response;
        if (d->saslClient->respond(challenge.value(), response)) {
            sendPacket(KXmppSaslResponse(response));
            _connectionTimerRestart();
        } else {
            warning(QStringLiteral("Could not respond to SASL challenge"));
            disconnectFromHost();
            emit saslLoginFailed(response);
        }
    } else if (tag == QLatin1String("failure")) {
        KXmppSaslFailure failure;
        failure.parse(element);
        const QString condition = failure.condition();
        d->xmppStreamError = (condition == QLatin1String("not-authorized") || condition == QLatin1String("bad-auth"))
            ? KXmppStanza::Error::NotAuthorized
            : KXmppStanza::Error::UndefinedCondition;
        emit error(KXmppClient::XmppStreamError, element);
        warning(QStringLiteral("Authentication failure"));
        disconnectFromHost();
    }
}

void KXmppOutgoingClient::handleStreamError(const QDomElement &element)
{
    d->streamErrorCondition.clear();
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.namespaceURI() == QLatin1String(ns_stream_errors) && child.tagName() != QLatin1String("text")) {
            d->streamErrorCondition = child.tagName();
            break;
        }
    }
    const QDomElement redirect = KXmppUtils::childElement(element, QStringLiteral("see-other-host"), ns_stream_errors);
    if (!redirect.isNull()) {
        static const QRegularExpression target(QStringLiteral("^([^:]+)(:[0-9]+)?$"));
        const QRegularExpressionMatch match = target.match(redirect.text());
        // A redirect is an order to connect elsewhere: only a server that
        // proved its identity over TLS may give it, and only a few times.
        const bool trusted = d->socket->isEncrypted() && d->certificateAccepted;
        if (match.hasMatch() && trusted && d->redirects < maxRedirects) {
            const QString port = match.captured(2).mid(1);
            d->redirectHost = match.captured(1);
            d->redirectPort = port.isEmpty() ? 5222 : port.toUShort();
            ++d->redirects;
            hangUp();
            return;
        }
        warning(QStringLiteral("Ignoring see-other-host '%1' (untrusted stream, malformed or too many redirects)")
                    .arg(redirect.text()));
    }
    // Until the sign-in the server does not know the account, so a conflict
    // cannot mean it signed in elsewhere; before TLS it may not even come
    // from the server, and taken as such would sign the user out for good
    // with a notice of the sender's wording.
    if (d->streamErrorCondition == QLatin1String("conflict") && d->isAuthenticated) {
        d->xmppStreamError = KXmppStanza::Error::Conflict;
        info(QStringLiteral("kicked by cellphone"));
    } else if (d->streamErrorCondition == QLatin1String("not-authorized")) {
        d->xmppStreamError = KXmppStanza::Error::NotAuthorized;
    } else {
        d->xmppStreamError = KXmppStanza::Error::UndefinedCondition;
    }
    // A stream error is unrecoverable (RFC 6120 4.9.1.1): nothing after it
    // is delivered, and the stream is closed before the client decides on
    // a reconnect, so that no new connection overlaps the old one.
    hangUp();
    emit error(KXmppClient::XmppStreamError, element);
}

void KXmppOutgoingClient::handleIq(const QDomElement &element)
{
    const QString id = element.attribute(QStringLiteral("id"));
    const QString type = element.attribute(QStringLiteral("type"));
    if (type.isEmpty())
        warning(QStringLiteral("KXmppStream: iq type can't be empty"));

    const bool isAnswer = type == QLatin1String("result") || type == QLatin1String("error");
    // Only the server answers what was asked of the server (RFC 6120
    // 8.1.2.1); an answer from another account with a guessed id is not one.
    const bool fromServer = isFromServer(element.attribute(QStringLiteral("from")));
    const bool answersSession = fromServer && !d->sessionIqId.isEmpty() && id == d->sessionIqId;
    const bool answersBind = fromServer && !d->bindId.isEmpty() && id == d->bindId;
    if ((answersSession || answersBind) && type == QLatin1String("error")) {
        // A refused bind or session is a failed sign-in, not one that
        // succeeded or that merely timed out.
        KXmppIq answer;
        answer.parse(element);
        const KXmppStanza::Error::Condition condition = answer.error().condition();
        d->xmppStreamError = condition == KXmppStanza::Error::NoCondition ? KXmppStanza::Error::UndefinedCondition
                                                                           : condition;
        d->sessionIqId.clear();
        d->bindId.clear();
        warning(answersBind ? QStringLiteral("Resource binding refused") : QStringLiteral("Session refused"));
        emit error(KXmppClient::XmppStreamError, element);
        disconnectFromHost();
        return;
    }
    if (answersSession) {
        if (type == QLatin1String("result")) {
            d->sessionIqId.clear();
            sessionEstablished();
        }
        return;
    }
    if (answersBind && KXmppBindIq::isBindIq(element)) {
        if (type != QLatin1String("result"))
            return;
        d->bindId.clear();
        KXmppBindIq bind;
        bind.parse(element);
        if (!bind.jid().isEmpty()) {
            static const QRegularExpression ownJid(QStringLiteral("^(u[^@/]+)@([^@/]+)/(.+)$"));
            const QRegularExpressionMatch match = ownJid.match(bind.jid());
            if (match.hasMatch()) {
                d->config.setUser(match.captured(1));
                d->config.setDomain(match.captured(2));
                d->config.setResource(match.captured(3));
            } else {
                warning(QStringLiteral("KXmppOutgoingClient ") + bind.jid());
            }
        }
        if (d->sessionAvailable)
            requestSession();
        else
            sessionEstablished();
        return;
    }

    if (KXmppPingIq::isPingIq(element)) {
        KXmppIq pong(KXmppIq::Result);
        pong.setId(id);
        pong.setTo(element.attribute(QStringLiteral("from")));
        sendPacket(pong);
        return;
    }

    KXmppIq iq;
    iq.parse(element);
    if (!isAnswer) {
        KXmppIq refusal(KXmppIq::Error);
        refusal.setId(iq.id());
        refusal.setTo(iq.from());
        refusal.setError(KXmppStanza::Error(KXmppStanza::Error::Cancel, KXmppStanza::Error::FeatureNotImplemented));
        sendPacket(refusal);
        return;
    }
    emit iqReceived(iq);
}

void KXmppOutgoingClient::requestSession()
{
    KXmppSessionIq session(KXmppIq::Set);
    session.setTo(d->config.domain());
    d->sessionIqId = session.id();
    sendPacket(session);
    _connectionTimerRestart();
}

void KXmppOutgoingClient::sessionEstablished()
{
    d->sessionStarted = true;
    emit connected();
}
