// The stream against a scripted loopback peer: what no stock server does on
// request (split writes, keep-alives, silence, stalls, redirects, refusals,
// injected and malformed data) and the client's reconnect policy.

#include "client_rig.h"
#include "scripted_peer.h"
#include "test_certificate.h"

#include "kxmpp/kxmppoutgoingclient.h"
#include "kxmpp/kxmpprostermanager.h"
#include "kxmpp/kxmppstreamparser.h"
#include "kxmpp/kxmpputils.h"

#include <QDnsLookup>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The peer must have been started, since its port and certificate exist only from then on.
// Automatic reconnection is left as configuration() sets it, and several tests count on it being
// on.
KXmppConfiguration configFor(const ScriptedPeer &peer)
{
    return ClientRig::configuration(peer.port(), QStringLiteral("u1001"), QStringLiteral("pw"), peer.certificate(),
                                    QStringLiteral("res"));
}

// The same, for a test that must see a failure end the attempt.
KXmppConfiguration oneShotConfigFor(const ScriptedPeer &peer)
{
    KXmppConfiguration configuration = configFor(peer);
    configuration.setAutoReconnectionEnabled(false);
    return configuration;
}

// The timer is looked up by its object name, so renaming it in the client makes this return null,
// which the callers do not expect.
QTimer *reconnectTimer(const ClientRig &rig)
{
    return rig.client->findChild<QTimer *>(QStringLiteral("reconnectionTimer"));
}

// Counts the given elements themselves, not their children.
int countTag(const QList<QDomElement> &elements, const QString &tag)
{
    int count = 0;
    for (const QDomElement &element : elements)
        count += element.tagName() == tag ? 1 : 0;
    return count;
}

// Chunks of 2 bytes cut through every longer tag; 11 gives cuts at other places. The negotiation
// includes bind and session, so each kind of answer arrives in pieces.
TEST(Stream, NegotiatesOverWritesSplitIntoTinyChunks)
{
    for (int chunk : {2, 11}) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        peer.script.chunkSize = chunk;
        peer.script.offerSession = true;
        peer.script.boundJid = QStringLiteral("u1001@localhost/bound");
        ClientRig rig;
        ASSERT_TRUE(rig.signIn(configFor(peer))) << chunk;
        // The configuration asked for the resource "res"; the server's choice, "bound", has to
        // replace it.
        EXPECT_EQ(rig.client->configuration().jid(), QStringLiteral("u1001@localhost/bound"));

        // A message cut at awkward places (inside a tag, inside a
        // multi-byte character) arrives whole, once.
        const QByteArray message = "<message from='u1002@localhost/x' type='chat'><body>gr\xc3\xbc\xc3\x9f</body></message>";
        // The message is 75 bytes long and goes out as bytes 0, 1 to 8, 9 to 59, 60, 61 to 72 and
        // 73 to 74. Offsets 1 and 9 fall in the opening tag, 60 and 61 inside the closing body
        // tag, and 73 just before the last two bytes.
        peer.sendSplit(message, {1, 9, 60, 61, 73});
        ASSERT_TRUE(waitUntil([&] { return rig.messages.size() == 1; }));
        EXPECT_EQ(rig.messages.first().body(), QString::fromUtf8("gr\xc3\xbc\xc3\x9f"));
    }
}

// A new resource for the same account is taken over, as the test before shows. Here the bound
// address names "admin" instead of u1001: the sign-in still succeeds, but the configured address
// stays.
TEST(Stream, BoundJidOfAnotherFormKeepsTheConfiguration)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    peer.script.boundJid = QStringLiteral("admin@localhost/elsewhere");
    ClientRig rig;
    ASSERT_TRUE(rig.signIn(configFor(peer)));
    EXPECT_EQ(rig.client->configuration().jid(), QStringLiteral("u1001@localhost/res"));
}

// The peer has no onElement, so it never answers a ping. With an interval and a time-out of one
// second each, the whitespace sent every 300 ms is all that can keep the connection alive in the
// first part.
TEST(Stream, WhitespaceKeepsAliveAndSilenceAfterAPingTimesOut)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    ClientRig rig;
    KXmppConfiguration configuration = configFor(peer);
    configuration.setKeepAliveInterval(1);
    configuration.setKeepAliveTimeout(1);
    ASSERT_TRUE(rig.signIn(configuration));

    QTimer spaces;
    QObject::connect(&spaces, &QTimer::timeout, [&] { peer.send(" \n"); });
    spaces.start(300);
    // Three seconds are longer than interval and time-out together, so a client that ignored
    // whitespace would already have reported an error.
    QTest::qWait(3000);
    EXPECT_TRUE(rig.errors.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return countTag(peer.received, "iq") >= 2; }));  // the pings went out

    // Now nothing arrives at all. One second to the next ping and one more to its time-out fit
    // well within the 4 seconds allowed.
    spaces.stop();
    ASSERT_TRUE(waitUntil([&] { return rig.errors.contains(KXmppClient::KeepAliveError); }, 4000));
    // The delay after a keep-alive time-out is 1000 ms plus a random part of up to 2000 ms.
    EXPECT_GE(reconnectTimer(rig)->interval(), 1000);
    EXPECT_LE(reconnectTimer(rig)->interval(), 3000);
    // The socket was aborted, so the reconnect finds it free and goes out
    // once its timer ends; a loaded machine may take a while past that.
    EXPECT_TRUE(waitUntil([&] { return peer.connections == 2; }, reconnectTimer(rig)->interval() + 3000));
}

// One peer and one client per step, each peer silent at its own step. A client must give up by
// itself at every one of them.
TEST(Stream, EveryStalledStepEndsInASocketTimeout)
{
    const ScriptedPeer::Step steps[] = {ScriptedPeer::HeaderStep, ScriptedPeer::TlsStep,
                                        ScriptedPeer::ChallengeStep, ScriptedPeer::SuccessStep,
                                        ScriptedPeer::BindStep, ScriptedPeer::SessionStep};
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    std::vector<std::unique_ptr<ClientRig>> rigs;
    for (ScriptedPeer::Step step : steps) {
        peers.emplace_back(new ScriptedPeer);
        ASSERT_TRUE(peers.back()->start());
        peers.back()->script.stallAt = step;
        // Without an offered session the client would never reach the session step, and that peer
        // could not stall there.
        peers.back()->script.offerSession = true;
        rigs.emplace_back(new ClientRig);
        KXmppConfiguration configuration = configFor(*peers.back());
        // A reconnect would start the same stall again and blur what the first attempt reported.
        configuration.setAutoReconnectionEnabled(false);
        rigs.back()->client->connectToServer(configuration);
    }
    // All stall in parallel; each step is bounded by the 10 s timer.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &rig : rigs) {
            if (!rig->errors.contains(KXmppClient::SocketError))
                return false;
        }
        return true;
    }, KXmppOutgoingClient::connectionTimeoutMs + 5000));
    // No stalled negotiation may have been reported as a connection, whatever step it reached.
    for (const auto &rig : rigs)
        EXPECT_EQ(rig->connectedCount, 0);
}

// The target is an ordinary peer that lets the client sign in. It is started first because the
// redirect has to contain its port.
TEST(Stream, RedirectIsFollowedOnlyOverVerifiedTls)
{
    ScriptedPeer target;
    ASSERT_TRUE(target.start());
    const QByteArray redirect = "<stream:error><see-other-host xmlns='urn:ietf:params:xml:ns:xmpp-streams'>127.0.0.1:"
        + QByteArray::number(target.port()) + "</see-other-host></stream:error>";

    // After TLS with the certificate checked: followed, without a
    // disconnected signal in between.
    {
        ScriptedPeer first;
        ASSERT_TRUE(first.start());
        first.script.afterTls = redirect;
        ClientRig rig;
        KXmppConfiguration configuration = configFor(first);
        // Both certificates are given as authorities, since the client has to verify the first
        // server and then the one it is sent to.
        configuration.setCaCertificates({first.certificate(), target.certificate()});
        ASSERT_TRUE(rig.signIn(configuration));
        EXPECT_EQ(target.connections, 1);
        EXPECT_EQ(rig.disconnectedCount, 0);
    }
    // Injected on the plain-text leg: not followed.
    {
        ScriptedPeer first;
        ASSERT_TRUE(first.start());
        first.script.beforeTls = redirect;
        // The peer stays silent after the redirect and never starts TLS, so the injected error is
        // what decides the outcome.
        first.script.stallAt = ScriptedPeer::TlsStep;
        ClientRig rig;
        KXmppConfiguration configuration = configFor(first);
        configuration.setAutoReconnectionEnabled(false);
        rig.client->connectToServer(configuration);
        EXPECT_TRUE(waitUntil([&] { return rig.errors.contains(KXmppClient::XmppStreamError); }));
        // Gives a redirect that was followed by mistake the time to show up as a connection.
        QTest::qWait(500);
        // The one connection is from the first block; following this redirect would make it 2.
        EXPECT_EQ(target.connections, 1);
    }
}

