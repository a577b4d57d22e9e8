// The stream layer against a real prosody: sign-in with both own mechanisms,
// roster and subscriptions, presence and messages between two accounts,
// discovery with caps, entity time, pings, the conflict stream error,
// certificate checks and reconnection after a server restart.

#include "client_rig.h"
#include "support/dev_server.h"

#include "kxmpp/kxmppdiscoveryiq.h"
#include "kxmpp/kxmppdiscoverymanager.h"
#include "kxmpp/kxmppentitytimeiq.h"
#include "kxmpp/kxmppentitytimemanager.h"
#include "kxmpp/kxmppoutgoingclient.h"
#include "kxmpp/kxmpppingiq.h"
#include "kxmpp/kxmpprostermanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Signs real clients in to a local prosody and checks what they see. One server is started for the
// whole suite from the options built here; each test then takes a configuration from the fixture,
// signs in one or more ClientRig objects and waits for recorded signals, since replies arrive
// asynchronously. Accounts and their rosters on the server outlive a single test, so a test that
// changes them or stops the server has to leave it usable for the next.
DevServer::Options serverOptions()
{
    DevServer::Options options;
    options.accounts = {{"u1001", "secret-one"},
                        {"u1002", "secret-two"},
                        {"u1003", "secret-three"},
                        {"u1004", "secret-four"}};
    // Ties a session id to an account, so that the token mechanism can sign in without naming a
    // user.
    options.sessions = {{"session-1003", "u1003"}};
    // The stream layer's tests need a standard server on the domain they name.
    options.domain = QStringLiteral("localhost");
    options.organisation = false;
    return options;
}

// googletest creates a new fixture object for each test, so the server is held in a static member
// to survive from one test to the next.
class Live : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A failed start is reported with the server's own message, as the tests below can't do
        // anything useful without it.
        server = new DevServer(serverOptions());
        ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
    }
    static void TearDownTestSuite()
    {
        delete server;
        // Cleared so that no dangling pointer remains if the suite is set up again in the same
        // process, as with repeated runs.
        server = nullptr;
    }

    // Port and certificate are read from the server at the time of the call, so the server must
    // have been started before.
    KXmppConfiguration config(const QString &user, const QString &password, const QString &resource)
    {
        return ClientRig::configuration(server->port(), user, password, server->certificate(), resource);
    }

    static DevServer *server;
};

// A static data member that isn't inline needs this one definition outside the class.
DevServer *Live::server = nullptr;

TEST_F(Live, PasswordMechanismSignsInBindsAndLeavesTheAccessToken)
{
    ClientRig rig;
    ASSERT_TRUE(rig.signIn(config("u1001", "secret-one", "desk")));
    EXPECT_EQ(rig.client->state(), KXmppClient::ConnectedState);
    // The resource asked for comes back as part of the bound address, so the configuration holds
    // the full JID after sign-in.
    EXPECT_EQ(rig.client->configuration().jid(), QStringLiteral("u1001@localhost/desk"));
    EXPECT_TRUE(rig.client->stream()->isAuthenticated());
    // The server hands over the token during sign-in, and the client leaves it among the server
    // parameters as 32 lower-case hex digits.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$")
                    .match(rig.client->configuration().serverParameters().value("access_token"))
                    .hasMatch());
    rig.client->disconnectFromServer();
    // Disconnecting completes later, so the state is checked only once the signal has been
    // counted.
    EXPECT_TRUE(waitUntil([&] { return rig.disconnectedCount == 1; }));
    EXPECT_EQ(rig.client->state(), KXmppClient::DisconnectedState);
}

TEST_F(Live, TokenMechanismSignsInTheSessionsAccount)
{
    ClientRig rig;
    // The user is left empty on purpose: the account in the resulting JID can then come from
    // nothing but the session id, which the server options tie to u1003.
    KXmppConfiguration configuration = config(QString(), "secret-three", "tok");
    configuration.setSaslAuthMechanism(QStringLiteral("DRUV-DESKTOP"));
    configuration.setSessionId(QStringLiteral("session-1003"));
    ASSERT_TRUE(rig.signIn(configuration));
    EXPECT_EQ(rig.client->configuration().jid(), QStringLiteral("u1003@localhost/tok"));
}