// The peer redirects to its own port every time, so without a limit the client would go round for
// ever.
TEST(Stream, RedirectsAreBounded)
{
    ScriptedPeer loop;
    ASSERT_TRUE(loop.start());
    loop.script.afterTls = "<stream:error><see-other-host xmlns='urn:ietf:params:xml:ns:xmpp-streams'>127.0.0.1:"
        + QByteArray::number(loop.port()) + "</see-other-host></stream:error>";
    ClientRig rig;
    KXmppConfiguration configuration = configFor(loop);
    configuration.setAutoReconnectionEnabled(false);
    rig.client->connectToServer(configuration);
    ASSERT_TRUE(waitUntil([&] { return rig.errors.contains(KXmppClient::XmppStreamError); }));
    QTest::qWait(500);
    // The first connection plus one for each redirect followed. The one after the last allowed
    // redirect ends in the stream error awaited above.
    EXPECT_EQ(loop.connections, 1 + KXmppOutgoingClient::maxRedirects);
}

// The server says no in the form of another challenge, which must not leave the client waiting for
// a success or a failure element.
TEST(Stream, RefusalByASecondChallengeReachesTheCallerAsSaslError)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    peer.script.refusalChallenge = "result=\"failed-password\"";
    ClientRig rig;
    EXPECT_FALSE(rig.signIn(configFor(peer), 3000));
    ASSERT_EQ(rig.saslErrors.size(), 1);
    // The peer sends the text in base64, so the caller gets it decoded.
    EXPECT_EQ(rig.saslErrors.first(), QByteArray("result=\"failed-password\""));
    EXPECT_TRUE(waitUntil([&] { return !peer.clientConnected(); }));
}

// In a challenge mechanism the client has proved nothing yet when this success arrives, and
// neither has the server. The attempt must fail for both mechanisms, even with a token at hand
// from before.
TEST(Stream, ASuccessBeforeTheAnswerIsNoSignIn)
{
    for (const char *mechanism : {"DRUV-DESKTOP", "DRUV-DESKTOP-SIGNATURE-PWD"}) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        peer.script.successOnAuth = true;
        KXmppConfiguration configuration = oneShotConfigFor(peer);
        configuration.setSaslAuthMechanism(QLatin1String(mechanism));
        // A reconnect carries the token of the sign-in before it.
        configuration.setServerParameters({{QStringLiteral("access_token"), QStringLiteral("earlier")}});
        ClientRig rig;
        EXPECT_FALSE(rig.signIn(configuration, 2000)) << mechanism;
        ASSERT_FALSE(rig.errors.isEmpty()) << mechanism;
        EXPECT_EQ(rig.errors.first(), KXmppClient::XmppStreamError);
        EXPECT_FALSE(rig.client->stream()->isAuthenticated()) << mechanism;
        // No challenge was sent, so there is nothing to respond to; no iq means that the client
        // did not go on to bind.
        EXPECT_EQ(countTag(peer.received, QStringLiteral("response")), 0);
        EXPECT_EQ(countTag(peer.received, QStringLiteral("iq")), 0) << mechanism;
        // It is the client that closes; the peer would have kept the connection open.
        EXPECT_TRUE(waitUntil([&] { return !peer.clientConnected(); })) << mechanism;
        EXPECT_FALSE(reconnectTimer(rig)->isActive());
    }
}

// In the first round the bind is refused; in the second the bind succeeds and the session request
// after it is refused.
TEST(Stream, RefusedBindOrSessionFailsTheSignIn)
{
    for (bool session : {false, true}) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        peer.script.offerSession = session;
        (session ? peer.script.sessionError : peer.script.bindError) = QStringLiteral("not-allowed");
        ClientRig rig;
        EXPECT_FALSE(rig.signIn(configFor(peer), 2000)) << session;
        ASSERT_FALSE(rig.errors.isEmpty()) << session;
        EXPECT_EQ(rig.errors.first(), KXmppClient::XmppStreamError);
        EXPECT_EQ(rig.client->stream()->xmppStreamError(), KXmppStanza::Error::NotAllowed);
        EXPECT_TRUE(waitUntil([&] { return !peer.clientConnected(); }));
        // This configuration leaves reconnection on, so the idle timer shows that such a refusal
        // is not retried by itself.
        EXPECT_FALSE(reconnectTimer(rig)->isActive());
    }
}

// The peer sends these stanzas in plain text right after its first features, before TLS starts: a
// chat message, an answer with the id auth1, and a roster push.
TEST(Stream, NothingButNegotiationIsTakenBeforeAuthentication)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    peer.script.beforeTls =
        "<message from='u1002@localhost' type='chat'><body>injected</body></message>"
        "<iq type='result' id='auth1'><query xmlns='jabber:iq:auth'><username/><password/><resource/></query></iq>"
        "<iq type='set' id='push1'><query xmlns='jabber:iq:roster'><item jid='evil@localhost'/></query></iq>";
    ClientRig rig;
    // The stanzas must be skipped, not treated as an error: the sign-in still goes through to the
    // end.
    ASSERT_TRUE(rig.signIn(configFor(peer)));
    EXPECT_TRUE(rig.messages.isEmpty());
    EXPECT_TRUE(rig.client->rosterManager()->getRosterBareJids().isEmpty());
    // Nothing the client sent answers the injected requests.
    for (const QDomElement &element : qAsConst(peer.received)) {
        EXPECT_NE(element.attribute("id"), QStringLiteral("auth1"));
        EXPECT_NE(element.attribute("id"), QStringLiteral("push1"));
        EXPECT_TRUE(element.firstChildElement("query").namespaceURI() != QLatin1String("jabber:iq:auth"));
    }
}

// Four pushes differ in their sender: another resource of the own account, another account, the
// own bare address, and no sender at all. Only the last two may change the roster.
TEST(Stream, RosterPushesOnlyFromTheServerOrTheOwnBareJid)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    ClientRig rig;
    ASSERT_TRUE(rig.signIn(configFor(peer)));
    KXmppRosterManager *roster = rig.client->rosterManager();
    const QString push = "<iq type='set' id='%1' %2><query xmlns='jabber:iq:roster'><item jid='%3'/></query></iq>";
    peer.send(push.arg("p1", "from='u1001@localhost/other'", "forged1@localhost").toUtf8());
    peer.send(push.arg("p2", "from='u1002@localhost'", "forged2@localhost").toUtf8());
    peer.send(push.arg("p3", "from='u1001@localhost'", "friend@localhost").toUtf8());
    peer.send(push.arg("p4", "", "server@localhost").toUtf8());
    // The pushes arrive in order, so the refused two have been dealt with before the accepted two.
    // Had one of them been taken, the list compared next would contain its address.
    ASSERT_TRUE(waitUntil([&] { return roster->getRosterBareJids().size() == 2; }));
    EXPECT_EQ(roster->getRosterBareJids(), QStringList({"friend@localhost", "server@localhost"}));
    // The bind request, the roster request and the four answers make six.
    ASSERT_TRUE(waitUntil([&] { return countTag(peer.received, "iq") >= 6; }));
    // Accepted pushes are acknowledged; refused ones end in the default
    // feature-not-implemented answer, never in a result.
    QMap<QString, QString> answers;
    for (const QDomElement &element : qAsConst(peer.received))
        answers.insert(element.attribute("id"), element.attribute("type"));
    EXPECT_EQ(answers.value("p1"), QStringLiteral("error"));
    EXPECT_EQ(answers.value("p2"), QStringLiteral("error"));
    EXPECT_EQ(answers.value("p3"), QStringLiteral("result"));
    EXPECT_EQ(answers.value("p4"), QStringLiteral("result"));
}

// The sign-in succeeds and the roster that follows is too long. Connecting again would fetch the
// same roster again, so the client has to end the connection and stay away.
TEST(Stream, ARosterPastTheItemCapIsRefusedOnceAndNotFetchedAgain)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    QByteArray items;
    // The loop includes the limit itself, which makes exactly one item more than allowed.
    // Numbering from 200000 gives every item its own address.
    for (int i = 0; i <= KXmppStreamParser::maxRosterItems; ++i)
        items += "<item jid='u" + QByteArray::number(200000 + i) + "@localhost' subscription='both'/>";
    int rosterRequests = 0;
    peer.onElement = [&](const QDomElement &element) {
        // Requests other than the one for the roster stay unanswered.
        if (KXmppUtils::childElement(element, "query", "jabber:iq:roster").isNull())
            return;
        ++rosterRequests;
        peer.send("<iq type='result' id='" + element.attribute("id").toUtf8()
                  + "'><query xmlns='jabber:iq:roster'>" + items + "</query></iq>");
    };
    ClientRig rig;
    ASSERT_TRUE(rig.signIn(configFor(peer)));
    ASSERT_TRUE(waitUntil([&] { return rig.errors.contains(KXmppClient::XmppStreamError); }, 30000));
    // A first reconnect comes after 2001 ms at the latest, so 3 seconds are enough for an unwanted
    // one to be counted.
    QTest::qWait(3000);
    EXPECT_EQ(peer.connections, 1);
    EXPECT_EQ(rosterRequests, 1);
    EXPECT_FALSE(reconnectTimer(rig)->isActive());
    EXPECT_FALSE(rig.client->rosterManager()->isRosterReceived());
    EXPECT_EQ(rig.client->stream()->streamErrorCondition(), QStringLiteral("policy-violation"));
    EXPECT_EQ(rig.logLines.filter("the roster has more than").size(), 1);
    EXPECT_EQ(rig.logLines.filter("WARNING Not reconnecting").size(), 1);
    // The next explicit sign-in tries again.
    ASSERT_TRUE(rig.signIn(configFor(peer)));
    EXPECT_EQ(peer.connections, 2);
}

// Each input ends a signed-in stream with the condition beside it: a body closed by the wrong tag,
// a processing instruction, an entity reference, 5 MiB of text in an element that never ends, and
// one tag with 16000 attributes. The last two are well-formed as far as they go and are stopped
// for their size.
TEST(Stream, MalformedOrOversizedInputEndsTheStreamNamingTheCondition)
{
    QByteArray manyAttributes = "<message from='u1002@localhost/x' type='chat'";
    for (int i = 0; i < 16000; ++i)
        manyAttributes += " a" + QByteArray::number(i) + "='v'";
    manyAttributes += "><body>x</body></message>";
    const struct
    {
        QByteArray input;
        const char *condition;
    } cases[] = {
        {"<message><body>x</message>", "not-well-formed"},
        {"<?pi data?>", "restricted-xml"},
        {"<message><body>&ent;</body></message>", "restricted-xml"},
        {"<message><body>" + QByteArray(5 * 1024 * 1024, 'a'), "policy-violation"},
        {manyAttributes, "policy-violation"},
    };
    for (const auto &c : cases) {
        const QByteArray &input = c.input;
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        ClientRig rig;
        // Without reconnection the stream keeps the condition of this failure for the checks
        // below.
        ASSERT_TRUE(rig.signIn(oneShotConfigFor(peer)));
        QElapsedTimer timer;
        timer.start();
        peer.send(input);
        EXPECT_TRUE(waitUntil([&] { return rig.errors.contains(KXmppClient::XmppStreamError); }))
            << input.left(20).constData();
        // Refusing must also be quick: neither the long text nor the many attributes may keep the
        // client busy for long.
        EXPECT_LT(timer.elapsed(), 8000) << c.condition;
        EXPECT_TRUE(waitUntil([&] { return rig.client->state() == KXmppClient::DisconnectedState; }));
        EXPECT_TRUE(rig.messages.isEmpty());
        EXPECT_EQ(rig.client->stream()->streamErrorCondition(), QLatin1String(c.condition));
        EXPECT_TRUE(waitUntil([&] { return countTag(peer.received, "error") == 1; })) << c.condition;
        // The client's error element is the last thing it sends, and the element inside it names
        // the condition.
        EXPECT_EQ(peer.received.last().firstChildElement().tagName(), QLatin1String(c.condition));
    }
}

// The handshake comes before any XML. The peer then finds the first header on an encrypted
// connection and offers the mechanisms at once, without STARTTLS.
TEST(Stream, DirectTlsSendsOneHeaderAndSignsIn)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    peer.script.directTls = true;
    ClientRig rig;
    KXmppConfiguration configuration = configFor(peer);
    configuration.setStreamSecurityMode(KXmppConfiguration::LegacySsl);
    ASSERT_TRUE(rig.signIn(configuration));
    EXPECT_TRUE(rig.client->stream()->socket()->isEncrypted());
    // With STARTTLS there would be a third header, the one sent in plain text before the
    // handshake.
    EXPECT_EQ(rig.logLines.filter("SENT <?xml").size(), 2);  // before SASL and after its success
    EXPECT_EQ(countTag(peer.received, "starttls"), 0);
}

// A stanza written while an earlier one waits for its acknowledgement must
// leave at once, not be held back to be joined with later ones: a read
// receipt followed by the next request would otherwise wait for the peer's
// delayed acknowledgement, tens of milliseconds on every link.
TEST(Stream, SmallStanzasAreNotHeldBackForAcknowledgements)
{
    for (const bool directTls : {false, true}) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        peer.script.directTls = directTls;
        ClientRig rig;
        KXmppConfiguration configuration = configFor(peer);
        if (directTls)
            configuration.setStreamSecurityMode(KXmppConfiguration::LegacySsl);
        ASSERT_TRUE(rig.signIn(configuration)) << directTls;
        // LowDelayOption turns off Nagle's algorithm, which holds back small writes while earlier
        // data is unacknowledged. Both ways of starting TLS are checked, since the option has to
        // hold for either.
        EXPECT_EQ(rig.client->stream()->socket()->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1)
            << directTls;
    }
}

// Two promises are checked here: after a sign-out nothing connects again by itself, and a sign-in
// made while the old stream is still closing is carried out.
TEST(Stream, ExplicitDisconnectIsNeverUndoneAndABusySocketTakesANewConnect)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    ClientRig rig;
    const KXmppConfiguration configuration = configFor(peer);
    ASSERT_TRUE(rig.signIn(configuration));

    // The server drops the connection while the user signs out.
    rig.client->disconnectFromServer();
    // The loss of the connection now coincides with the sign-out, which would otherwise look like
    // a failure worth a reconnect.
    peer.dropConnection();
    QTest::qWait(500);
    EXPECT_EQ(peer.connections, 1);
    EXPECT_FALSE(reconnectTimer(rig)->isActive());

    // Sign in, out and at once in again: the second sign-in is not dropped.
    ASSERT_TRUE(rig.signIn(configuration));
    EXPECT_EQ(peer.connections, 2);
    rig.client->disconnectFromServer();
    // No wait in between, so the closing of the second connection may still be under way when the
    // third is asked for.
    ASSERT_TRUE(rig.signIn(configuration));
    EXPECT_EQ(peer.connections, 3);
}

// Errors are recorded with the delay the client has set by then. The delays are checked against
// the schedule for a series of failures, after a new explicit connect, with reconnection off, and
// for one failure that raises two errors.
TEST(Stream, ReconnectsBackOffWithJitterAndCountEachFailureOnce)
{
    // A server that hangs up on every connection: every attempt fails at
    // once (a refused connection would be tried again sooner).
    QTcpServer hangingUp;
    ASSERT_TRUE(hangingUp.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&hangingUp, &QTcpServer::newConnection, [&hangingUp] {
        // One signal can stand for several waiting connections, so all of them are taken.
        while (QTcpSocket *socket = hangingUp.nextPendingConnection()) {
            socket->close();
            socket->deleteLater();
        }
    });
    const quint16 port = hangingUp.serverPort();

    ClientRig rig;
    QVector<int> delays;
    QObject::connect(rig.client.get(), &KXmppClient::error, [&](KXmppClient::Error, const QDomElement &) {
        // -1 marks an error after which no reconnect was scheduled.
        delays.append(reconnectTimer(rig)->isActive() ? reconnectTimer(rig)->interval() : -1);
    });
    KXmppConfiguration configuration =
        ClientRig::configuration(port, "u1001", "pw", QSslCertificate(), "res");
    rig.client->connectToServer(configuration);
    // The first two delays are waited out for real; this shows that the timer itself leads to the
    // next attempt.
    ASSERT_TRUE(waitUntil([&] { return delays.size() == 2; }));
    // Later delays are long; fire the timer at once instead of waiting.
    for (int attempt = 3; attempt <= 12; ++attempt) {
        // The slot is called by its name through the meta-object, so it must stay a slot or
        // invokable under that name.
        QMetaObject::invokeMethod(rig.client.get(), "_q_reconnect");
        ASSERT_TRUE(waitUntil([&] { return delays.size() == attempt; }));
    }
    // 1 ms, 5000 ms, then each doubles up to five minutes; every one gets a
    // random part of up to a quarter, and of up to two seconds at least.
    const auto expectBackOff = [](const QVector<int> &observed) {
        for (int i = 0; i < observed.size(); ++i) {
            // The bases are 1, 5000, 10000, 20000, 40000, 80000 and 160000 ms; the next doubling
            // would be 320000 and is cut to 300000. Twelve delays shift 5000 by at most 10 bits,
            // which fits an int.
            const int base = i == 0 ? 1 : qMin(5000 << (i - 1), 300000);
            EXPECT_GE(observed[i], base) << i;
            // The random part is at most a quarter of the base or 2000 ms, whichever is larger:
            // 5000 may become 7000, 20000 may become 25000 and 300000 may become 375000.
            EXPECT_LE(observed[i], base + qMax(base / 4, 2000)) << i;
        }
    };
    expectBackOff(delays);
    EXPECT_GE(delays.last(), 300000);

    // A new explicit connect starts the count again.
    const int before = delays.size();
    rig.client->connectToServer(configuration);
    ASSERT_TRUE(waitUntil([&] { return delays.size() == before + 2; }));
    // mid(before) leaves out the earlier series, so the first delay checked must be back at the 1
    // ms base.
    expectBackOff(delays.mid(before));

    // Without automatic reconnection nothing is scheduled, errors still come.
    configuration.setAutoReconnectionEnabled(false);
    rig.client->connectToServer(configuration);
    // The third new entry is the failure of this last connect; the two before it belong to the
    // restarted count.
    ASSERT_TRUE(waitUntil([&] { return delays.size() == before + 3; }));
    EXPECT_EQ(delays.last(), -1);

    // A keep-alive time-out after a success waits 1000 ms and a spread; the
    // socket error the same failure raises next counts nothing more.
    ClientRig idle;
    QVector<int> idleDelays;
    QObject::connect(idle.client.get(), &KXmppClient::error, [&](KXmppClient::Error, const QDomElement &) {
        idleDelays.append(reconnectTimer(idle)->interval());
    });
    // The client's slots are called directly, without any connection: first a success, then the
    // two errors that one lost connection brings.
    QMetaObject::invokeMethod(idle.client.get(), "_q_streamConnected");
    for (KXmppClient::Error error : {KXmppClient::KeepAliveError, KXmppClient::SocketError})
        QMetaObject::invokeMethod(idle.client.get(), "_q_streamError", Q_ARG(KXmppClient::Error, error),
                                  Q_ARG(QDomElement, QDomElement()));
    ASSERT_EQ(idleDelays.size(), 2);
    EXPECT_GE(idleDelays.first(), 1000);
    EXPECT_LE(idleDelays.first(), 3000);
    // An unchanged delay shows that the second error neither advanced the count nor drew a new
    // random part.
    EXPECT_EQ(idleDelays.last(), idleDelays.first());
    EXPECT_TRUE(reconnectTimer(idle)->isActive());
    idle.client->disconnectFromServer();
    rig.client->disconnectFromServer();
}