TEST_F(Live, RefusedSignInsReportAnErrorAndDoNotReconnect)
{
    struct Case
    {
        const char *name;
        QString user, password, mechanism, sessionId;
    };
    // Each case spoils one thing: the first has a real account with a wrong password, the second a
    // real account's password with a session the server doesn't know.
    const Case cases[] = {
        {"wrong password", "u1001", "nope", "DRUV-DESKTOP-SIGNATURE-PWD", ""},
        {"unknown session", "", "secret-three", "DRUV-DESKTOP", "no-such-session"},
    };
    for (const Case &c : cases) {
        ClientRig rig;
        KXmppConfiguration configuration = config(c.user, c.password, "bad");
        configuration.setSaslAuthMechanism(c.mechanism);
        configuration.setSessionId(c.sessionId);
        // Sign-in must fail within the 4 seconds granted. The stream error is expected first in
        // the list, so a socket error that follows the closing can't mask the reason.
        EXPECT_FALSE(rig.signIn(configuration, 4000)) << c.name;
        ASSERT_FALSE(rig.errors.isEmpty()) << c.name;
        EXPECT_EQ(rig.errors.first(), KXmppClient::XmppStreamError) << c.name;
        EXPECT_EQ(rig.client->stream()->xmppStreamError(), KXmppStanza::Error::NotAuthorized) << c.name;
        EXPECT_EQ(rig.connectedCount, 0) << c.name;
    }
}

TEST_F(Live, ConflictStopsReconnection)
{
    ClientRig first;
    ClientRig second;
    ASSERT_TRUE(first.signIn(config("u1002", "secret-two", "same")));
    // Same account and same resource give the same full JID, and the server resolves this by
    // ending the older session with a conflict error.
    ASSERT_TRUE(second.signIn(config("u1002", "secret-two", "same")));
    ASSERT_TRUE(waitUntil([&] { return first.disconnectedCount == 1; }));
    EXPECT_TRUE(first.errors.contains(KXmppClient::XmppStreamError));
    EXPECT_EQ(first.client->stream()->xmppStreamError(), KXmppStanza::Error::Conflict);
    // Whatever socket errors follow, the kicked client stays signed out.
    QTest::qWait(1500);
    // A first retry would come about 1 ms after the failure, so after 1500 ms an unwanted
    // reconnection would show as a second connect. If it did reconnect, the two clients would keep
    // throwing each other out.
    EXPECT_EQ(first.connectedCount, 1);
    EXPECT_EQ(first.client->state(), KXmppClient::DisconnectedState);
}