// Ends each session the peer sets up by end, ms after its sign-in.
void endEverySessionAfter(ScriptedPeer &peer, int ms, void (*end)(ScriptedPeer &))
{
    QObject::connect(&peer, &ScriptedPeer::sessionEstablished, [&peer, ms, end] {
        // The number of this connection is kept so that a timer left from it does nothing when the
        // client has connected again in the meantime.
        const int connection = peer.connections;
        QTimer::singleShot(ms, &peer, [&peer, connection, end] {
            if (peer.connections == connection)
                end(peer);
        });
    });
}

// Sign-ins that succeed but end after 0.3 s must not start the back-off anew each time; otherwise
// a server that throws its clients out would see them return every second or two.
TEST(Stream, ASignInThatDoesNotLastKeepsTheBackOff)
{
    // The server ends every stream 0.3 s after the sign-in.
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    endEverySessionAfter(peer, 300, [](ScriptedPeer &p) { p.send("</stream:stream>"); });
    ClientRig rig;
    QVector<int> delays;
    QObject::connect(rig.client.get(), &KXmppClient::error, [&](KXmppClient::Error, const QDomElement &) {
        // Errors that schedule no reconnect are left out, so that there is one delay per ended
        // session.
        if (reconnectTimer(rig)->isActive())
            delays.append(reconnectTimer(rig)->interval());
    });
    ASSERT_TRUE(rig.signIn(configFor(peer)));
    // The delays are taken as the client sets them; the timer is fired at
    // once instead of waiting them out.
    for (int signIns = 1; signIns < 10; ++signIns) {
        ASSERT_TRUE(waitUntil([&] { return delays.size() == signIns; }, 5000)) << signIns;
        QMetaObject::invokeMethod(rig.client.get(), "_q_reconnect");
        ASSERT_TRUE(waitUntil([&] { return rig.connectedCount == signIns + 1; }, 5000)) << signIns;
    }
    // A sign-in lies between the first and the second delay, yet the second is already at the 5000
    // ms step.
    EXPECT_GE(delays[1], 5000);
    // The same schedule in real time: 0.3 s up, then the delay.
    double at = 0;
    // Starts at 1 for the first sign-in. With the smallest delays the returns come at about 0.3,
    // 5.6, 15.9, 36.2 and 76.5 s, so four fall within the minute and the total is 5, under the
    // limit of 6.
    int withinAMinute = 1;
    for (int delay : qAsConst(delays)) {
        at += 0.3 + delay / 1000.0;
        withinAMinute += at < 60 ? 1 : 0;
    }
    EXPECT_LE(withinAMinute, 6);

    // A connection that stays up long enough ends the back-off.
    reconnectTimer(rig)->stop();
    rig.client->disconnectFromServer();
    QTimer *stable = rig.client->findChild<QTimer *>(QStringLiteral("stableConnectionTimer"));
    ASSERT_NE(stable, nullptr);
    EXPECT_EQ(stable->interval(), KXmppClient::stableConnectionMs);
    // Shortened to 100 ms so that it runs out within the 300 ms a session lasts here; every
    // session then counts as stable.
    stable->setInterval(100);
    delays.clear();
    ASSERT_TRUE(rig.signIn(configFor(peer)));
    const int connectedBefore = rig.connectedCount;
    for (int signIns = 1; signIns <= 3; ++signIns) {
        ASSERT_TRUE(waitUntil([&] { return delays.size() == signIns; }, 5000)) << signIns;
        // 2001 is the first step at its longest, 1 ms and a random part of 2000. A higher value
        // would mean that the count went on growing.
        EXPECT_LE(delays.last(), 2001) << signIns;
        QMetaObject::invokeMethod(rig.client.get(), "_q_reconnect");
        ASSERT_TRUE(waitUntil([&] { return rig.connectedCount == connectedBefore + signIns; }, 5000)) << signIns;
    }
    rig.client->disconnectFromServer();
}

// A connection that worked for a while and was then lost without the
// server ending its stream is the network's doing: each return waits only
// the first delay and a spread of under a second, while the same drop soon
// after the sign-in still slows the returns down.
TEST(Stream, ALinkThatDropsAfterWorkingIsTriedAgainAtOnce)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    // Connected once for both rounds. The connection is cut without a closing tag, unlike in the
    // test before, where the server ends the stream.
    endEverySessionAfter(peer, 300, [](ScriptedPeer &p) { p.dropConnection(); });
    for (const bool worked : {true, false}) {
        ClientRig rig;
        QTimer *working = rig.client->findChild<QTimer *>(QStringLiteral("workingConnectionTimer"));
        ASSERT_NE(working, nullptr);
        EXPECT_EQ(working->interval(), KXmppClient::workingConnectionMs);
        // In the first round 100 ms are enough for a connection to count as working, and the 300
        // ms of a session exceed that. In the second the timer keeps its own length and the
        // session is too short for it.
        if (worked)
            working->setInterval(100);
        QVector<int> delays;
        QObject::connect(rig.client.get(), &KXmppClient::error, [&](KXmppClient::Error, const QDomElement &) {
            if (reconnectTimer(rig)->isActive())
                delays.append(reconnectTimer(rig)->interval());
        });
        ASSERT_TRUE(rig.signIn(configFor(peer)));
        for (int drops = 1; drops <= 3; ++drops) {
            ASSERT_TRUE(waitUntil([&] { return delays.size() == drops; }, 5000)) << worked << drops;
            QMetaObject::invokeMethod(rig.client.get(), "_q_reconnect");
            ASSERT_TRUE(waitUntil([&] { return rig.connectedCount == drops + 1; }, 5000)) << worked << drops;
        }
        // 751 is the 1 ms base with a spread of 750. All the delays have to stay below it, while
        // in the other round the second one has already reached the 5000 ms step.
        if (worked)
            EXPECT_LE(*std::max_element(delays.begin(), delays.end()), 751);
        else
            EXPECT_GE(delays[1], 5000);
        reconnectTimer(rig)->stop();
        rig.client->disconnectFromServer();
    }
}

// When a server goes away all its clients notice at once. The random part of the first delay has
// to keep them from all coming back in the same instant.
TEST(Stream, ClientsThatFailTogetherComeBackSpreadOut)
{
    // Listening and closing again yields a port where connections are refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    std::vector<std::unique_ptr<KXmppClient>> clients;
    QVector<int> firstDelays;
    for (int i = 0; i < 100; ++i) {
        clients.emplace_back(new KXmppClient);
        KXmppClient *client = clients.back().get();
        client->setLogger(nullptr);
        // The client pointer is captured by value, since the loop variable is gone when the signal
        // comes. Signing out inside the handler leaves one delay per client.
        QObject::connect(client, &KXmppClient::error, [&firstDelays, client](KXmppClient::Error, const QDomElement &) {
            firstDelays.append(client->findChild<QTimer *>(QStringLiteral("reconnectionTimer"))->interval());
            client->disconnectFromServer();
        });
        client->connectToServer(ClientRig::configuration(port, "u1001", "pw", QSslCertificate(), "res"));
    }
    ASSERT_TRUE(waitUntil([&] { return firstDelays.size() == 100; }));
    const auto range = std::minmax_element(firstDelays.begin(), firstDelays.end());
    EXPECT_GE(*range.first, 1);
    EXPECT_LE(*range.second, 2001);
    // The delays can lie between 1 and 2001 ms. If they are spread evenly, the chance of a hundred
    // of them all falling within one half of that range is practically nil.
    EXPECT_GE(*range.second - *range.first, 1000);
}

// A server being restarted refuses connections: after the count's first
// delay the client tries again within a second each time, without the
// count growing to the 5 s delay.
TEST(Stream, ARefusingServerIsTriedAgainWithinASecond)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    KXmppClient client;
    client.setLogger(nullptr);
    QVector<int> delays;
    QObject::connect(&client, &KXmppClient::error, [&](KXmppClient::Error, const QDomElement &) {
        // Read while the error is being reported, when the client has already set the delay for
        // its next attempt.
        delays.append(client.findChild<QTimer *>(QStringLiteral("reconnectionTimer"))->interval());
        if (delays.size() == 5)
            client.disconnectFromServer();
    });
    client.connectToServer(ClientRig::configuration(port, "u1001", "pw", QSslCertificate(), "res"));
    // Five errors take four delays, at most 2001 + 3 * 1000 ms, so about 5 of the 10 seconds.
    ASSERT_TRUE(waitUntil([&] { return delays.size() == 5; }, 10000));
    EXPECT_LE(delays.first(), 2001);
    for (int i = 1; i < delays.size(); ++i) {
        // Even the repeated attempts keep a pause of at least 250 ms, so a refusing server is not
        // asked without a break.
        EXPECT_GE(delays[i], 250) << i;
        EXPECT_LE(delays[i], 1000) << i;
    }
}

}  // namespace

namespace {

// Each case changes what the server offers and says whether the client signs in and which warning
// it logs if not.
TEST(Stream, HeaderAndWhatTheFeaturesDecide)
{
    struct Case
    {
        const char *name;
        bool offerTls;
        QStringList mechanisms;
        bool offerBind;
        bool connects;
        QString warning;
        // The default for cases that name no mode; the last two set their own.
        KXmppConfiguration::StreamSecurityMode mode = KXmppConfiguration::TlsRequired;
    };
    // In the second case a mechanism of the client's own family is offered, but not the configured
    // one; the client must not switch to it. The last three cases offer no TLS: the connection
    // goes ahead in plain text only when TLS is disabled, not when it is merely enabled.
    const Case cases[] = {
        {"no bind, no session", true, {"DRUV-DESKTOP-SIGNATURE-PWD"}, false, true, QString()},
        {"configured mechanism missing", true, {"DRUV-DESKTOP"}, true, false,
         "WARNING No SASL Authentication mechanism available"},
        {"only standard mechanisms", true, {"PLAIN", "SCRAM-SHA-1"}, true, false,
         "WARNING No supported SASL Authentication mechanism available"},
        {"no TLS offered", false, {"DRUV-DESKTOP-SIGNATURE-PWD"}, true, false,
         "WARNING Disconnecting as TLS is required, but not supported by the server"},
        {"no TLS offered, TLS merely enabled", false, {"DRUV-DESKTOP-SIGNATURE-PWD"}, true, false,
         "WARNING Disconnecting as the server offers no TLS and TLS is not disabled", KXmppConfiguration::TlsEnabled},
        {"no TLS offered, TLS disabled", false, {"DRUV-DESKTOP-SIGNATURE-PWD"}, true, true, QString(),
         KXmppConfiguration::TlsDisabled},
    };
    for (const Case &c : cases) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        peer.script.offerTls = c.offerTls;
        peer.script.mechanisms = c.mechanisms;
        peer.script.offerBind = c.offerBind;
        ClientRig rig;
        KXmppConfiguration configuration = configFor(peer);
        configuration.setAutoReconnectionEnabled(false);
        configuration.setStreamSecurityMode(c.mode);
        // The expected failures show themselves quickly and get 1.5 seconds; a success may take up
        // to 10.
        EXPECT_EQ(rig.signIn(configuration, c.connects ? 10000 : 1500), c.connects) << c.name;
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(rig.logged(c.warning)) << c.name;
            EXPECT_TRUE(waitUntil([&] { return !peer.clientConnected(); })) << c.name;
        }
        // Nothing of the sign-in may have been sent over a connection the client declined for want
        // of TLS.
        if (!c.offerTls && !c.connects)
            EXPECT_EQ(countTag(peer.received, "auth"), 0) << c.name;
        // Compared character by character, also in the failing cases, because the header leaves
        // before any features are known.
        EXPECT_EQ(rig.logLines.filter("SENT ").value(0),
                  QStringLiteral("SENT <?xml version='1.0'?><stream:stream to='localhost' xmlns='jabber:client' "
                                 "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>"))
            << c.name;
    }
}

// The configuration keeps the peer's port. When the lookup of the service record fails, the client
// connects to the domain itself, localhost, at that port and so reaches the peer.
TEST(Stream, NoHostMeansAServiceLookupThatFallsBackToTheDomain)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    ClientRig rig;
    KXmppConfiguration configuration = configFor(peer);
    configuration.setHost(QString());
    ASSERT_TRUE(rig.signIn(configuration));
    EXPECT_TRUE(rig.logged("DEBUG Looking up server for domain localhost"));
    EXPECT_FALSE(rig.logLines.filter("WARNING Lookup for domain _xmpp-client._tcp.localhost failed").isEmpty());
}

// The lookup is asynchronous, so its answer can come after the user has changed their mind. It
// must not open a connection then.
TEST(Stream, SigningOutDuringTheServiceLookupConnectsNowhere)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    ClientRig rig;
    KXmppConfiguration configuration = configFor(peer);
    configuration.setHost(QString());
    rig.client->connectToServer(configuration);
    // Called before the event loop runs again, so the result of the lookup cannot have been
    // handled yet.
    rig.client->disconnectFromServer();
    QTest::qWait(1000);
    EXPECT_EQ(peer.connections, 0);
    EXPECT_EQ(rig.client->state(), KXmppClient::DisconnectedState);

    // A fixed address given while a lookup runs is where the client goes,
    // and the lookup's answer does not move it elsewhere afterwards.
    configuration.setHost(QStringLiteral("127.0.0.1"));
    rig.client->connectToServer(configuration);
    ASSERT_TRUE(waitUntil([&] { return peer.sessionUp; }));
    // Leaves time for a late answer, which would show as a second connection.
    QTest::qWait(500);
    EXPECT_EQ(peer.connections, 1);
}

}  // namespace

namespace {

// A server can append any public certificate to its chain. A pin has to match a certificate that
// the handshake proves, so a pinned one that is merely sent along must not count.
TEST(Stream, APinnedCertificateAppendedToTheChainDoesNotPass)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(makeLocalhostCertificate(dir.path(), "decoy", &error)) << qPrintable(error);
    // The certificate is loaded without its key, just as a server could come by it.
    const QSslCertificate decoy = QSslCertificate::fromPath(dir.filePath("decoy.crt")).value(0);
    ASSERT_FALSE(decoy.isNull());

    for (bool pinOwn : {false, true}) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        // The peer shows the pinned certificate without holding its key.
        peer.script.extraChain = {decoy};
        ClientRig rig;
        KXmppConfiguration configuration = configFor(peer);
        configuration.setAutoReconnectionEnabled(false);
        // With SSL errors ignored nothing but the pin can refuse the connection, which makes the
        // two rounds differ in the pin alone.
        configuration.setIgnoreSslErrors(true);
        configuration.setPinnedCertificates({pinOwn ? peer.certificate() : decoy});
        EXPECT_EQ(rig.signIn(configuration, pinOwn ? 10000 : 2500), pinOwn);
        EXPECT_EQ(rig.client->stream()->isAuthenticated(), pinOwn);
        // In this round the peer's own certificate is pinned and the sign-in has succeeded in
        // spite of the extra certificate.
        if (pinOwn)
            continue;
        // Refused in the handshake: the session never carries anything.
        EXPECT_GT(rig.sslErrorCount, 0);
        EXPECT_TRUE(waitUntil([&] { return !peer.clientConnected(); }));
        // The client did not even get to choosing a SASL mechanism, so no credentials were in
        // play.
        EXPECT_TRUE(rig.logLines.filter("SASL mechanism").isEmpty());
    }
}