TEST_F(Live, RosterSubscriptionsPresenceAndMessagesBetweenTwoAccounts)
{
    ClientRig alice;
    ClientRig bob;
    KXmppConfiguration aliceConfig = config("u1001", "secret-one", "a1");
    KXmppConfiguration bobConfig = config("u1002", "secret-two", "b1");
    // Lets Bob's client answer Alice's subscription request by itself; no step in this test
    // approves it for him.
    bobConfig.setAutoAcceptSubscriptions(true);
    ASSERT_TRUE(alice.signIn(aliceConfig));
    ASSERT_TRUE(bob.signIn(bobConfig));
    KXmppRosterManager *aliceRoster = alice.client->rosterManager();
    // Waits for the initial roster, so that the signals recorded from here on come from the
    // changes made below.
    ASSERT_TRUE(waitUntil([&] { return aliceRoster->isRosterReceived(); }));

    QStringList added;
    QObject::connect(aliceRoster, &KXmppRosterManager::itemAdded, [&](const QString &jid) { added.append(jid); });
    QStringList changed;
    QObject::connect(aliceRoster, &KXmppRosterManager::itemChanged, [&](const QString &jid) { changed.append(jid); });
    ASSERT_TRUE(aliceRoster->addItem("u1002@localhost", "Bob", {"Friends"}));
    // addItem just sends the request; the entry exists locally once the server's push has come
    // back, so the name is read after this wait.
    ASSERT_TRUE(waitUntil([&] { return added.contains("u1002@localhost"); }));
    EXPECT_EQ(aliceRoster->getRosterEntry("u1002@localhost").name(), QStringLiteral("Bob"));

    // Bob accepts automatically and subscribes back; Alice's roster follows.
    ASSERT_TRUE(aliceRoster->subscribe("u1002@localhost/ignored"));
    // The state passes through To, when Bob has accepted, and may reach Both once his own request
    // is granted. Either one proves the acceptance, and demanding one of them would make the test
    // depend on timing.
    ASSERT_TRUE(waitUntil([&] {
        const auto type = aliceRoster->getRosterEntry("u1002@localhost").subscriptionType();
        return type == KXmppRosterIq::Item::To || type == KXmppRosterIq::Item::Both;
    }));
    EXPECT_FALSE(changed.isEmpty());
    // Bob's presence travels separately from the roster change, so it needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return aliceRoster->getResources("u1002@localhost") == QStringList{"b1"}; }));

    alice.client->sendMessage("u1002@localhost", "hello bob");
    ASSERT_TRUE(waitUntil([&] { return !bob.messages.isEmpty(); }));
    EXPECT_EQ(bob.messages.first().body(), QStringLiteral("hello bob"));
    // Sent to the bare address, the message arrives addressed to the full one with Bob's resource.
    EXPECT_EQ(bob.messages.first().to(), QStringLiteral("u1002@localhost/b1"));
    EXPECT_EQ(bob.messages.first().from(), QStringLiteral("u1001@localhost/a1"));

    // A second resource of Bob signs in: the message goes to both.
    ClientRig bob2;
    ASSERT_TRUE(bob2.signIn(config("u1002", "secret-two", "b2")));
    // Alice must have seen both resources before she sends, or the message could go out while b2
    // is still unknown to her.
    ASSERT_TRUE(waitUntil([&] { return aliceRoster->getResources("u1002@localhost").size() == 2; }));
    alice.client->sendMessage("u1002@localhost", "to both");
    // Bob's count is two because "hello bob" is still in his list; the second client has just the
    // new message.
    ASSERT_TRUE(waitUntil([&] { return bob.messages.size() == 2 && bob2.messages.size() == 1; }));

    bob2.client->disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return aliceRoster->getResources("u1002@localhost") == QStringList{"b1"}; }));

    QStringList removed;
    QObject::connect(aliceRoster, &KXmppRosterManager::itemRemoved, [&](const QString &jid) { removed.append(jid); });
    // Also tidies up: other tests sign in with u1001 on the same server and would otherwise find
    // this contact.
    ASSERT_TRUE(aliceRoster->removeItem("u1002@localhost"));
    ASSERT_TRUE(waitUntil([&] { return removed.contains("u1002@localhost"); }));
    EXPECT_TRUE(aliceRoster->getRosterBareJids().isEmpty());
}

TEST_F(Live, AnOrganisationsRosterArrivesWholeInOneResult)
{
    // 50,000 contacts in groups, about 5 MB as one roster result, written
    // into prosody's store of an account not signed in yet.
    constexpr int contacts = 50000;
    // Prosody keeps one file per account below the host's roster folder. It has to be complete
    // before u1004 signs in, as the roster is read from there.
    QFile store(server->folder() + QStringLiteral("/prosody-data/localhost/roster/u1004.dat"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).path()));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The store is a Lua table. The entry keyed by false carries the roster's version and is not a
    // contact, which is why the count checked later equals the number of contacts exactly.
    store.write("return {\n\t[false] = { version = 1; };\n");
    for (int i = 0; i < contacts; ++i)
        store.write("\t[\"u" + QByteArray::number(200000 + i) + "@localhost\"] = { subscription = \"both\"; name = "
                    "\"Colleague " + QByteArray::number(i) + "\"; groups = { [\"Department " + QByteArray::number(i % 120)
                    + "\"] = true; }; };\n");
    store.write("};\n");
    // Closing flushes what is still buffered; without it the server could read a truncated table.
    store.close();

    ClientRig rig;
    KXmppRosterManager *roster = rig.client->rosterManager();
    int received = 0;
    // Connected before sign-in, since the roster may arrive while signIn is still waiting.
    QObject::connect(roster, &KXmppRosterManager::rosterReceived, [&] { ++received; });
    ASSERT_TRUE(rig.signIn(config("u1004", "secret-four", "big")));
    ASSERT_TRUE(waitUntil([&] { return received == 1; }, 60000));
    // The result holds an item and a group for each contact, 100,000 elements in one stanza. A
    // stream limit set below that would end the connection and show up here as an error.
    EXPECT_TRUE(rig.errors.isEmpty());
    EXPECT_EQ(roster->getRosterBareJids().size(), contacts);
    // The last entry written, with i = 49999: the address is 200000 + 49999 = 249999, and the
    // group is 49999 % 120 = 79, as 416 * 120 = 49920. Finding it intact shows that the roster was
    // read to its end.
    const KXmppRosterIq::Item last = roster->getRosterEntry(QStringLiteral("u249999@localhost"));
    EXPECT_EQ(last.name(), QStringLiteral("Colleague 49999"));
    EXPECT_EQ(last.groups(), QSet<QString>{QStringLiteral("Department 79")});
    EXPECT_EQ(last.subscriptionType(), KXmppRosterIq::Item::Both);
    EXPECT_EQ(rig.client->state(), KXmppClient::ConnectedState);
    rig.client->disconnectFromServer();
}