// A pin may stand in for an unknown authority. It must not excuse a certificate that names another
// host or has expired, whether the pin is on the certificate or on its issuer.
TEST(Stream, PinsExcuseOnlyTrustErrors)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(makeCertificateAuthority(dir.path(), "ca", &error)) << qPrintable(error);
    // The argument after the host name is false for a certificate that is valid now and true for
    // one that has expired.
    ASSERT_TRUE(makeIssuedCertificate(dir.path(), "ca", "good", "localhost", false, &error)) << qPrintable(error);
    ASSERT_TRUE(makeIssuedCertificate(dir.path(), "ca", "misnamed", "elsewhere.example", false, &error))
        << qPrintable(error);
    ASSERT_TRUE(makeIssuedCertificate(dir.path(), "ca", "expired", "localhost", true, &error)) << qPrintable(error);
    const auto certificate = [&](const QString &name) {
        return QSslCertificate::fromPath(dir.filePath(name + ".crt")).value(0);
    };
    const auto key = [&](const QString &name) {
        QFile file(dir.filePath(name + ".key"));
        // An unreadable file gives a null key, with which the handshake cannot succeed.
        return file.open(QIODevice::ReadOnly) ? QSslKey(&file, QSsl::Rsa) : QSslKey();
    };
    // Three certificates from one authority, each tried with the authority pinned and with the
    // certificate itself pinned. Only the correct one signs in, and it does so both ways.
    const struct
    {
        const char *name;
        const char *presented;
        bool pinTheAuthority;
        bool signsIn;
    } cases[] = {
        {"issued by the pinned authority", "good", true, true},
        {"pinned itself, authority unknown", "good", false, true},
        {"wrong name, authority pinned", "misnamed", true, false},
        {"wrong name, pinned itself", "misnamed", false, false},
        {"expired, authority pinned", "expired", true, false},
        {"expired, pinned itself", "expired", false, false},
    };
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    std::vector<std::unique_ptr<ClientRig>> rigs;
    for (const auto &c : cases) {
        peers.emplace_back(new ScriptedPeer);
        ScriptedPeer &peer = *peers.back();
        ASSERT_TRUE(peer.start());
        peer.script.certificate = certificate(c.presented);
        peer.script.key = key(c.presented);
        ASSERT_FALSE(peer.script.certificate.isNull());
        rigs.emplace_back(new ClientRig);
        KXmppConfiguration configuration = oneShotConfigFor(peer);
        // With no authorities configured, trust can come from the pin alone.
        configuration.setCaCertificates({});
        // No test switch: the pin alone decides.
        configuration.setPinnedCertificates({c.pinTheAuthority ? certificate("ca") : peer.script.certificate});
        rigs.back()->client->connectToServer(configuration);
    }
    // Every client ends either connected or with an error, so one wait covers all six.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &rig : rigs) {
            if (rig->connectedCount == 0 && rig->errors.isEmpty())
                return false;
        }
        return true;
    }));
    for (size_t i = 0; i < rigs.size(); ++i) {
        EXPECT_EQ(rigs[i]->connectedCount, cases[i].signsIn ? 1 : 0) << cases[i].name;
        EXPECT_EQ(rigs[i]->client->stream()->isAuthenticated(), cases[i].signsIn) << cases[i].name;
        // The refusal has to come from the certificate check and not from some later step of the
        // negotiation.
        if (!cases[i].signsIn)
            EXPECT_GT(rigs[i]->sslErrorCount, 0) << cases[i].name;
    }
}

}  // namespace

namespace {

// Presence is the client's first sign of life after the sign-in and its last one before the
// sign-out. A stream that never got that far must send neither.
TEST(Stream, OwnPresenceGoesOutOnlyWhenSignedIn)
{
    // Signed in: the initial presence carries the caps of the client.
    {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        QList<QDomElement> presences;
        peer.onElement = [&](const QDomElement &element) {
            if (element.tagName() == "presence")
                presences.append(element);
        };
        ClientRig rig;
        ASSERT_TRUE(rig.signIn(configFor(peer)));
        ASSERT_TRUE(waitUntil([&] { return presences.size() == 1; }));
        const QDomElement caps = presences.first().firstChildElement("c");
        EXPECT_EQ(caps.namespaceURI(), QStringLiteral("http://jabber.org/protocol/caps"));
        // The attribute carries the capability hash in base64, while capabilityVer() returns its
        // bytes.
        EXPECT_EQ(caps.attribute("ver").toLatin1(), rig.client->clientPresence().capabilityVer().toBase64());
        rig.client->disconnectFromServer();
        ASSERT_TRUE(waitUntil([&] { return presences.size() == 2; }));
        // The second presence is the farewell, which has to leave before the stream closes.
        EXPECT_EQ(presences.last().attribute("type"), QStringLiteral("unavailable"));
    }
    // Still negotiating: no presence, but the socket closes.
    {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        peer.script.stallAt = ScriptedPeer::SuccessStep;
        ClientRig rig;
        rig.client->connectToServer(configFor(peer));
        // The client's response shows that it is in the middle of SASL, where the peer now leaves
        // it.
        ASSERT_TRUE(waitUntil([&] { return countTag(peer.received, "response") == 1; }));
        EXPECT_EQ(rig.client->state(), KXmppClient::ConnectingState);
        rig.client->disconnectFromServer();
        EXPECT_TRUE(waitUntil([&] { return !peer.clientConnected(); }));
        EXPECT_EQ(countTag(peer.received, "presence"), 0);
        // The state changes although there was never a session to close.
        EXPECT_EQ(rig.client->state(), KXmppClient::DisconnectedState);
    }
}

TEST(Stream, WhatTheProgramSendsWaitsForTheSession)
{
    // A receipt or message written while the stream negotiates would reach
    // the server before authentication, or inside the TLS handshake.
    for (const ScriptedPeer::Step step :
         {ScriptedPeer::TlsStep, ScriptedPeer::SuccessStep, ScriptedPeer::BindStep, ScriptedPeer::SessionStep}) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        // The header step is not in the list: received holds elements only, so the wait below
        // would find nothing there to tell that the client has arrived.
        peer.script.stallAt = step;
        peer.script.offerSession = true;
        ClientRig rig;
        rig.client->connectToServer(configFor(peer));
        ASSERT_TRUE(waitUntil([&] { return !peer.received.isEmpty() && peer.clientConnected(); })) << step;
        // Time to come to rest at the stalled step, so that the packet is not sent while the
        // negotiation is still moving.
        QTest::qWait(200);
        const KXmppMessage early(QString(), QStringLiteral("u1002@localhost"), QStringLiteral("too early"));
        // False tells the caller that the message was not taken, so it is up to the caller to send
        // it again later.
        EXPECT_FALSE(rig.client->sendPacket(early)) << step;
        QTest::qWait(200);
        EXPECT_EQ(countTag(peer.received, "message"), 0) << step;
    }
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    ClientRig rig;
    ASSERT_TRUE(rig.signIn(configFor(peer)));
    // The same call succeeds once the session is up, so the refusals above come from the state and
    // not from the message.
    EXPECT_TRUE(rig.client->sendPacket(KXmppMessage(QString(), QStringLiteral("u1002@localhost"), QStringLiteral("now"))));
    EXPECT_TRUE(waitUntil([&] { return countTag(peer.received, "message") == 1; }));
}

}  // namespace

namespace {

// Either side may close first. The other answers with its own closing tag, and what was sent
// before a closing tag still counts.
TEST(Stream, ClosingHandshakeInBothDirections)
{
    // The server closes: the client answers, is no longer connected at once
    // and writes nothing more.
    {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        ClientRig rig;
        ASSERT_TRUE(rig.signIn(oneShotConfigFor(peer)));
        QObject::connect(rig.client.get(), &KXmppClient::messageReceived, [&](const KXmppMessage &) {
            // The message and the closing tag come in one write, but the message must be delivered
            // while the client still counts as connected.
            EXPECT_EQ(rig.client->state(), KXmppClient::ConnectedState);
        });
        peer.send("<message from='u1002@localhost/x' type='chat'><body>last</body></message></stream:stream>");
        ASSERT_TRUE(waitUntil([&] { return rig.client->state() != KXmppClient::ConnectedState; }));
        EXPECT_FALSE(rig.client->sendPacket(KXmppMessage(QString(), "u1002@localhost", "too late")));
        EXPECT_EQ(rig.messages.size(), 1);
        // Even an orderly close by the server is reported as an error, because the user did not
        // ask for it.
        EXPECT_TRUE(rig.errors.contains(KXmppClient::SocketError));
        EXPECT_TRUE(waitUntil([&] { return rig.disconnectedCount == 1; }));
        EXPECT_TRUE(rig.logged("SENT </stream:stream>"));
        for (const QDomElement &element : qAsConst(peer.received))
            EXPECT_NE(element.firstChildElement("body").text(), QStringLiteral("too late"));
    }
    // The client closes: what the server sends before its closing tag is
    // still handled; a server that never closes is cut off after a bound.
    for (bool answers : {true, false}) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        // The peer does not answer the closing tag by itself; in one round the test sends it, in
        // the other nobody does.
        peer.script.answerClose = false;
        ClientRig rig;
        ASSERT_TRUE(rig.signIn(configFor(peer)));
        peer.onElement = [&](const QDomElement &) {};
        rig.client->disconnectFromServer();
        // For the user the sign-out is complete at once, though the socket stays open until the
        // server answers or the time limit ends.
        EXPECT_EQ(rig.client->state(), KXmppClient::DisconnectedState);
        QElapsedTimer timer;
        timer.start();
        if (answers)
            peer.send("<message from='u1002@localhost/x' type='chat'><body>in flight</body></message>"
                      "</stream:stream>");
        ASSERT_TRUE(waitUntil([&] { return rig.disconnectedCount == 1; }));
        // The message sent before the server's closing tag is delivered even though the state
        // already says disconnected.
        EXPECT_EQ(rig.messages.size(), answers ? 1 : 0);
        if (answers)
            EXPECT_LT(timer.elapsed(), KXmppOutgoingClient::closeTimeoutMs);
        else
            EXPECT_GE(timer.elapsed(), KXmppOutgoingClient::closeTimeoutMs - 100);
        EXPECT_EQ(peer.connections, 1);
    }
}

// Some refusals will not change by asking again, so the client gives up; others may pass, so it
// comes back, but slowly. The table says which is which.
TEST(Stream, FinalStreamErrorsStopOrSlowTheReconnects)
{
    const struct
    {
        const char *condition;
        bool retries;
    } cases[] = {
        {"policy-violation", true},
        {"see-other-host", true},  // a redirect not followed: empty, before TLS
        {"host-unknown", false},
        {"invalid-from", false},
        {"not-authorized", false},
    };
    // Two clients per condition against servers that refuse every header,
    // all at once.
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    std::vector<std::unique_ptr<ClientRig>> rigs;
    for (const auto &c : cases) {
        for (int i = 0; i < 2; ++i) {
            peers.emplace_back(new ScriptedPeer);
            ASSERT_TRUE(peers.back()->start());
            // The error takes the place of the features in answer to the first header, so every
            // client is still before TLS when it reads it.
            peers.back()->script.headerAnswer = "<stream:error><" + QByteArray(c.condition)
                + " xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error></stream:stream>";
            rigs.emplace_back(new ClientRig);
            rigs.back()->client->connectToServer(configFor(*peers.back()));
        }
    }
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::all_of(rigs.begin(), rigs.end(),
                               [](const auto &rig) { return rig->errors.contains(KXmppClient::XmppStreamError); });
        },
        30000));
    QTest::qWait(6000);  // today's loop would be at its third attempt
    for (size_t i = 0; i < rigs.size(); ++i) {
        // Clients 2n and 2n + 1 belong to case n: client 3 is the second one of "see-other-host"
        // and is compared with client 2.
        const auto &c = cases[i / 2];
        EXPECT_EQ(peers[i]->connections, 1) << c.condition;
        EXPECT_EQ(rigs[i]->errors.count(KXmppClient::XmppStreamError), 1) << c.condition;
        EXPECT_EQ(rigs[i]->client->stream()->streamErrorCondition(), QLatin1String(c.condition));
        // The timer is running or idle as a direct result of the condition, since this
        // configuration allows reconnecting.
        EXPECT_EQ(reconnectTimer(*rigs[i])->isActive(), c.retries) << c.condition;
        if (c.retries && i % 2 == 1) {
            // Fewer than one connection a minute, and not both at once.
            const int first = reconnectTimer(*rigs[i - 1])->interval();
            const int second = reconnectTimer(*rigs[i])->interval();
            EXPECT_GE(first, 60000);
            EXPECT_GE(second, 60000);
            // The random part has to differ, or clients refused together would also return
            // together.
            EXPECT_NE(first, second);
        }
    }
}

}  // namespace

namespace {

// After a sign-in the same error means that the session was replaced and stops the client, as the
// next test shows. Here it must count as an ordinary failed attempt.
TEST(Stream, AConflictBeforeSignInIsNoSessionEndedElsewhere)
{
    // Before authentication the server does not know the account, so a
    // conflict cannot say that it signed in elsewhere; and before TLS anyone
    // on the path can write it. The attempt fails and is tried again.
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    peer.script.beforeTls = "<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>";
    ClientRig rig;
    rig.client->connectToServer(configFor(peer));
    ASSERT_TRUE(waitUntil([&] { return rig.errors.contains(KXmppClient::XmppStreamError); }));
    EXPECT_EQ(rig.client->stream()->streamErrorCondition(), QLatin1String("conflict"));
    // The text of the condition is kept for the log and for callers, but the error code that
    // stands for a replaced session is not set.
    EXPECT_EQ(rig.client->stream()->xmppStreamError(), KXmppStanza::Error::UndefinedCondition);
    EXPECT_FALSE(rig.logged("INFO kicked by cellphone"));
    // The next connection reads the script again, so this attempt meets an ordinary server.
    peer.script.beforeTls.clear();
    EXPECT_TRUE(waitUntil([&] { return rig.connectedCount == 1; }, 15000));
    rig.client->disconnectFromServer();
}

// For each condition the test looks at the client at the moment it reports the error, and then at
// the reconnect that follows or does not.
TEST(Stream, AStreamErrorAfterSignInEndsTheStreamAtOnce)
{
    const struct
    {
        const char *condition;
        KXmppStanza::Error::Condition stored;
        // Delay bounds of the reconnect; none when both are -1.
        int minDelay;
        // A shutdown is retried at the first step, 1 ms and up to 2000. A policy violation waits
        // five minutes and up to a quarter more, 300000 + 75000. The other two are final.
        int maxDelay;
    } cases[] = {
        {"conflict", KXmppStanza::Error::Conflict, -1, -1},
        {"not-authorized", KXmppStanza::Error::NotAuthorized, -1, -1},
        {"system-shutdown", KXmppStanza::Error::UndefinedCondition, 1, 2001},
        {"policy-violation", KXmppStanza::Error::UndefinedCondition, 300000, 375000},
    };
    for (const auto &c : cases) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        // The peer leaves the closing to the client, so the closed socket found below is the
        // client's own doing.
        peer.script.answerClose = false;
        ClientRig rig;
        ASSERT_TRUE(rig.signIn(configFor(peer)));
        peer.onElement = [](const QDomElement &) {};

        // A snapshot taken inside the error signal. The starting values describe an open
        // connection, so a handler that never ran cannot pass the checks.
        struct
        {
            KXmppClient::State state = KXmppClient::ConnectedState;
            QAbstractSocket::SocketState socket = QAbstractSocket::ConnectedState;
            int disconnected = 0;
            bool closingTagSent = false;
            int messages = 0;
            bool reconnects = false;
            int delay = 0;
        } atError;
        // Connected after the sign-in, so only what follows the error is recorded.
        QObject::connect(rig.client.get(), &KXmppClient::error, [&](KXmppClient::Error, const QDomElement &) {
            atError.state = rig.client->state();
            atError.socket = rig.client->stream()->socket()->state();
            atError.disconnected = rig.disconnectedCount;
            atError.closingTagSent = rig.logged("SENT </stream:stream>");
            atError.messages = rig.messages.size();
            atError.reconnects = reconnectTimer(rig)->isActive();
            atError.delay = reconnectTimer(rig)->interval();
        });
        const auto message = [](const char *body) {
            return "<message from='u1002@localhost/x' type='chat'><body>" + QByteArray(body) + "</body></message>";
        };
        // One segment: a message, the error, a message after it.
        peer.send(message("before") + "<stream:error><" + c.condition
                  + " xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>" + message("after"));
        ASSERT_TRUE(waitUntil([&] { return rig.errors.contains(KXmppClient::XmppStreamError); })) << c.condition;
        peer.send(message("later") + "</stream:stream>");
        QTest::qWait(200);

        // The earlier message had been handed over by the time the error was reported.
        EXPECT_EQ(atError.messages, 1) << c.condition;
        ASSERT_EQ(rig.messages.size(), 1) << c.condition;
        EXPECT_EQ(rig.messages.first().body(), QStringLiteral("before"));
        // Closed and reported closed before the reconnect was decided.
        EXPECT_EQ(atError.state, KXmppClient::DisconnectedState) << c.condition;
        EXPECT_EQ(atError.socket, QAbstractSocket::UnconnectedState) << c.condition;
        EXPECT_EQ(atError.disconnected, 1) << c.condition;
        EXPECT_TRUE(atError.closingTagSent) << c.condition;
        // Exactly one error: the socket closing afterwards must not be reported as a second
        // failure.
        EXPECT_EQ(rig.errors, QVector<KXmppClient::Error>{KXmppClient::XmppStreamError}) << c.condition;
        EXPECT_EQ(rig.client->stream()->xmppStreamError(), c.stored) << c.condition;

        // Both fields are set or both are -1, so the lower bound alone tells whether a reconnect
        // is due.
        EXPECT_EQ(atError.reconnects, c.minDelay >= 0) << c.condition;
        if (c.minDelay >= 0) {
            EXPECT_GE(atError.delay, c.minDelay) << c.condition;
            EXPECT_LE(atError.delay, c.maxDelay) << c.condition;
        } else {
            EXPECT_EQ(peer.connections, 1) << c.condition;
        }
        rig.client->disconnectFromServer();
    }
}