TEST_F(Live, DiscoveryCapsEntityTimeAndPingsAnswerThePeer)
{
    ClientRig alice;
    ClientRig bob;
    ASSERT_TRUE(alice.signIn(config("u1001", "secret-one", "caps")));
    ASSERT_TRUE(bob.signIn(config("u1002", "secret-two", "asker")));
    // The full JID is needed for the requests to reach Alice's client; the server answers an IQ
    // sent to a bare address itself.
    const QString aliceJid = QStringLiteral("u1001@localhost/caps");

    KXmppDiscoveryManager *bobDisco = bob.client->findExtension<KXmppDiscoveryManager>();
    QVector<KXmppDiscoveryIq> infos;
    QObject::connect(bobDisco, &KXmppDiscoveryManager::infoReceived,
                     [&](const KXmppDiscoveryIq &iq) { infos.append(iq); });
    const KXmppPresence presence = alice.client->clientPresence();
    // The node a peer asks for is the announced one, "#" and the hash in base64, just as it reads
    // from a presence.
    const QString node = presence.capabilityNode() + "#" + QString::fromLatin1(presence.capabilityVer().toBase64());
    ASSERT_FALSE(bobDisco->requestInfo(aliceJid, node).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !infos.isEmpty(); }));
    EXPECT_EQ(infos.first().from(), aliceJid);
    EXPECT_EQ(infos.first().queryNode(), node);
    EXPECT_EQ(infos.first().features().size(), 9);
    EXPECT_TRUE(infos.first().features().contains("urn:xmpp:time"));
    // Bob recomputes the hash from the answer he got. It matches the announced one only if
    // features and identities crossed the wire unchanged.
    EXPECT_EQ(infos.first().verificationString(), presence.capabilityVer());

    // Entity time: asked by Bob, answered by Alice's client.
    QVector<KXmppEntityTimeIq> times;
    QObject::connect(bob.client->findExtension<KXmppEntityTimeManager>(), &KXmppEntityTimeManager::timeReceived,
                     [&](const KXmppEntityTimeIq &iq) { times.append(iq); });
    KXmppEntityTimeIq timeRequest(KXmppIq::Get);
    timeRequest.setTo(aliceJid);
    ASSERT_TRUE(bob.client->sendPacket(timeRequest));
    ASSERT_TRUE(waitUntil([&] { return !times.isEmpty(); }));
    EXPECT_EQ(times.first().type(), KXmppIq::Result);
    // Both clients run in this process, so Alice's offset must be that of the local clock. The
    // time itself may differ by up to 5 seconds to allow for the round trip.
    EXPECT_EQ(times.first().tzo(), QDateTime::currentDateTime().offsetFromUtc());
    EXPECT_LE(qAbs(times.first().utc().secsTo(QDateTime::currentDateTimeUtc())), 5);

    // Ping, and an IQ nobody understands: an empty result and
    // feature-not-implemented come back to Bob as plain IQs.
    KXmppPingIq ping;
    ping.setTo(aliceJid);
    // A payload no extension claims, so the reply has to come from the client's fallback.
    RawIq unknown(KXmppIq::Get, "<query xmlns='urn:example:unknown'/>");
    unknown.setTo(aliceJid);
    ASSERT_TRUE(bob.client->sendPacket(ping));
    ASSERT_TRUE(bob.client->sendPacket(unknown));
    // The discovery and time results received earlier are not in this list, because their managers
    // consumed them. It therefore starts with the answer to the ping, and the answers follow the
    // order in which the requests were sent.
    ASSERT_TRUE(waitUntil([&] { return bob.iqs.size() >= 2; }));
    EXPECT_EQ(bob.iqs[0].id(), ping.id());
    EXPECT_EQ(bob.iqs[0].type(), KXmppIq::Result);
    EXPECT_EQ(bob.iqs[1].id(), unknown.id());
    EXPECT_EQ(bob.iqs[1].type(), KXmppIq::Error);
    EXPECT_EQ(bob.iqs[1].error().condition(), KXmppStanza::Error::FeatureNotImplemented);

    // The server's own time answer is only signalled, never answered.
    times.clear();
    KXmppEntityTimeIq serverTime(KXmppIq::Get);
    serverTime.setTo("localhost");
    ASSERT_TRUE(bob.client->sendPacket(serverTime));
    ASSERT_TRUE(waitUntil([&] { return !times.isEmpty(); }));
    EXPECT_EQ(times.first().type(), KXmppIq::Result);
    EXPECT_TRUE(times.first().utc().isValid());
}

TEST_F(Live, KeepAlivePingIsAnsweredByTheServer)
{
    ClientRig rig;
    KXmppConfiguration configuration = config("u1001", "secret-one", "keep");
    // Interval and timeout are in seconds. The wait of 3.5 seconds spans several pings, and one
    // left unanswered for a second would have ended the connection before the checks.
    configuration.setKeepAliveInterval(1);
    configuration.setKeepAliveTimeout(1);
    ASSERT_TRUE(rig.signIn(configuration));
    QTest::qWait(3500);
    EXPECT_TRUE(rig.errors.isEmpty());
    EXPECT_EQ(rig.client->state(), KXmppClient::ConnectedState);
}

TEST_F(Live, CertificateChecks)
{
    // Not trusted at all: the handshake fails.
    {
        ClientRig rig;
        KXmppConfiguration configuration = config("u1001", "secret-one", "tls");
        // Replaces the authorities with a certificate that did not issue the server's, so the
        // chain can't be verified.
        configuration.setCaCertificates({server->otherCertificate()});
        EXPECT_FALSE(rig.signIn(configuration, 4000));
        EXPECT_GT(rig.sslErrorCount, 0);
        EXPECT_TRUE(rig.errors.contains(KXmppClient::SocketError));
    }
    // Ignoring TLS errors without a pin to stand in for them ignores nothing.
    {
        ClientRig rig;
        KXmppConfiguration configuration = config("u1001", "secret-one", "tls");
        configuration.setCaCertificates({server->otherCertificate()});
        configuration.setIgnoreSslErrors(true);
        // Limits the test to a single attempt, so the results below belong to one handshake.
        configuration.setAutoReconnectionEnabled(false);
        EXPECT_FALSE(rig.signIn(configuration, 3000));
        // The flag on its own must leave the failure in place, and the log has to say why it had
        // no effect.
        EXPECT_TRUE(rig.logged("WARNING TLS errors are ignored only for pinned certificates"));
        EXPECT_FALSE(rig.client->stream()->isAuthenticated());
    }
    // Pinned: the authority that issued the server's certificate passes,
    // another certificate does not, not even with TLS errors ignored.
    {
        ClientRig rig;
        KXmppConfiguration configuration = config("u1001", "secret-one", "pin");
        configuration.setPinnedCertificates({server->certificate()});
        EXPECT_TRUE(rig.signIn(configuration));
    }
    {
        ClientRig rig;
        KXmppConfiguration configuration = config("u1001", "secret-one", "pin");
        configuration.setAutoReconnectionEnabled(false);
        // The flag is set together with a pin that doesn't match: the pin takes precedence, so
        // sign-in still fails and the TLS errors are still reported.
        configuration.setIgnoreSslErrors(true);
        configuration.setPinnedCertificates({server->otherCertificate()});
        EXPECT_FALSE(rig.signIn(configuration, 3000));
        EXPECT_GT(rig.sslErrorCount, 0);
        EXPECT_FALSE(rig.client->stream()->isAuthenticated());
    }
}

// The client must come back by itself, without a second signIn call. A connect count of 2 stands
// for the first sign-in plus the reconnection, and 40 seconds leave room for the retries after 1
// ms, 5 s and about 10 s more. The client keeps the port it was given at first, so the restarted
// server has to listen there again.
TEST_F(Live, ReconnectsAfterTheServerRestarts)
{
    ClientRig rig;
    ASSERT_TRUE(rig.signIn(config("u1001", "secret-one", "again")));
    server->stop();
    // Makes sure the client has noticed the loss before the server returns, so that a reconnection
    // is really what follows.
    ASSERT_TRUE(waitUntil([&] { return rig.disconnectedCount >= 1; }));
    // Restarts the suite's shared server, which any test running after this one also needs.
    ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
    // The first retry comes 1 ms after the failure and may find the server
    // down; the next ones wait 5 s, then about 10 s.
    EXPECT_TRUE(waitUntil([&] { return rig.connectedCount == 2; }, 40000));
}

}  // namespace