// Four attempts to push the negotiation along from the wrong place: an answer from another
// account, one from the server itself for comparison, plain text sent with "proceed", and features
// that nobody asked for.
TEST(Stream, OnlyTheServerAnswersAndOnlyAFreshHeaderBringsFeatures)
{
    // Another account answers the bind first, with the right id: ignored.
    {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        peer.script.forgedBindErrorFrom = QStringLiteral("u1002@localhost/evil");
        ClientRig rig;
        // The peer sends the real result straight after the false refusal, so ignoring the first
        // is enough for the sign-in to succeed.
        ASSERT_TRUE(rig.signIn(oneShotConfigFor(peer)));
        EXPECT_TRUE(rig.errors.isEmpty());
    }
    // The same refusal from the server itself ends the sign-in.
    {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        // The domain in capitals still means the server, since domain names compare without regard
        // to case. This refusal has to count.
        peer.script.forgedBindErrorFrom = QStringLiteral("LOCALHOST");
        ClientRig rig;
        EXPECT_FALSE(rig.signIn(oneShotConfigFor(peer), 2000));
        EXPECT_TRUE(rig.errors.contains(KXmppClient::XmppStreamError));
    }
    // Plain text that rode along with "proceed" is never acted on.
    {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        // These bytes are written together with "proceed", so the client may read both at once.
        // Kept for after the handshake, they would pass as if they had come over TLS.
        peer.script.afterProceed =
            "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
            "<mechanism>DRUV-DESKTOP-SIGNATURE-PWD</mechanism></mechanisms></stream:features>"
            "<message from='u1002@localhost/x' type='chat'><body>injected</body></message>";
        ClientRig rig;
        ASSERT_TRUE(rig.signIn(oneShotConfigFor(peer)));
        EXPECT_TRUE(rig.messages.isEmpty());
        // Acting on the plain-text features as well as on the encrypted ones would have sent a
        // second auth.
        EXPECT_EQ(countTag(peer.received, "auth"), 1);
        const int encrypted = rig.logLines.indexOf("DEBUG Socket encrypted");
        const int selected = rig.logLines.indexOf(QRegularExpression("INFO SASL mechanism .* selected"));
        // The mechanism was chosen after encryption started, so the choice rests on the features
        // received inside TLS.
        EXPECT_GT(selected, encrypted);
    }
    // Features that offer SASL on the authenticated stream, and features
    // again after the session started, start nothing.
    {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.start());
        // The peer adds this to all its features, including those that offer bind after the
        // authentication.
        peer.script.extraFeatures = "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                    "<mechanism>DRUV-DESKTOP-SIGNATURE-PWD</mechanism></mechanisms>";
        ClientRig rig;
        ASSERT_TRUE(rig.signIn(oneShotConfigFor(peer)));
        EXPECT_EQ(countTag(peer.received, "auth"), 1);
        QList<QDomElement> later;
        // Set after the sign-in, so that later holds only what the client sends from here on.
        peer.onElement = [&](const QDomElement &element) { later.append(element); };
        peer.send("<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                  "<mechanism>DRUV-DESKTOP-SIGNATURE-PWD</mechanism></mechanisms>"
                  "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/></stream:features>");
        ASSERT_TRUE(waitUntil(
            [&] { return rig.logged("WARNING Ignoring stream features that do not follow a stream header"); }));
        // Allows for a reaction that comes after the warning.
        QTest::qWait(300);
        EXPECT_EQ(countTag(later, "auth"), 0);
        for (const QDomElement &element : qAsConst(later))
            EXPECT_TRUE(element.firstChildElement("bind").isNull());
        // Stray features are ignored and do not cost the user the connection.
        EXPECT_EQ(rig.client->state(), KXmppClient::ConnectedState);
    }
}

}  // namespace

namespace {

// No request may vanish without a trace: the roster failure reaches a signal and the log, incoming
// requests get an answer even if unknown, and a message that cannot be sent returns false.
TEST(Stream, EveryRequestIsAnsweredAndEveryFailureReported)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    QList<QDomElement> sent;
    peer.onElement = [&](const QDomElement &element) {
        sent.append(element);
        // The server refuses the roster.
        if (!KXmppUtils::childElement(element, "query", "jabber:iq:roster").isNull())
            peer.send("<iq type='error' id='" + element.attribute("id").toUtf8()
                      + "'><error type='wait'><resource-constraint xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                        "</error></iq>");
    };
    ClientRig rig;
    QList<KXmppStanza::Error::Condition> rosterFailures;
    // Connected before the sign-in, because the roster is requested as soon as the session is up.
    QObject::connect(rig.client->rosterManager(), &KXmppRosterManager::rosterFailed,
                     [&](const KXmppStanza::Error &e) { rosterFailures << e.condition(); });
    ASSERT_TRUE(rig.signIn(oneShotConfigFor(peer)));
    ASSERT_TRUE(waitUntil([&] { return !rosterFailures.isEmpty(); }));
    EXPECT_EQ(rosterFailures.first(), KXmppStanza::Error::ResourceConstraint);
    EXPECT_TRUE(rig.logged("WARNING The roster request failed: resource-constraint"));

    // A set where only a get makes sense must be refused. The ping is the second child, behind an
    // element of the same name in another namespace, so it has to be found by name and namespace
    // together. An unknown query gets an error.
    const struct
    {
        const char *id;
        const char *request;
        const char *answer;
    } cases[] = {
        {"time-set", "<iq type='set' id='time-set' from='u1002@localhost/x'><time xmlns='urn:xmpp:time'/></iq>",
         "error"},
        {"ping", "<iq type='get' id='ping' from='localhost'><ping xmlns='urn:other'/><ping xmlns='urn:xmpp:ping'/></iq>",
         "result"},
        {"unknown", "<iq type='get' id='unknown' from='u1002@localhost/x'><query xmlns='urn:unknown'/></iq>", "error"},
    };
    for (const auto &c : cases)
        peer.send(c.request);
    ASSERT_TRUE(waitUntil([&] {
        int answered = 0;
        // Adds up the answers over all ids. One answer for each of the three requests gives 3.
        for (const auto &c : cases)
            answered += std::count_if(sent.begin(), sent.end(), [&](const QDomElement &e) { return e.attribute("id") == c.id; });
        return answered == int(std::size(cases));
    }));
    for (const auto &c : cases) {
        for (const QDomElement &element : qAsConst(sent)) {
            if (element.attribute("id") == c.id)
                EXPECT_EQ(element.attribute("type"), QLatin1String(c.answer)) << c.id;
        }
    }

    // What XML cannot carry is refused, loudly, and nothing goes out.
    sent.clear();
    // The character 0x07 cannot appear in XML 1.0, not even escaped. Written anyway, it would make
    // the server end the whole stream.
    EXPECT_FALSE(rig.client->sendPacket(KXmppMessage(QString(), "u1002@localhost", QStringLiteral("bell \x07"))));
    EXPECT_TRUE(rig.logged("WARNING Not sending a stanza that contains characters XML cannot carry"));
    EXPECT_TRUE(rig.client->sendPacket(KXmppMessage(QString(), "u1002@localhost", QStringLiteral("fine"))));
    ASSERT_TRUE(waitUntil([&] { return !sent.isEmpty(); }));
    // The second message acts as a marker: when it has arrived and is alone, the first one was
    // never written.
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().firstChildElement("body").text(), QStringLiteral("fine"));
}

}  // namespace

namespace {

// Answers every query for an SRV record with one record whose target is
// the root ".", the domain's way of saying it offers no such service.
class NoServiceDns : public QObject
{
public:
    bool start()
    {
        // The resolver always asks port 53; a loopback address of its own
        // keeps parallel runs apart.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const quint32 host = (127u << 24) | (QRandomGenerator::global()->bounded(1, 250) << 16)
                | (QRandomGenerator::global()->bounded(1, 250) << 8) | QRandomGenerator::global()->bounded(1, 250);
            address = QHostAddress(host);
            if (socket.bind(address, 53))
                break;
        }
        // No attempt succeeded, for instance because the process may not bind port 53. The caller
        // then fails at once instead of waiting for answers.
        if (socket.state() != QAbstractSocket::BoundState)
            return false;
        connect(&socket, &QUdpSocket::readyRead, this, &NoServiceDns::answer);
        return true;
    }

    QHostAddress address;
    int queries = 0;

private:
    void answer()
    {
        // One readyRead can stand for several datagrams, so the loop empties the socket.
        while (socket.hasPendingDatagrams()) {
            QHostAddress sender;
            quint16 port = 0;
            QByteArray query(int(socket.pendingDatagramSize()), Qt::Uninitialized);
            socket.readDatagram(query.data(), query.size(), &sender, &port);
            // The smallest query is 12 bytes of header, 1 for an empty name, and 2 each for type
            // and class, 17 in all.
            if (query.size() < 17)
                continue;
            ++queries;
            // The header with the answer flags and one answer, the question
            // as asked, then the answer: a pointer to the question's name,
            // SRV, IN, a TTL, and priority 0, weight 0, port 0, target ".".
            QByteArray reply = query.left(2) + QByteArray::fromHex("81800001000100000000");
            // The question begins after the 12 header bytes and is returned as it came. The
            // query's first two bytes, its id, open the reply, so that the resolver can match it.
            reply += query.mid(12);
            reply += QByteArray::fromHex("c00c002100010000003c0007000000000000") + QByteArray(1, '\0');
            socket.writeDatagram(reply, sender, port);
        }
    }

    QUdpSocket socket;
};

// A lookup that fails falls back to the domain itself; this one succeeds and says that there is no
// service. The client must then report an error and connect nowhere.
TEST(Stream, AServiceRecordPointingAtTheRootMeansNoService)
{
    NoServiceDns dns;
    ASSERT_TRUE(dns.start());
    ScriptedPeer peer;
    ASSERT_TRUE(peer.start());
    ClientRig rig;
    KXmppConfiguration configuration = oneShotConfigFor(peer);
    configuration.setHost(QString());
    QDnsLookup *lookup = rig.client->stream()->findChild<QDnsLookup *>();
    ASSERT_NE(lookup, nullptr);
    // The client's own lookup object is pointed at the test's name server before it is used, so
    // the question does not go to the system's resolver.
    lookup->setNameserver(dns.address);
    rig.client->connectToServer(configuration);
    ASSERT_TRUE(waitUntil([&] { return rig.errors.contains(KXmppClient::SocketError); }));
    EXPECT_GE(dns.queries, 1);
    EXPECT_TRUE(rig.logged("WARNING Domain localhost offers no XMPP service"));
    // A fallback to the domain would reach the peer, whose port is configured, and would be
    // counted in this time.
    QTest::qWait(300);
    EXPECT_EQ(peer.connections, 0);
}

}  // namespace
